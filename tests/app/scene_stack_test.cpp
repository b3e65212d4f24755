#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Scene.h"
#include "core/BinaryReader.h"
#include "core/Globals.h"
#include "core/SaveData.h"
#include "core/TextProperty.h"
#include "support/core/scene_parts.h"
#include "support/file_bytes.h"
#include "support/scoped_global.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

using Journal = std::vector<std::string>;

// A scene built as the program builds it, without its set-up of the higher
// layers: the tests register their own recording parts.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "log");
        configScope.set(&config);
        scene = std::make_unique<Scene>();
    }
    void TearDown() override { scene.reset(); }

    // The scene owns the part: it deletes it when it is disposed.
    RecordingPart* add(const std::string& name) {
        auto* part = new RecordingPart(name, &journal);
        scene->addScenePart(name, part);
        return part;
    }
    std::vector<std::string> takeJournal() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }
    std::vector<char> saveBlock() {
        std::vector<char> out;
        scene->saveData(out, nullptr);
        return out;
    }
    void loadBlock(const std::vector<char>& bytes) {
        BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(scene->loadData(reader, 27, nullptr), 0);
        EXPECT_FALSE(reader.failed());
        EXPECT_EQ(reader.cursor, static_cast<int>(bytes.size()));
    }
    std::vector<std::string> stackNames() const {
        std::vector<std::string> names;
        for (const PartStackEntry& entry : scene->getPartStack()) names.push_back(entry.name);
        return names;
    }

    Journal journal;
    ScratchDir dir;
    SaveFolder folder{dir};
    TextProperty config;
    ScopedGlobal<TextProperty> configScope{g_config};
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneTest, ChangeDisposesTheCurrentPartAndInitialisesTheNext) {
    add("a");
    add("b");
    EXPECT_NE(scene->changeScenePart("a"), nullptr);
    EXPECT_NE(scene->changeScenePart("b"), nullptr);
    EXPECT_EQ(takeJournal(), (Journal{"a.init", "a.dispose", "b.init"}));
    EXPECT_EQ(scene->getNowPartName(), "b");

    // An unknown name changes nothing.
    EXPECT_EQ(scene->changeScenePart("nothing"), nullptr);
    EXPECT_TRUE(takeJournal().empty());
    EXPECT_EQ(scene->getNowPartName(), "b");

    scene->disposeNowPart();
    EXPECT_EQ(takeJournal(), (Journal{"b.dispose"}));
    EXPECT_EQ(scene->getNowPart(), nullptr);
    EXPECT_EQ(scene->getNowPartName(), "");
}

TEST_F(SceneTest, PushKeepsThePartBelowAliveAndPopResumesIt) {
    add("below");
    add("above");
    scene->changeScenePart("below");
    takeJournal();

    scene->pushScenePart("above", 1);
    EXPECT_EQ(takeJournal(), (Journal{"above.init"}));
    EXPECT_EQ(scene->getNowPartName(), "above");
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"below"}));
    EXPECT_EQ(scene->getDrawBeneath(), 1);

    scene->popScenePart();
    EXPECT_EQ(takeJournal(), (Journal{"above.dispose", "below.resume"}));
    EXPECT_EQ(scene->getNowPartName(), "below");
    EXPECT_TRUE(scene->getPartStack().empty());
    EXPECT_EQ(scene->getDrawBeneath(), 1);

    // Popping an empty stack leaves the current part alone.
    scene->popScenePart();
    EXPECT_TRUE(takeJournal().empty());
    EXPECT_EQ(scene->getNowPartName(), "below");
}

TEST_F(SceneTest, PushOfAnUnknownNameLeavesNoCurrentPart) {
    add("below");
    scene->changeScenePart("below");
    takeJournal();
    scene->pushScenePart("nothing", 0);
    EXPECT_TRUE(takeJournal().empty());
    EXPECT_EQ(scene->getNowPart(), nullptr);
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"below"}));
    EXPECT_EQ(scene->getDrawBeneath(), 0);
}

TEST_F(SceneTest, SubPartReplacesTheOldSubPart) {
    add("menu");
    add("status");
    EXPECT_NE(scene->changeSubPart("menu"), nullptr);
    EXPECT_NE(scene->changeSubPart("status"), nullptr);
    EXPECT_EQ(scene->changeSubPart("nothing"), nullptr);
    EXPECT_EQ(takeJournal(), (Journal{"menu.init", "menu.dispose", "status.init"}));
    EXPECT_EQ(scene->getSubPart(), scene->getScenePart("status"));
    EXPECT_EQ(scene->getNowPart(), nullptr);
}

TEST_F(SceneTest, ANameRegisteredTwiceKeepsTheFirstPart) {
    RecordingPart* first = add("title");
    RecordingPart second("title");
    scene->addScenePart("title", &second);
    EXPECT_EQ(scene->getScenePart("title"), first);
}

