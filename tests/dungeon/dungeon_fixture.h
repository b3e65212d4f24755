#pragma once
// A world for the dungeon tests: the recording graphics device, the demo's
// pictures, characters and tables, a small map and event table of the test's
// own, the real input device fed by SDL key events on a controlled clock, and
// a scene that only records. One update and one draw make a frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PackTool.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/NovelLoader.h"
#include "graphics/FreeTypeTexture.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/KariFixture.h"
#include "kari/SpineChara.h"
#include "kari/dungeon/Dungeon2D.h"
#include "platform/input/KeyCodes.h"
#include "support/core/scene_stub.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/media/text_support.h"
#include "support/platform/input_support.h"
#include "support/scratch_dir.h"

namespace dungeontest {

using namespace platform;

// The novel scene's mark of a dungeon script, alone.
class NovelMark : public NovelLoader {
public:
    bool isRunning() override { return false; }
    void startScript(const char*, bool) override {}
    int runCommand(const char*) override { return 0; }
    int loadData(BinaryReader&, int, Logger*) override { return 0; }
    int saveData(std::vector<char>&, Logger*) override { return 0; }
    bool checkData(BinaryReader&, int, Logger*) override { return true; }
    bool isKeepPartVisible() const override { return true; }
    void setSceneChangeEnabled(bool) override {}
    void setPause(bool) override {}
    bool isPaused() const override { return false; }
    void setDungeonScript(bool on) override { dungeonScript = on; }
    bool isDungeonScript() const override { return dungeonScript; }
    bool dungeonScript = false;
};

// A scene that also remembers the scripts it was asked to start. Like the
// scene object it marks a script as the dungeon's when the dungeon is current.
class RecordingScene : public testsupport::SceneStub {
public:
    RecordingScene() { novelLoader = &novel; }
    void startScript(const char* fileName, int) override {
        scripts.emplace_back(fileName);
        novel.setDungeonScript(nowPartName == "dungeon");
    }
    void runCommand(const char* text) override { commands.emplace_back(text); }
    void setSaveEnabled(std::uint8_t flag) override { saveEnabled = flag != 0; }
    std::vector<std::string> scripts, commands;
    NovelMark novel;
};

// A map of width x height tiles; rows of text give the "kabe" cells from the top ('#' 1, '=' 2, else 0).
inline std::string tmx(int width, int height, const std::vector<std::string>& rows = {}) {
    std::string tiles;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char c = y < int(rows.size()) && x < int(rows[std::size_t(y)].size())
                               ? rows[std::size_t(y)][std::size_t(x)]
                               : '.';
            tiles += std::string("<tile gid=\"") + (c == '#' ? "1" : c == '=' ? "2" : "0") + "\"/>";
        }
    return "<?xml version=\"1.0\"?><map width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"32\" tileheight=\"32\"><layer name=\"kabe\"><data>" + tiles + "</data></layer></map>";
}

// A floor of solid rows from row `floor` down, on a map of width x height.
inline std::vector<std::string> flatRoom(int width, int height, int floor) {
    std::vector<std::string> rows(std::size_t(height), std::string(std::size_t(width), '.'));
    for (int y = floor; y < height; ++y) rows[std::size_t(y)] = std::string(std::size_t(width), '#');
    return rows;
}

class DungeonWorld : public ::testing::Test {
protected:
    static constexpr int kDungeon = 1;

    explicit DungeonWorld(testsupport::GraphicsEnv::Kind kind = testsupport::GraphicsEnv::Kind::Recording)
        : env("", kind) {}

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(env.start(&error)) << error;
        const std::string content = std::string(MIREVA_SOURCE_DIR) + "/content";
        g_fileManager.addCategory("sprite", content + "/sprite", false, true, false);
        // The demo's pictures, beside room backgrounds the tests make.
        for (const auto& entry : std::filesystem::directory_iterator(content + "/image"))
            std::filesystem::create_symlink(entry.path(), images.path() / entry.path().filename());
        g_fileManager.addCategory("image", images.path().string(), false, true, false);
        data = std::make_unique<karitest::DataFolder>();
        data->writeDemoTables();
        for (const char* name : {"spine.ini", "zenkei.xml", "dun1map.xml", "dun1map.txt", "effect.xml"})
            data->write(name, pack::toShiftJis(karitest::readText(content + "/data/" + name), name));
        SpineChara::forgetSettings();
        testsupport::collectTextBoxes(&boxes);

