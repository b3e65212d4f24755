/*
 * Implements the scene interface without running a scene. Some requests append a line to a journal
 * in the order they arrive, some setters store their value in public fields that the matching
 * getters return, and the remaining calls do nothing or give a fixed answer. A test presets the
 * fields before the code under test runs and reads the fields and the journal afterwards.
 */
#pragma once
// A scene object that only records what the scenario layer asks of it.

#include <string>
#include <vector>

#include "core/SceneBase.h"

namespace testsupport {

class SceneStub : public SceneBase {
public:
    int quickLoadResult = 0;  // what quickLoad returns, as SaveData::loadFile would
    // Entries hold the method name, followed for some calls by a space and a detail, as in
    // "openSavePart load"; tests that compare them depend on this exact text.
    std::vector<std::string> calls;
    std::uint8_t changeFlag = 0;
    bool saveEnabled = true, menuEnabled = true, rebootRequested = false, subPartOpen = false;
    std::uint8_t stateFlag4 = 1;

    void init(InputDevice*) override {}
    bool checkActive(bool) override { return true; }
    void update() override {}
    void draw() override {}
    void dispose() override {}
    void reset() override {}
    void quit() override { calls.push_back("quit"); }
    void active(bool) override {}
    void setChangeFlag(std::uint8_t flag) override { changeFlag = flag; }
    std::uint8_t getChangeFlag() override { return changeFlag; }
    // Fixed at 0, unlike flag 4, which can be set and read back.
    std::uint8_t getStateFlag3() override { return 0; }
    void setDelayAction(DelayAction) override {}
    ChangePart* getChangePart() override { return nullptr; }
    void pushFlags() override {}
    void popFlags() override {}
    void quickSave(bool) override { calls.push_back("quickSave"); }
    // The call is logged before the preset result is returned, so a failing load leaves its entry
    // too.
    int quickLoad() override {
        calls.push_back("quickLoad");
        return quickLoadResult;
    }
    void autoSave() override {}
    // Changes the flag alone; a journal entry comes only from reboot().
    void setReboot(bool on) override { rebootRequested = on; }
    bool isReboot() override { return rebootRequested; }
    void reboot() override { calls.push_back("reboot"); }
    void showManual(int, int, bool) override {}
    void addScenePart(const std::string&, ScenePart*) override {}
    void disposeNowPart() override {}
    // Logs the requested name but leaves nowPartName as it was, so a test that needs the new name
    // has to set it. Callers get a null part.
    ScenePart* changeScenePart(const std::string& name) override {
        calls.push_back("changeScenePart " + name);
        return nullptr;
    }
    void pushScenePart(const std::string&, std::uint8_t) override {}
    void popScenePart() override {}
    // Neither logged nor reflected in subPartOpen, which a test sets by hand.
    ScenePart* changeSubPart(const std::string&) override { return nullptr; }
    bool isSubPartOpen() const override { return subPartOpen; }
    bool isSaveEnabled() override { return saveEnabled; }
    std::uint8_t getStateFlag4() override { return stateFlag4; }
    bool isMenuEnable() override { return menuEnabled; }
    // Only the save or load mode reaches the journal; the second argument is dropped.
    int openSavePart(bool saveMode, bool) override {
        calls.push_back(saveMode ? "openSavePart save" : "openSavePart load");
        return 0;
    }
    void setStateFlag4(std::uint8_t flag) override { stateFlag4 = flag; }
    // Any nonzero byte counts as enabled, so 2 reads back as true.
    void setMenuEnable(std::uint8_t flag) override { menuEnabled = flag != 0; }
    void setSaveEnabled(std::uint8_t flag) override { saveEnabled = flag != 0; }
    void setFlag51(std::uint8_t) override {}
    void openOptionPart(bool) override { calls.push_back("openOptionPart"); }
    void startScript(const char*, int) override {}
    void runCommand(const char*) override {}
    void systemCommand(SystemCommand) override {}
    void setSaveComment(int) override {}
    bool isNovelRunning() override { return false; }
    void setScriptChangeEnabled(std::uint8_t) override {}
    NovelPart* getNovelPart() override { return nullptr; }
    NovelLoader* getNovelLoader() const override { return novelLoader; }
    ScenePart* getScenePart(const std::string&) override { return nullptr; }
    void showLoaded() override {}
    // The text is joined to a std::string, so it must not be null.
    void showInfo(const char* text) override { calls.push_back(std::string("showInfo ") + text); }
    bool isDungeonScript() override { return false; }
    const std::string& getNowPartName() const override { return nowPartName; }
    void setFramePeriod(double) override {}
    void setWindowMode(bool) override {}

    std::string nowPartName;
    // Not owned: the test that sets a loader keeps it alive and deletes it.
    NovelLoader* novelLoader = nullptr;
};

}  // namespace testsupport