TEST_F(SceneTest, PushedFlagsAreRestored) {
    for (int i = 0; i < Scene::kStateBytes; ++i) scene->setStateByte(i, static_cast<std::uint8_t>(10 + i));
    scene->pushFlags();
    EXPECT_EQ(scene->getStateByte(2), 0);
    EXPECT_EQ(scene->getStateFlag3(), 0);
    EXPECT_EQ(scene->getStateFlag4(), 0);
    EXPECT_EQ(scene->getStateByte(5), 15);
    scene->setMenuEnable(0);
    scene->popFlags();
    for (int i = 0; i < Scene::kStateBytes; ++i) EXPECT_EQ(scene->getStateByte(i), 10 + i);
}

TEST_F(SceneTest, SceneBlockOfAFreshScene) {
    // The constructor sets state byte 2; no stack, no current part.
    const std::vector<char> expected = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\0'};
    EXPECT_EQ(saveBlock(), expected);
}

TEST_F(SceneTest, SceneBlockRoundTrip) {
    add("gakuen");
    add("savepart");
    add("title");
    for (int i = 0; i < Scene::kStateBytes; ++i) scene->setStateByte(i, static_cast<std::uint8_t>(i + 1));
    scene->changeScenePart("gakuen");
    scene->pushScenePart("savepart", 1);
    const std::vector<char> bytes = saveBlock();
    // State bytes in the order 0, 1, 2, 3, 4, 7, 5, 6; depth; names; current.
    const std::vector<char> expected = {1,   2,   3,   4,   5,    8,   6,   7,   1,   0,   0,   0,   'g', 'a',
                                        'k', 'u', 'e', 'n', '\0', 's', 'a', 'v', 'e', 'p', 'a', 'r', 't', '\0'};
    EXPECT_EQ(bytes, expected);

    // Loaded from the load screen opened over the title: the game resumes in
    // "gakuen", which is disposed and initialised again; the title is disposed;
    // the save screen was disposed by the save container already.
    scene->popScenePart();
    scene->changeScenePart("title");
    scene->pushScenePart("savepart", 1);
    for (int i = 0; i < Scene::kStateBytes; ++i) scene->setStateByte(i, 0);
    takeJournal();
    loadBlock(bytes);
    EXPECT_EQ(takeJournal(), (Journal{"title.dispose", "gakuen.dispose", "gakuen.init"}));
    EXPECT_EQ(scene->getNowPartName(), "gakuen");
    EXPECT_TRUE(scene->getPartStack().empty());
    // Bytes 1 and 6 are read as flags.
    const std::uint8_t loaded[] = {1, 1, 3, 4, 5, 6, 1, 8};
    for (int i = 0; i < Scene::kStateBytes; ++i) EXPECT_EQ(scene->getStateByte(i), loaded[i]) << i;
}

TEST_F(SceneTest, LoadingReplacesTheRunningPartsWithoutInitialisingTheSavedOne) {
    add("dungeon");
    add("shop");
    add("statuspart");
    scene->changeScenePart("dungeon");
    const std::vector<char> bytes = saveBlock();

    scene->changeScenePart("shop");
    scene->pushScenePart("statuspart", 0);
    takeJournal();
    loadBlock(bytes);
    // The parts that the loaded state replaces are disposed; "dungeon" becomes
    // current without its init (the game's own block restores it).
    EXPECT_EQ(takeJournal(), (Journal{"statuspart.dispose", "shop.dispose"}));
    EXPECT_EQ(scene->getNowPartName(), "dungeon");

    // Loading the same state again keeps "dungeon" as it is.
    loadBlock(bytes);
    EXPECT_TRUE(takeJournal().empty());
    EXPECT_EQ(scene->getNowPartName(), "dungeon");
}

TEST_F(SceneTest, OnlyTheTopOfASavedStackCounts) {
    add("a");
    add("b");
    add("c");
    std::vector<char> bytes(8, 0);
    bytes.insert(bytes.end(), {3, 0, 0, 0});
    for (const char* name : {"a", "b", "c"}) {
        bytes.insert(bytes.end(), name, name + 1);
        bytes.push_back('\0');
    }
    bytes.insert(bytes.end(), {'x', '\0'});
    loadBlock(bytes);
    EXPECT_EQ(scene->getNowPartName(), "c");
    EXPECT_TRUE(scene->getPartStack().empty());
    EXPECT_EQ(takeJournal(), Journal{});

    // A name that is not registered leaves no current part.
    const std::vector<char> unknown = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'x', '\0'};
    loadBlock(unknown);
    EXPECT_EQ(scene->getNowPart(), nullptr);
}

TEST_F(SceneTest, DamagedSceneBlockStopsReading) {
    // A huge stack depth in a short block ends at the block's end.
    std::vector<char> bytes(8, 0);
    bytes.insert(bytes.end(), {'\xff', '\xff', '\xff', 0x7f, 'a', '\0'});
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    scene->loadData(reader, 27, nullptr);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(scene->getNowPart(), nullptr);
}

