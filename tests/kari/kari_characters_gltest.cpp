// The party state's skeletal characters over the demo's content: one for each
// adventurer, found by id or by name, remade one at a time, and acting through
// the party state's action table.
#include <gtest/gtest.h>

#include "KariFixture.h"
#include "kari/SpineChara.h"
#include "support/media/graphics_env.h"

using namespace karitest;

namespace {

class KariCharacters : public testing::Test {
protected:
    // The order matters: graphics first, then the tables on disk, then the settings dropped, so
    // that a party state made afterwards reads this folder's files.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(env.start(&error)) << error;
        g_fileManager.addCategory("sprite", std::string(MIREVA_SOURCE_DIR) + "/content/sprite", false, true, false);
        data = std::make_unique<DataFolder>();
        data->writeDemoTables();
        // The settings are kept as readable text in the source tree and converted to Shift-JIS
        // before they are written to the data folder.
        data->write("spine.ini", pack::toShiftJis(readText(kContentData + "/spine.ini"), "spine.ini"));
        SpineChara::forgetSettings();
    }
    void TearDown() override {
        // The party state goes first, because its characters use the shared settings and the
        // graphics. The data folder is removed last.
        kari.reset();
        SpineChara::forgetSettings();
        data.reset();
    }
    Kari& make() {
        // Made on demand and not in SetUp, so that a test can build a party state without a device
        // instead. The null service is the sound channels.
        kari = std::make_unique<Kari>(nullptr, flags, Kari::Services{&env.graphics(), &env.layer(), nullptr});
        return *kari;
    }

    // Declared first and so destroyed last, after anything that still draws with it.
    testsupport::GraphicsEnv env{"", testsupport::GraphicsEnv::Kind::OpenGL};
    std::unique_ptr<DataFolder> data;
    FlagValue flags;
    std::unique_ptr<Kari> kari;
};

TEST_F(KariCharacters, EveryAdventurerHasItsOwnCharacter) {
    Kari& k = make();
    for (const auto& [id, member] : k.getMikataList()) {
        SpineChara* chara = k.getSpineChara(id);
        ASSERT_NE(chara, nullptr) << id;
        EXPECT_EQ(chara->charaName, member->charaName);
        EXPECT_EQ(chara->kari, &k);
        // Lookup by id and by name must return the very same object, not two characters that look
        // alike.
        EXPECT_EQ(k.findSpineChara(member->charaName), chara);
    }
    EXPECT_EQ(k.getSpineChara(0), nullptr);
    EXPECT_EQ(k.getSpineChara(99), nullptr);
    EXPECT_EQ(k.findSpineChara("nobody"), nullptr);
    EXPECT_EQ(k.findSpineChara("Kaede"), nullptr);  // the name must match exactly
}

TEST_F(KariCharacters, RemakingOneLeavesTheOthersAndUnknownIdsChangeNothing) {
    Kari& k = make();
    // The x positions serve as markers: a remade character starts again at 0, so a kept 300 or 400
    // proves that the object was left alone.
    k.getSpineChara(1)->x = 300;
    k.getSpineChara(2)->x = 400;
    k.createSpineChara(2);
    EXPECT_EQ(k.getSpineChara(1)->x, 300);
    EXPECT_EQ(k.getSpineChara(2)->x, 0);  // a fresh character
    k.createSpineChara(77);
    EXPECT_EQ(k.getSpineChara(77), nullptr);
    EXPECT_EQ(k.getSpineChara(1)->x, 300);
    // -1 remakes the whole party: character 1 falls from 300 back to 0, and character 3 is still
    // there under its own name.
    k.createSpineChara(-1);
    EXPECT_EQ(k.getSpineChara(1)->x, 0);
    EXPECT_EQ(k.getSpineChara(3)->charaName, "sora");
}

TEST_F(KariCharacters, CharactersActThroughTheActionTable) {
    Kari& k = make();
    SpineChara& rinsya = *k.getSpineChara(1);
    rinsya.resetAction();
    // Attack 0 selects action number 1 of the character's own section, as the expectations below
    // show.
    rinsya.startAttack(0);
    ASSERT_NE(rinsya.action, nullptr);
    EXPECT_EQ(rinsya.action->character, "rinsya");
    EXPECT_EQ(rinsya.action->number, 1);
    EXPECT_EQ(rinsya.state, SpineChara::Acting);
    // No sound channels: voices and sounds are dropped, not a crash.
    k.playVoice("linsya", "rinsya_win01");
    k.playSound("se1.wav");
    // The call ends the program, so it runs in a child process and the test itself carries on. The
    // text is matched as a regular expression against the error output.
    EXPECT_EXIT(k.getAction("rinsya", 99), testing::ExitedWithCode(1),
                "action.csv has no action 99 for the character rinsya");
}

TEST_F(KariCharacters, WithoutADeviceTheTablesLoadAndNoCharacterIsMade) {
    // Built without the services argument. The tables still come from the folder that SetUp wrote,
    // so members and actions can be looked up while characters stay null.
    Kari bare(nullptr, flags);
    EXPECT_EQ(bare.getMikataList().size(), 3u);
    EXPECT_EQ(bare.getSpineChara(1), nullptr);
    EXPECT_NE(bare.getAction("wolf", 1), nullptr);
}

}  // namespace
