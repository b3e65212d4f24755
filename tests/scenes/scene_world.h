/*
 * Runs a system scene apart from the rest of the program by swapping the global store, music
 * library and flags for fresh ones and giving the old pointers back afterwards. A derived fixture
 * calls SetUp here first, writes its files with the helpers and then builds its part on the
 * graphics, the input device and the recording scene. A test pushes events, lets frame() hand them
 * to the input device and calls the part's update itself. What the part asked for is then read
 * from the scene's list and fields, and what it played from the engine. The derived TearDown
 * destroys the part before calling this one, which frees the input device and the music library.
 */
#pragma once
// What a system scene stands on in a test, put back afterwards: the recording
// graphics device with its image registry and folders (env), a scratch "data"
// folder, an input device fed through SDL's event queue on the test clock,
// sound channels over the recording engine, an empty "sys.dat" store, flags
// and values, and a scene that records what the part asks of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/BinProperty.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/SceneBase.h"
#include "core/ScenePart.h"
#include "graphics/FreeTypeTexture.h"
#include "input/InputDevice.h"
#include "platform/audio/RecordingEngine.h"
#include "platform/input/KeyCodes.h"
#include "sound/MusicLib.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/platform/gfx_support.h"
#include "support/platform/input_support.h"
#include "support/scratch_dir.h"

using testsupport::ScratchDir;

// A scene that only records: every call the parts make of it becomes a line.
class RecordingScene : public SceneBase {
public:
    // Kept in call order, so a test can check that one request directly follows another. Nothing
    // here clears it, so lines from a part's init are still there later.
    std::vector<std::string> calls;
    std::map<std::string, ScenePart*> parts;  // not owned
    std::string nowPartName;
    // Holds the last value given to setReboot and is also what isReboot answers; reboot() only
    // adds its line and leaves this alone.
    bool rebootAsked = false;
    bool menuEnable = false;
    // For the test to set. startScript only adds a line, so isNovelRunning goes on answering false
    // after a start unless this is raised by hand.
    bool scriptRunning = false;

