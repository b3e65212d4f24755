// The option screen over the demo's tables: rows bound by their file index,
// the content check, exact sound slots, the tabs and the keys.
#include <gtest/gtest.h>

#include "core/ConfigKeys.h"
#include "core/MersenneTwister.h"
#include "core/TextProperty.h"
#include "gui/TexturePacker.h"
#include "gui/TexturePackerGUI.h"
#include "scene_world.h"
#include "scenes/OptionPart.h"

namespace {

using platform::DIK_C;
using platform::DIK_DOWN;
using platform::DIK_NEXT;
using platform::DIK_PRIOR;
using platform::DIK_RIGHT;
using platform::DIK_UP;

// Fixture for the option screen over the demo content. SetUp does not build the screen: the
// constructor already reads the tables and checks the content file, so a test first prepares its
// config and files and then calls make(). Tests that use the tabs, the sheet or the cursor keys
// mostly call init() after that.
class OptionPartTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        useContent();
        // Stored as on, so that a test can tell whether building the screen switched it off or
        // left it alone.
        g_config->setInt("game", "hadaka", 1);
    }
    void TearDown() override {
        // The screen was given pointers to the graphics, scene and input of the base fixture, so
        // it is destroyed before they are torn down.
        part.reset();
        SceneWorld::TearDown();
    }
    void make() { part = std::make_unique<OptionPart>(env.graphics(), &scene, input.get()); }
    // Finds a row by key alone, ignoring its section, and returns null when there is none. The
    // pointer leads into the screen's own list, so a change goes to the real row and the pointer
    // must not outlive the screen.
    OptionEntry* systemRow(const std::string& key) {
        for (OptionEntry& row : part->getSystemRows())
            if (row.key == key) return &row;
        return nullptr;
    }
    std::unique_ptr<OptionPart> part;
};

TEST_F(OptionPartTest, WithoutTheContentFileItsRowIsGoneAndTheSettingOff) {
    make();
    EXPECT_FALSE(part->isHadakaValid());
    EXPECT_FALSE(flags->getFlags().get(5099));
    // The fallback 7 differs from the expected 0, so a missing key would not pass for a setting
    // that was switched off.
    EXPECT_EQ(g_config->getInt("game", "hadaka", 7), 0);
    EXPECT_EQ(part->getSystemRows().size(), 17u);
    ASSERT_EQ(part->getGameRows().size(), 2u);  // the row that needs flag 5099 is left out
    EXPECT_EQ(part->getGameRows()[1].key, "minimap");
}

// On a new game folder the inactive-window rows show what the game does with
// no stored value: it pauses and mutes.
TEST_F(OptionPartTest, AFreshConfigShowsWhatTheGameDoesForAnInactiveWindow) {
    make();
    for (const cfg::IntKey& key : {cfg::windowBgStop, cfg::musicBgStop}) {
        const OptionEntry* found = nullptr;
        for (const OptionEntry& row : part->getSystemRows())
            if (row.section == key.section && row.key == key.key) found = &row;
        ASSERT_NE(found, nullptr) << key.section;
        EXPECT_EQ(found->defaultValue, key.defaultValue) << key.section;
        EXPECT_EQ(found->value, key.defaultValue) << key.section;
    }
}