        const std::string keyCfg = keys.file("key.cfg");
        std::ofstream(keyCfg, std::ios::binary) << "";
        input = std::make_unique<InputDevice>();
        ASSERT_TRUE(input->init(0, keyCfg));
        ASSERT_TRUE(input->initKeyboard());
        ASSERT_TRUE(input->initMouse());
        ASSERT_TRUE(input->initJoypad());
        input->autoMove = false;

        kari = std::make_unique<Kari>(nullptr, flags, Kari::Services{&env.graphics(), &env.layer(), nullptr});
        kari->joinParty(1, 1);
        dungeon = std::make_unique<Dungeon2D>(&scene, input.get(), kari.get(), &env.graphics(), &env.layer());
    }

    void TearDown() override {
        dungeon.reset();
        kari.reset();
        input.reset();
        SpineChara::forgetSettings();
        FreeTypeTexture::disposePool();
        testsupport::restoreTextBoxes();
        data.reset();
    }

    void writeData(const std::string& name, const std::string& text) { data->write(name, text); }
    // A room's map and a background of the map's size (every tile a copy of one of the demo's).
    void writeMap(int dungeonNo, int room, int width, int height, const std::vector<std::string>& rows = {}) {
        const std::string base = "dun" + std::to_string(dungeonNo) + "-" + std::to_string(room);
        writeData(base + ".tmx", tmx(width, height, rows));
        const int tiles = ((width * 32 + 511) / 512) * ((height * 32 + 511) / 512);
        const std::string demoTile = std::string(MIREVA_SOURCE_DIR) + "/content/image/dun1-1_01.dds";
        for (int i = 1; i <= tiles; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%02d.dds", base.c_str(), i);
            std::filesystem::remove(images.path() / name);
            std::filesystem::copy_file(demoTile, images.path() / name);
        }
        // Another dungeon borrows the demo's overview sheet.
        const std::string sheet = "dun" + std::to_string(dungeonNo) + "map.png";
        if (!std::filesystem::exists(images.path() / sheet))
            std::filesystem::copy_file(std::string(MIREVA_SOURCE_DIR) + "/content/image/dun1map.png",
                                       images.path() / sheet);
        g_fileManager.clearCache();
    }
    void writeRoom(int room, int width, int height, const std::vector<std::string>& rows = {}) {
        writeMap(kDungeon, room, width, height, rows);
    }
    // Event rows without the room key: "no,areas,text,trigger,kind,argument,required,done,setDone,value,quest".
    void writeEvents(int room, const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& r : rows) text += std::to_string(kDungeon * 1000 + room) + "," + r + "\n";
        writeData("dungeon_event.csv", text);
    }
    void enter(int room, int x, int y) {
        dungeon->init();
        dungeon->goDungeon(kDungeon, room, x, y);
    }
    // A 60 x 24 room with its floor at row 20, entered at tile (30, 20): the view starts at (320, 0).
    void enterFlatRoom(const std::vector<std::string>& events = {}) {
        writeRoom(1, 60, 24, flatRoom(60, 24, 20));
        writeEvents(1, events);
        enter(1, 30, 20);
        frame(2);
        ASSERT_EQ(dungeon->state().scrollX, 320);
        ASSERT_EQ(dungeon->state().scrollY, 0);
    }
    SpineChara& player() { return *dungeon->getPlayer(); }
    DungeonState& state() { return dungeon->state(); }

    // One frame of the main loop: input, the dungeon's update and draw.
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            testsupport::stepFrame(clock, *input, nullptr, 1000.0 / 60.0);
            dungeon->update();
            dungeon->draw();
        }
    }
    static void key(int dik, bool down) { testsupport::pushKey(dik, down); }
    // Pressed in one frame and released in the next.
    void tap(int dik) {
        key(dik, true);
        frame();
        key(dik, false);
        frame();
    }
    // Frames until the player stands on ground again.
    void settle(int limit = 120) {
        for (int i = 0; i < limit && (player().groundKind == 0 || player().jumpTimer != 0); ++i) frame();
    }

    testsupport::SdlSession sdl;
    testsupport::GraphicsEnv env;
    std::unique_ptr<karitest::DataFolder> data;
    testsupport::ScratchDir keys;
    testsupport::ScratchDir images;
    testsupport::TestClock clock;
    std::vector<std::string> boxes;
    FlagValue flags;
    RecordingScene scene;
    std::unique_ptr<InputDevice> input;
    std::unique_ptr<Kari> kari;
    std::unique_ptr<Dungeon2D> dungeon;
};

}  // namespace dungeontest