    void note(const std::string& call) { calls.push_back(call); }
    // Compares whole lines, arguments included: "startScript test.scr" is found, "startScript"
    // alone is not.
    bool called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }

    void init(InputDevice*) override {}
    bool checkActive(bool) override { return true; }
    void update() override {}
    void draw() override {}
    void dispose() override {}
    void reset() override {}
    void quit() override { note("quit"); }
    void active(bool on) override { note(on ? "active" : "inactive"); }
    // An empty body adds no line to calls, so a test cannot tell whether this was asked for. The
    // same holds for the overrides that only return a fixed answer.
    void setChangeFlag(std::uint8_t) override {}
    std::uint8_t getChangeFlag() override { return 0; }
    std::uint8_t getStateFlag3() override { return 0; }
    void setDelayAction(DelayAction) override {}
    ChangePart* getChangePart() override { return nullptr; }
    void pushFlags() override {}
    void popFlags() override {}
    void quickSave(bool) override { note("quickSave"); }
    int quickLoad() override { return 0; }
    void autoSave() override {}
    void setReboot(bool on) override {
        rebootAsked = on;
        note("setReboot");
    }
    bool isReboot() override { return rebootAsked; }
    void reboot() override { note("reboot"); }
    void showManual(int id, int page, bool) override {
        note("showManual " + std::to_string(id) + " " + std::to_string(page));
    }
    void addScenePart(const std::string& name, ScenePart* part) override {
        parts[name] = part;
        note("addScenePart " + name);
    }
    void disposeNowPart() override { note("disposeNowPart"); }
    // The name becomes the current one even when no part is registered under it, and the caller
    // then gets null. Asking count first keeps operator[] from adding an empty entry for an
    // unknown name.
    ScenePart* changeScenePart(const std::string& name) override {
        nowPartName = name;
        note("changeScenePart " + name);
        return parts.count(name) ? parts[name] : nullptr;
    }
    void pushScenePart(const std::string& name, std::uint8_t) override { note("pushScenePart " + name); }
    void popScenePart() override { note("popScenePart"); }
    ScenePart* changeSubPart(const std::string& name) override {
        note("changeSubPart " + name);
        return nullptr;
    }
    bool isSubPartOpen() const override { return false; }
    bool isSaveEnabled() override { return true; }
    std::uint8_t getStateFlag4() override { return 0; }
    bool isMenuEnable() override { return menuEnable; }
    // The second argument is dropped, so a test can tell saving from loading and nothing more.
    int openSavePart(bool saveMode, bool) override {
        note(saveMode ? "openSavePart save" : "openSavePart load");
        return 1;
    }
    void setStateFlag4(std::uint8_t) override { note("setStateFlag4"); }
    // Any value but 0 counts as on. The line carries no value, so a test that cares which way it
    // went reads menuEnable.
    void setMenuEnable(std::uint8_t on) override {
        menuEnable = on != 0;
        note("setMenuEnable");
    }
    void setSaveEnabled(std::uint8_t) override { note("setSaveEnabled"); }
    void setFlag51(std::uint8_t) override {}
    void openOptionPart(bool) override { note("openOptionPart"); }
    void startScript(const char* file, int) override { note(std::string("startScript ") + file); }
    void runCommand(const char* text) override { note(std::string("runCommand ") + text); }
    void systemCommand(SystemCommand command) override { note("systemCommand " + std::to_string(int(command))); }
    void setSaveComment(int) override {}
    bool isNovelRunning() override { return scriptRunning; }
    void setScriptChangeEnabled(std::uint8_t on) override { note(on ? "scriptChange on" : "scriptChange off"); }
    NovelPart* getNovelPart() override { return nullptr; }
    NovelLoader* getNovelLoader() const override { return nullptr; }
    ScenePart* getScenePart(const std::string& name) override { return parts.count(name) ? parts[name] : nullptr; }
    const std::string& getNowPartName() const override { return nowPartName; }
    // Kept as a number instead of a line; framePeriod stays 0 until a part sets it.
    void setFramePeriod(double ms) override { framePeriod = ms; }
    void setWindowMode(bool windowed) override { note(windowed ? "windowed" : "fullscreen"); }
    double framePeriod = 0;
    void showLoaded() override { note("showLoaded"); }
    void showInfo(const char* text) override { note(std::string("showInfo ") + text); }
    bool isDungeonScript() override { return false; }
};

class SceneWorld : public ::testing::Test {
protected:
    explicit SceneWorld(testsupport::GraphicsEnv::Kind kind = testsupport::GraphicsEnv::Kind::Recording)
        : env{"[window]\nlarge=0\n", kind} {}
    void SetUp() override {
        std::filesystem::create_directories(dataDir.path());
        env.useDataFolder(dataDir.path());
        ASSERT_TRUE(env.start());
        g_fileManager.addCategory("music", (env.root() / "music").string(), false, true, false);
        g_fileManager.addCategory("voice", (env.root() / "voice").string(), false, true, false);
        // Saved before the globals are replaced below, so that one test's store, music and flags
        // do not reach the next test in the same process.
        oldSysData = g_sysData;
        oldMusic = g_musicLib;
        oldFlags = g_flagValue;
        sysData = std::make_unique<BinProperty>(dataDir.file("sys.dat"));
        g_sysData = sysData.get();
        flags = std::make_unique<FlagValue>();
        g_flagValue = flags.get();
        writeData("voice.csv",
                  "BGM,bgm,0,70,,1,0\nSE,se,0,80,,1,0\nVoice,voice,0,90,,1,0\n"
                  "Ai,ai,0,100,ai_sample,1,1\nAika,aika,2002,100,aika_sample,1,1\n");
        auto recording = std::make_unique<audio::RecordingEngine>();
        // The raw pointer is taken before the move, which leaves recording empty. The engine then
        // belongs to the music library, so this pointer is good only as long as music lives.
        engine = recording.get();
        music = std::make_unique<MusicLib>(std::move(recording));
        g_musicLib = music.get();
        // The temporary stream closes at the end of its statement, so the file is on disk before
        // init is handed its path.
        std::ofstream(dataDir.file("key.cfg"), std::ios::binary) << "";
        input = std::make_unique<InputDevice>();
        ASSERT_TRUE(input->init(0, dataDir.file("key.cfg")));
        ASSERT_TRUE(input->initKeyboard());
        ASSERT_TRUE(input->initMouse());
        ASSERT_TRUE(input->initJoypad());
    }
    // Each global gets its old pointer back before the object it pointed at is destroyed, so none
    // of them ever points at freed memory. The store and the flags are not reset here: they go
    // with the fixture's members, after their globals have been restored.
    void TearDown() override {
        // Parked glyph atlases belong to this test's device.
        FreeTypeTexture::disposePool();
        input.reset();
        g_musicLib = oldMusic;
        music.reset();
        g_sysData = oldSysData;
        g_flagValue = oldFlags;
    }