TEST_F(OptionPartTest, SystemRowsWriteTheKeyOfTheirFileIndex) {
    make();
    OptionEntry* speed = systemRow("speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->fileIndex, 2);
    // Applying an option writes the config and updates the row's own value, so both are checked.
    part->applySystemOption(*speed, 3);
    EXPECT_EQ(g_config->getInt("text", "speed", -1), 3);
    EXPECT_EQ(speed->value, 3);
    OptionEntry* autoMove = systemRow("autoMove");
    part->applySystemOption(*autoMove, 1);
    // This option also reaches the input device at once, without a restart or a reload of the
    // config.
    EXPECT_TRUE(input->autoMove);
    part->applySystemOption(*autoMove, 0);
    EXPECT_FALSE(input->autoMove);
}

TEST_F(OptionPartTest, WindowModeTakesOnlyZeroAndOne) {
    make();
    OptionEntry* mode = systemRow("windowMode");
    ASSERT_NE(mode, nullptr);
    g_config->setInt("window", "windowMode", 1);
    // A value of 2 is refused as a whole: the config and the row stay at 1 and the scene is not
    // asked to change the window.
    part->applySystemOption(*mode, 2);
    EXPECT_EQ(g_config->getInt("window", "windowMode", -1), 1);
    EXPECT_EQ(mode->value, 1);
    EXPECT_FALSE(scene.called("fullscreen"));
    part->applySystemOption(*mode, 0);
    EXPECT_TRUE(scene.called("fullscreen"));
    EXPECT_EQ(g_config->getInt("window", "windowMode", -1), 0);
}

TEST_F(OptionPartTest, AVoiceRowChangesExactlyItsOwnSlot) {
    make();
    VoiceOptionEntry ai;
    ai.charaId = "ai";
    // The slot name is a v followed by the character id, so ai uses vai. Since vaika begins with
    // the same letters, matching by prefix would change both slots; its volume of 40 must survive.
    music->setVolume("vaika", 40);
    OptionPart::setRowVolume(ai, 70);
    EXPECT_EQ(music->getVolume("vai"), 70);
    EXPECT_EQ(music->getVolume("vaika"), 40);
    OptionPart::setRowMute(ai, true);
    EXPECT_TRUE(music->isMute("vai"));
    EXPECT_FALSE(music->isMute("vaika"));
}

TEST_F(OptionPartTest, PageKeysCycleTheTabs) {
    make();
    part->init();
    EXPECT_EQ(part->getTab(), OptionPart::Tab::Game);
    // Three presses go from Game to System, Sound and back to Game; one press the other way then
    // wraps from Game to Sound. An update result of -1 means that the screen stays open through
    // the change of tab.
    for (OptionPart::Tab expected : {OptionPart::Tab::System, OptionPart::Tab::Sound, OptionPart::Tab::Game}) {
        tapKey(DIK_NEXT);
        EXPECT_EQ(part->update(), -1);
        EXPECT_EQ(part->getTab(), expected);
    }
    tapKey(DIK_PRIOR);
    part->update();
    EXPECT_EQ(part->getTab(), OptionPart::Tab::Sound);
    EXPECT_TRUE(part->draw());
    part->dispose();
    part->dispose();  // twice is harmless
}

TEST_F(OptionPartTest, AResetFillsTheSheetsBufferAgainAtTheNextDraw) {
    make();
    part->reset();  // before init: no sheet yet
    part->init();
    TexturePacker* packer = part->getSheet()->getPacker();
    part->draw();
    // The buffer has to be clean at this point, or finding it dirty after the reset would prove
    // nothing.
    ASSERT_FALSE(packer->isDirty());
    part->reset();
    EXPECT_TRUE(packer->isDirty());
    part->draw();
    EXPECT_FALSE(packer->isDirty());
}

TEST_F(OptionPartTest, UpFromTheFirstRowFocusesTheTitleButton) {
    make();
    part->init();
    // The cursor moves in a ring of row 0, row 1 and the buttons row. Up from row 0 lands on the
    // buttons, Up again goes to row 1, and Down from there returns to the buttons.
    tapKey(DIK_UP);
    part->update();
    EXPECT_EQ(part->getGameCursor(), OptionPart::kButtonsRow);
    EXPECT_TRUE(part->isTitleFocused());
    tapKey(DIK_RIGHT);
    part->update();
    EXPECT_TRUE(part->isQuitFocused());
    tapKey(DIK_UP);
    part->update();
    EXPECT_EQ(part->getGameCursor(), 1);  // the last of the two rows
    tapKey(DIK_DOWN);
    part->update();
    EXPECT_EQ(part->getGameCursor(), OptionPart::kButtonsRow);
}

TEST_F(OptionPartTest, CStepsBothMuteSwitchesAsATwoBitCounter) {
    make();
    part->init();
    part->setTab(OptionPart::Tab::Sound);
    // the content table: bgm, se, voice, rinsya (both switches) ...
    tapKey(DIK_DOWN);
    part->update();
    tapKey(DIK_DOWN);
    part->update();
    tapKey(DIK_DOWN);
    part->update();
    // Three steps down from row 0 reach index 3. The check stops the test if the table's order
    // changes, because C would then switch another channel.
    ASSERT_EQ(part->getSoundRows()[std::size_t(part->getSoundCursor())].charaId, "rinsya");
    // The normal switch is the low bit and the battle switch the high one. Starting with both off,
    // the presses count 1, 2, 3 and back to 0, which gives the pairs listed here.
    const std::pair<int, int> expected[] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
    for (auto [normal, battle] : expected) {
        tapKey(DIK_C);
        part->update();
        EXPECT_EQ(g_config->getInt("music", "mute_rinsya", -1), normal);
        EXPECT_EQ(g_config->getInt("battle", "mute_rinsya", -1), battle);
    }
}

TEST_F(OptionPartTest, AnEmptyChannelTableLeavesTheSoundTabEmpty) {
    writeData("voice.csv", "");
    g_fileManager.addCategory("data", dataDir.path().string(), false, true, false);
    // Drops file contents read earlier, so that the empty table is the one loaded when the screen
    // is built on the next line.
    g_fileManager.clearCache();
    make();
    EXPECT_TRUE(part->getSoundRows().empty());
    part->setTab(OptionPart::Tab::Sound);
    // With no rows there is nothing for the cursor to point at, so pointer motion, an update and a
    // draw must all cope with an empty list.
    testsupport::pushMouseMotion(300, 200);
    frame();
    EXPECT_EQ(part->update(), -1);
    EXPECT_TRUE(part->draw());
}

TEST_F(OptionPartTest, AGenuineContentFileKeepsTheSetting) {
    // Builds a content file that passes the check by filling it with the generator's output for
    // the default seed, cut to one byte per draw. It must be written before make(), because the
    // check runs while the screen is built.
    std::vector<char> bytes(kHadakaCheckedBytes);
    MersenneTwister generator(kHadakaDefaultSeed);
    for (char& b : bytes) b = char(generator.getRand(255, 0) & 0xFF);
    std::ofstream(env.root() / "hadaka.dat", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    make();
    EXPECT_TRUE(part->isHadakaValid());
    EXPECT_TRUE(flags->getFlags().get(5099));
    EXPECT_EQ(g_config->getInt("game", "hadaka", 0), 1);
    // With flag 5099 set, the row that depends on it is kept, which makes three rows instead of
    // the two seen without the file.
    EXPECT_EQ(part->getGameRows().size(), 3u);
}

}  // namespace