// The frame's logic: the first applicable layer takes the frame.
TEST_F(SceneTest, OverlaysTakeTheFrameInTheirOrder) {
    RecordingPart* current = add("current");
    RecordingPart* sub = add("sub");
    RecordingPart* option = add("optionpart");
    scene->changeScenePart("current");
    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"current.init", "current.update"}));

    // A sub-part runs over the current part while its update returns 0.
    scene->changeSubPart("sub");
    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"sub.init", "sub.update"}));

    // The option screen runs over both while its update returns -1.
    scene->openOptionPart(false);
    option->updateResult = -1;
    scene->update();
    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"optionpart.init", "optionpart.update", "optionpart.update"}));

    // Closing ends that frame: the layers below wait for the next one.
    option->updateResult = 0;
    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"optionpart.update", "optionpart.dispose"}));
    EXPECT_EQ(scene->getOptionOverlay(), nullptr);

    sub->updateResult = 1;
    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"sub.update", "sub.dispose"}));
    EXPECT_EQ(scene->getSubPart(), nullptr);

    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"current.update"}));
    EXPECT_EQ(current->calls, "init;update;update;");
}

TEST_F(SceneTest, SaveScreenOverlayRunsBeforeTheOthers) {
    add("current");
    RecordingPart* saveScreen = add("savepart");
    RecordingPart* option = add("optionpart");
    scene->changeScenePart("current");
    scene->openOptionPart(false);
    option->updateResult = -1;
    EXPECT_EQ(scene->openSavePart(false, true), 2);
    EXPECT_EQ(scene->getNowPartName(), "savepart");
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"current"}));
    takeJournal();

    saveScreen->updateResult = -1;
    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"savepart.update"}));
    saveScreen->updateResult = 0;
    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"savepart.update", "savepart.dispose"}));
    EXPECT_EQ(scene->getSaveOverlayMode(), 0);
    scene->update();
    EXPECT_EQ(takeJournal(), (Journal{"optionpart.update"}));
}

// Closing the save screen disposes it, except after the load screen loaded a
// game: the load already closed it, and the loaded state goes on from there.
TEST_F(SceneTest, SaveScreenIsDisposedOnClosingUnlessItJustLoaded) {
    struct Case {
        bool saveMode;
        bool loaded;
        bool disposed;
    };
    const Case cases[] = {{false, true, false}, {false, false, true}, {true, false, true}, {true, true, true}};
    add("current");
    RecordingPart* saveScreen = add("savepart");
    scene->changeScenePart("current");
    for (const Case& c : cases) {
        scene->openSavePart(c.saveMode, true);
        saveScreen->updateResult = -1;
        scene->update();
        if (c.loaded) scene->showLoaded();
        saveScreen->updateResult = 0;
        takeJournal();
        scene->update();
        const Journal expected =
            c.disposed ? Journal{"savepart.update", "savepart.dispose"} : Journal{"savepart.update"};
        EXPECT_EQ(takeJournal(), expected) << c.saveMode << c.loaded;
        EXPECT_EQ(scene->getSaveOverlayMode(), 0);
        // The screen pops itself as it closes; the part it was opened over goes on.
        scene->popScenePart();
        EXPECT_EQ(scene->getSaveOverlay(), nullptr);
        EXPECT_EQ(scene->getNowPartName(), "current");
    }
}

// A story started from the title runs over no part: its save, made from the
// save screen, resumes with no current part, never in the save screen.
TEST_F(SceneTest, SaveFromTheSaveScreenOverNoPartResumesInNoPart) {
    add("title");
    add("savepart");
    scene->changeScenePart("title");
    scene->disposeNowPart();
    scene->pushScenePart("savepart", 1);
    const std::vector<char> bytes = saveBlock();

    scene->popScenePart();
    scene->changeScenePart("title");
    scene->pushScenePart("savepart", 1);
    takeJournal();
    loadBlock(bytes);
    EXPECT_EQ(takeJournal(), (Journal{"title.dispose"}));
    EXPECT_EQ(scene->getNowPart(), nullptr);
    EXPECT_EQ(scene->getNowPartName(), "");
    EXPECT_TRUE(scene->getPartStack().empty());
}

TEST_F(SceneTest, NoSaveScreenNoSaveOverlay) {
    add("current");
    scene->changeScenePart("current");
    EXPECT_EQ(scene->openSavePart(true, true), 0);
    EXPECT_EQ(scene->getNowPartName(), "current");
    EXPECT_TRUE(scene->getPartStack().empty());
}

TEST_F(SceneTest, ShortCutsThatTheSceneHandles) {
    struct Case {
        int id;
        bool handled;
    };
    // MINIMIZE, EXIT, WINDOWMODE, CAPTURE, ABORT, TASKTRAY, TITLE, VOLUMEUP and
    // VOLUMEDOWN are the scene's; TEXTAUTO and the rest are left to others.
    const Case cases[] = {{4, true},  {5, true},  {6, true},   {7, true},  {10, true}, {11, true},  {13, true},
                          {21, true}, {22, true}, {20, false}, {0, false}, {1, false}, {23, false}, {24, false}};
    for (const Case& c : cases) EXPECT_EQ(scene->onShortCut(c.id), c.handled) << c.id;
    for (int id = 0; id < 25; ++id) EXPECT_FALSE(scene->onShortCutRelease(id));
}

}  // namespace