    // Replaces the whole file. The stream is closed before the cache is cleared, so the next read
    // through the file manager finds the new text and not an earlier copy.
    void writeData(const std::string& name, const std::string& text) {
        std::ofstream(dataDir.file(name), std::ios::binary) << text;
        g_fileManager.clearCache();
    }
    // The demo's own pictures and tables: "image" and "data" read the source
    // tree's content folders (the sound channels keep the scratch table).
    void useContent() {
        // writeData still writes to the scratch folder after this, so a table the part reads
        // through "data" has to come from the content folder.
        const std::string content = std::string(MIREVA_SOURCE_DIR) + "/content/";
        g_fileManager.addCategory("image", content + "image", false, true, false);
        g_fileManager.addCategory("data", content + "data", false, true, false);
        g_fileManager.clearCache();
    }
    // A short real sound under the given name in "music" (the channels refuse missing files).
    void writeMusic(const std::string& name) {
        std::filesystem::create_directories(env.root() / "music");
        // The bytes are the same tone whatever the name says, so "paper00.wav" holds an Ogg file
        // too. Without overwrite_existing a second call with the same name would throw.
        std::filesystem::copy_file(std::string(MIREVA_FIXTURES) + "/audio/tone.ogg", env.root() / "music" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Every pixel has the same colour, so tests tell such pictures apart by size.
    void writeImage(const std::string& name, int width, int height, std::uint32_t color = 0xFF336699) {
        env.writePng("image", name, testsupport::solid(width, height, color), width, height);
    }
    // One main-loop pass of the input device.
    void frame(int count = 1, double ms = 1000.0 / 30.0) {
        // The default step is a thirtieth of a second, about 33.3 ms. Only the input device is
        // stepped here; no part is updated.
        for (int i = 0; i < count; ++i) testsupport::stepFrame(clock, *input, nullptr, ms);
    }
    // A key pressed in one frame and released in the next: released state in the second.
    void tapKey(int dik) {
        // No update runs between the two frames, so a part updated after this call meets the
        // release and not the press.
        testsupport::pushKey(dik, true);
        frame();
        testsupport::pushKey(dik, false);
        frame();
    }
    // The motion goes first so that the pointer is already in place when the button goes down. It
    // stays at x, y afterwards, which a later update may still react to.
    void click(int x, int y) {
        testsupport::pushMouseMotion(x, y);
        testsupport::pushMouseButton(SDL_BUTTON_LEFT, true, x, y);
        frame();
        testsupport::pushMouseButton(SDL_BUTTON_LEFT, false, x, y);
        frame();
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives everything
    // that may have a file in it.
    ScratchDir dataDir;
    // Before the graphics: an OpenGL device's window goes before SDL quits.
    testsupport::SdlSession sdl;
    testsupport::GraphicsEnv env;
    testsupport::TestClock clock;
    std::unique_ptr<InputDevice> input;
    std::unique_ptr<BinProperty> sysData;
    std::unique_ptr<FlagValue> flags;
    std::unique_ptr<MusicLib> music;
    // Not owned: it points into the music library and must not be used once music is reset.
    audio::RecordingEngine* engine = nullptr;
    RecordingScene scene;

private:
    // Not owned. Null is a proper value here and is put back like any other.
    BinProperty* oldSysData = nullptr;
    MusicLib* oldMusic = nullptr;
    FlagValue* oldFlags = nullptr;
};
