/*
 * Runs a complete battle without a window, so a test can drive it frame by frame and inspect the
 * result. SetUp() fills the scratch folders, starts the graphics environment and calls rebuild(),
 * which makes the party state and the battle part on top of it. A test then calls start() to
 * choose the enemies, and frames() or tap() to advance. A test that needs several battles calls
 * rebuild() before each further start(); the flags carry over between them.
 */
#pragma once
// A battle on the recording device: the demo's tables, characters and battle
// pictures in scratch folders, a party state, a scene stub, fixed random
// numbers, and helpers that run frames with scripted buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "PackTool.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/Battle2D.h"
#include "platform/MessageBox.h"
#include "support/core/scene_stub.h"
#include "support/media/graphics_env.h"
#include "support/scoped_global.h"

namespace battletest {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(MIREVA_SOURCE_DIR) / "content";

// Binary mode keeps the bytes and line ends unchanged. A file that can't be opened yields an empty
// string, not an error.
inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scene stub, recording the stack traffic of the battle.
class BattleScene : public testsupport::SceneStub {
public:
    void pushScenePart(const std::string& name, std::uint8_t) override { calls.push_back("push " + name); }
    void popScenePart() override { calls.push_back("pop"); }
    ScenePart* changeSubPart(const std::string& name) override {
        calls.push_back("sub " + name);
        return nullptr;
    }
    void startScript(const char* name, int) override { calls.push_back(std::string("script ") + name); }
};

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.useDataFolder(env.root() / "data");
        for (const auto& entry : fs::directory_iterator(kContent / "data")) {
            const std::string name = entry.path().filename().string();
            const std::string text = readAll(entry.path());
            const bool table = entry.path().extension() == ".csv" || entry.path().extension() == ".ini";
            // Only .csv and .ini tables are converted to Shift-JIS; other files are copied byte
            // for byte.
            const std::string bytes = table ? pack::toShiftJis(text, name) : text;
            std::ofstream(env.root() / "data" / name, std::ios::binary) << bytes;
        }
        for (const char* picture : {"tama.png", "face.png", "effect.png", "white_b.png", "window_battleget.png",
                                    "sp_gerard.png", "sp_linsya.png", "sp_ran.png", "sp_eto.png"})
            fs::copy_file(kContent / "image" / picture, env.folder("image") / picture);
        // rfind with position 0 tests for a prefix: a name starting "battle_" matches, while
        // "window_battleget.png" doesn't and so is named in the list above.
        for (const auto& entry : fs::directory_iterator(kContent / "image")) {
            if (entry.path().filename().string().rfind("battle_", 0) == 0)
                fs::copy_file(entry.path(), env.folder("image") / entry.path().filename());
        }
        fs::copy(kContent / "sprite", env.folder("sprite"), fs::copy_options::recursive);
        std::string error;
        // A failure here returns from SetUp() with kari and battle still null, which TearDown()
        // tolerates.
        ASSERT_TRUE(env.start(&error)) << error;
        SpineChara::forgetSettings();
        // Answers Close at once, so a message box can't stall the run. The text is printed by
        // length because a string_view need not end in a null.
        platform::setMessageBoxHook([](std::string_view text, std::string_view) {
            std::fprintf(stderr, "box: %.*s\n", int(text.size()), text.data());
            return platform::MessageBoxButton::Close;
        });
        flags.setInt(Kari::kEpisodeValue, 1);
        rebuild();
    }
    // A fresh party state and battle part, as a new game has them.
    void rebuild() {
        // The battle holds a raw pointer to the party state, so it must go before kari is
        // replaced.
        battle.reset();
        kari = std::make_unique<Kari>(nullptr, flags, Kari::Services{&env.graphics(), &env.layer(), nullptr});
        for (int id : {1, 2, 3}) kari->joinParty(id, 5);
        battle = std::make_unique<Battle2D>(&scene, nullptr, kari.get(), env.graphics(), env.layer());
        battle->setSeed(12345);
    }
    void TearDown() override {
        battle.reset();
        kari.reset();
        SpineChara::forgetSettings();
        platform::setMessageBoxHook({});
    }

    // Sets the pending battle and builds it.
    void start(int dungeon, int group, const std::string& formation = "1", const std::string& scripts = "") {
        // init() takes no arguments: the choice of battle reaches it through the party state, so
        // setBattle() comes first.
        kari->setBattle(dungeon, group, formation, "", scripts);
        battle->init();
    }
    void frames(int n, const Battle2D::Controls& in = {}) {
        for (int i = 0; i < n; ++i) {
            battle->runFrame(in);
            // The characters' boxes follow their drawn pose.
            battle->draw();
        }
    }
    // One frame with a button pressed, then one with it released.
    void tap(int Battle2D::Controls::*button) {
        // The caller picks the field by member pointer; 2 means pressed and 1 released, and the
        // battle advances two frames.
        Battle2D::Controls in;
        in.*button = 2;
        frames(1, in);
        in.*button = 1;
        frames(1, in);
    }
    SpineChara* leader() const { return battle->getLeader(); }

    // Members are destroyed in reverse order, so flagScope lets go of the global before flags
    // dies.
    testsupport::GraphicsEnv env;
    FlagValue flags;
    testsupport::ScopedGlobal<FlagValue> flagScope{g_flagValue, &flags};
    BattleScene scene;
    std::unique_ptr<Kari> kari;
    std::unique_ptr<Battle2D> battle;
};

}  // namespace battletest
