// The quest-clear screen's rewards: gold to the cap and experience with one
// level at most for each member below the top level.
#include <gtest/gtest.h>

#include "kari/town/ClearQuestPart.h"
#include "town/TownFixture.h"

using towntest::TownWorld;

TEST(ClearQuest, ExperienceRaisesOneLevelAtMostAndSkipsTheTopLevel) {
    TownWorld world;
    Kari& kari = *world.kari;
    Mikata* ann = kari.joinParty(1, 1);
    Mikata* bess = kari.joinParty(2, 30);
    Mikata* caro = kari.joinParty(3, 2);
    caro->experience = 10;
    const std::string message = ClearQuestPart::payReward(kari, 0, 100);
    EXPECT_EQ(message, "\n取得経験値：１００");
    EXPECT_EQ(ann->level, 2);  // 100 passes 10; the 90 left passes 80 too, but one level is the most
    EXPECT_EQ(ann->experience, 90);
    EXPECT_EQ(ann->hp, ann->maxHp);  // the new level refills HP
    EXPECT_EQ(bess->level, 30);
    EXPECT_EQ(bess->experience, 0);
    EXPECT_EQ(caro->level, 3);  // 110 passes 80
    EXPECT_EQ(caro->experience, 30);
}

TEST(ClearQuest, GoldIsCappedAndNothingIsShownForNoReward) {
    TownWorld world;
    Kari& kari = *world.kari;
    kari.addGold(9999000);
    EXPECT_EQ(ClearQuestPart::payReward(kari, 5000, 0), "\n取得Ｇｏｌｄ：５０００");
    EXPECT_EQ(kari.getGold(), Kari::kMaxGold);
    EXPECT_EQ(ClearQuestPart::payReward(kari, 0, 0), "");
}

TEST(ClearQuest, TheWordHandsTheQuestToTheScreen) {
    TownWorld world;
    ClearQuestPart part(world.graphics, world.images, &world.input, world.kari.get());
    const Quest* quest = world.kari->getQuest(2);
    ASSERT_NE(quest, nullptr);
    part.setQuest(quest, quest->rewardGold, quest->rewardExperience);
    // Without a released button the overlay stays and the quest is not yet completed.
    EXPECT_EQ(part.update(), 0);
    EXPECT_FALSE(world.flag(quest->completionFlag));
}
