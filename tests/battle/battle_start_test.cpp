// A battle started by touching a monster in a dungeon: the party is caught in
// the enemies' midst and can still run away to either end of the stage.
#include <gtest/gtest.h>

#include "battle/BattleFixture.h"

namespace {

using battletest::BattleTest;

class BattleStartTest : public BattleTest {};

TEST_F(BattleStartTest, ATouchedPartyInTheMidstCanStillRunAway) {
    start(1, 1, "9");
    Battle2D::Controls in;
    in.leftHeld = true;
    int f = 0;
    while (battle->getState() == Battle2D::Fighting && f < 900) battle->runFrame(in), battle->draw(), ++f;
    EXPECT_EQ(battle->getState(), Battle2D::Escaped) << "escape count " << battle->getEscapeCount();
}

}  // namespace

namespace {

class BattlePartyTest : public BattleTest {
protected:
    void emptyParty() {
        for (int id : {1, 2, 3}) kari->leaveParty(id);
        ASSERT_TRUE(kari->getParty().empty());
    }
};

TEST_F(BattlePartyTest, ABattleWithNoPartyMemberIsRefused) {
    emptyParty();
    EXPECT_DEATH(start(1, 1), "Battle2D Mikata 0 error");
}

TEST_F(BattlePartyTest, AnEndedBattleKeepsNoLeader) {
    start(1, 1);
    ASSERT_NE(leader(), nullptr);
    battle->dispose();
    EXPECT_EQ(leader(), nullptr);
    emptyParty();
    EXPECT_DEATH(start(1, 1), "Battle2D Mikata 0 error");
}

}  // namespace
