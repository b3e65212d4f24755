#pragma once
#include <cstdint>
#include <string>

class ChangePart;
class InputDevice;
class NovelLoader;
class NovelPart;
class ScenePart;

// The numbers of Scene::systemCommand, as the scripts and the option screen give them.
enum class SystemCommand : int {
    OpenSave = 1,  // store the screen; the save screen opens at the next draw
    OpenLoad = 2,  // store the screen; the load screen opens at the next draw
    ClearInput = 3,
    AskTitle = 5,  // "return to the title?"; yes reboots
    AskQuit = 6,   // "quit?"; yes quits
    Minimize = 10,
    HideToTray = 11,  // there is no notification area here: the window is minimised
};

// What the scene does at its next draw (Scene::setDelayAction).
enum class DelayAction : int {
    None = 0,
    OpenSave = 1,
    OpenLoad = 4,
};

// Everything the scene object offers to the scene parts, the game object and
// the script host: the layers below the composition root know the scene
// object only through this. Scene (src/app) is the one implementation.
class SceneBase {
public:
    virtual ~SceneBase() {}

    virtual void init(InputDevice* input) = 0;
    virtual bool checkActive(bool windowActive) = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void dispose() = 0;
    virtual void reset() = 0;
    virtual void quit() = 0;
    virtual void active(bool active) = 0;
    virtual void setChangeFlag(std::uint8_t flag) = 0;
    virtual std::uint8_t getChangeFlag() = 0;
    virtual std::uint8_t getStateFlag3() = 0;
    virtual void setDelayAction(DelayAction action) = 0;
    virtual ChangePart* getChangePart() = 0;
    virtual void pushFlags() = 0;
    virtual void popFlags() = 0;
    virtual void quickSave(bool captureNow) = 0;
    virtual int quickLoad() = 0;
    virtual void autoSave() = 0;
    virtual void setReboot(bool reboot) = 0;
    virtual bool isReboot() = 0;
    // Returns to the title: disposes every part and runs init again.
    virtual void reboot() = 0;
    virtual void showManual(int id, int page, bool force) = 0;
    virtual void addScenePart(const std::string& name, ScenePart* part) = 0;
    virtual void disposeNowPart() = 0;
    virtual ScenePart* changeScenePart(const std::string& name) = 0;
    virtual void pushScenePart(const std::string& name, std::uint8_t flag) = 0;
    virtual void popScenePart() = 0;
    virtual ScenePart* changeSubPart(const std::string& name) = 0;
    // An overlay opened by changeSubPart is open (the part below is drawn beneath it).
    virtual bool isSubPartOpen() const = 0;
    virtual bool isSaveEnabled() = 0;
    virtual std::uint8_t getStateFlag4() = 0;
    virtual bool isMenuEnable() = 0;
    virtual int openSavePart(bool saveMode, bool captureNow) = 0;
    virtual void setStateFlag4(std::uint8_t flag) = 0;
    virtual void setMenuEnable(std::uint8_t flag) = 0;
    virtual void setSaveEnabled(std::uint8_t flag) = 0;
    virtual void setFlag51(std::uint8_t flag) = 0;
    virtual void openOptionPart(bool captureNow) = 0;
    virtual void startScript(const char* fileName, int flag) = 0;
    virtual void runCommand(const char* scriptText) = 0;
    virtual void systemCommand(SystemCommand command) = 0;
    virtual void setSaveComment(int comment) = 0;
    virtual bool isNovelRunning() = 0;
    virtual void setScriptChangeEnabled(std::uint8_t flag) = 0;
    virtual NovelPart* getNovelPart() = 0;
    // The novel scene as the scene drives it (null before it is made).
    virtual NovelLoader* getNovelLoader() const = 0;
    virtual ScenePart* getScenePart(const std::string& name) = 0;
    // The registry name of the current part ("" when none).
    virtual const std::string& getNowPartName() const = 0;
    // The window and the main loop, which live above the scene parts.
    virtual void setFramePeriod(double milliseconds) = 0;
    virtual void setWindowMode(bool windowed) = 0;
    virtual void showLoaded() = 0;
    // A message box over everything until the player closes it.
    virtual void showInfo(const char* text) = 0;
    virtual bool isDungeonScript() = 0;
};
