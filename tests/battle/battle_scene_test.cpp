// Whole battles on the recording device, driven by scripted buttons.
#include <cstdio>
#include <cstdlib>

#include "battle/BattleFixture.h"

namespace {

using battletest::BattleTest;

// Walks the leader to the nearest standing enemy and swings at it.
Battle2D::Controls chase(const Battle2D& battle, int frame) {
    // Starts with no button pressed, and goes back like that when no enemy stands.
    Battle2D::Controls in;
    const SpineChara* me = battle.getLeader();
    const SpineChara* target = nullptr;
    for (const SpineChara* e : battle.getEnemies()) {
        if (e->state == SpineChara::Dead) continue;
        // On equal distance the enemy found first stays the target, which keeps the choice the
        // same in every run.
        if (!target || std::abs(e->x - me->x) < std::abs(target->x - me->x)) target = e;
    }
    if (!target) return in;
    // Beyond 90 the leader walks: from x 100 to an enemy at 300 the distance is 200, so right is
    // held.
    if (std::abs(target->x - me->x) > 90) {
        (target->x < me->x ? in.leftHeld : in.rightHeld) = true;
    } else {
        // Within reach, a leader who looks the wrong way first turns by holding the enemy's
        // direction. Otherwise b is 1 on every sixth frame and 0 between, so that each swing is a
        // new press.
        me->isFacingLeft() != (target->x < me->x) ? void((target->x < me->x ? in.leftHeld : in.rightHeld) = true)
                                                  : void(in.b = frame % 6 == 0 ? 1 : 0);
    }
    // A difference in depth of up to 10 is left alone, so the leader does not shake up and down
    // around the enemy's line.
    if (target->groundY < me->groundY - 10) in.upHeld = true;
    if (target->groundY > me->groundY + 10) in.downHeld = true;
    return in;
}

// Returns the number of frames played before the state left Fighting. A fight that ends on the
// very last frame also returns the limit, so callers must look at the state and not at the number.
int fight(Battle2D& battle, int limit) {
    for (int f = 0; f < limit; ++f) {
        // Setting BATTLE_TRACE to any value prints positions, states and boxes on every hundredth
        // frame, to show why a scripted fight stalls.
        if (getenv("BATTLE_TRACE") && f % 100 == 0) {
            const SpineChara* l = battle.getLeader();
            std::fprintf(stderr, "f%d leader x%d y%d h%d st%d act%p box%d,%d,%d,%d |", f, l->x, l->groundY, l->height,
                         l->state, (const void*)l->action, l->attackBox.x, l->attackBox.y, l->attackBox.w,
                         l->attackBox.h);
            for (const SpineChara* e : battle.getEnemies())
                std::fprintf(stderr, " e x%d y%d st%d hp%d hurt%d,%d,%d,%d", e->x, e->groundY, e->state,
                             static_cast<const Enemy*>(e->member)->hp, e->hurtBox.x, e->hurtBox.y, e->hurtBox.w,
                             e->hurtBox.h);
            std::fprintf(stderr, "\n");
        }
        if (battle.getState() != Battle2D::Fighting) return f;
        battle.runFrame(chase(battle, f));
        battle.draw();
    }
    return limit;
}

TEST_F(BattleTest, BuildsBothSidesFromThePartyAndTheGroup) {
    start(1, 2, "1");
    ASSERT_EQ(battle->getAllies().size(), 3u);
    ASSERT_EQ(battle->getEnemies().size(), 3u);
    // The same object, not a copy: the battle moves the party's own characters.
    EXPECT_EQ(battle->getAllies()[0], kari->getSpineChara(1));
    EXPECT_EQ(leader(), battle->getAllies()[0]);
    // Allies and enemies are numbered in separate ranges, the enemies from 10 on, so a team number
    // also tells the side.
    EXPECT_EQ(battle->getAllies()[1]->team, 2);
    EXPECT_EQ(battle->getEnemies()[0]->team, 10);
    EXPECT_EQ(battle->getEnemies()[2]->team, 12);
    // Formation "1": from x 1520 leftwards in the middle of the band.
    EXPECT_EQ(battle->getEnemies()[0]->x, 1520);
    EXPECT_EQ(battle->getEnemies()[1]->x, 1456);
    EXPECT_EQ(battle->getEnemies()[0]->groundY, 390 + 80);
    EXPECT_TRUE(kari->isInBattle());
    battle->dispose();
    EXPECT_FALSE(kari->isInBattle());
}

TEST_F(BattleTest, ScriptedFightEndsInVictoryWithTheSameRewardEveryRun) {
    std::string texts[2];
    int gold[2];
    for (int run = 0; run < 2; ++run) {
        // Each run starts from a rebuilt game; otherwise the second would add its gold and
        // experience to the first's and the totals would differ.
        rebuild();
        start(1, 1);
        const int frames = fight(*battle, 600);
        ASSERT_EQ(battle->getState(), Battle2D::Won) << "after " << frames << " frames";
        // The first press opens the rewards and the second leaves the scene, so text and gold are
        // read between the two.
        tap(&Battle2D::Controls::b);
        EXPECT_EQ(battle->getState(), Battle2D::RewardsShown);
        texts[run] = battle->getMessageText();
        gold[run] = kari->getGold();
        tap(&Battle2D::Controls::b);
        EXPECT_EQ(scene.calls.back(), "pop");
        battle->dispose();
    }
    // Two empty texts would also be equal, so this makes sure that there was something to compare.
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(gold[0], gold[1]);
    EXPECT_GT(gold[0], 0);
}

TEST_F(BattleTest, AnEmptyGroupIsWonOnTheFirstFrame) {
    kari->setBattle(1, 1, "1", "", "");
    battle->init();
    // Every enemy gone at once: the next fight frame sees no one standing.
    for (SpineChara* e : battle->getEnemies()) e->state = SpineChara::Dead, e->fade = 0;
    // The victory is noticed by a frame and not at the moment the enemies fall, so one has to run.
    frames(1);
    EXPECT_EQ(battle->getState(), Battle2D::Won);
}

TEST_F(BattleTest, HoldingAgainstTheEndOfTheRangeEscapes) {
    start(1, 1);
    Battle2D::Controls in;
    in.leftHeld = true;
    int f = 0;
    while (battle->getState() == Battle2D::Fighting && f < 400) battle->runFrame(in), battle->draw(), ++f;
    EXPECT_EQ(battle->getState(), Battle2D::Escaped);
    // Reaching Escaped does not yet leave the scene; the press confirms it and pops back.
    tap(&Battle2D::Controls::a);
    EXPECT_TRUE(kari->isEscaped());
    EXPECT_EQ(scene.calls.back(), "pop");
}

TEST_F(BattleTest, ANoEscapeGroupCountsButStays) {
    start(1, 3);
    Battle2D::Controls in;
    in.leftHeld = true;
    frames(400, in);
    // Shows that the count did get as far as an escape needs; without this the test would also
    // pass if the leader had just not walked far enough.
    EXPECT_GE(battle->getEscapeCount(), battle->getEscapeFrames());
    EXPECT_NE(battle->getState(), Battle2D::Escaped);
}

TEST_F(BattleTest, ResetDuringABattleKeepsTheStage) {
    start(1, 1);
    frames(5);
    // Comes after a few frames, so that the battle is reset in the midst of play and has to carry
    // on fighting afterwards.
    battle->reset();
    frames(5);
    EXPECT_TRUE(battle->draw() == false);
    EXPECT_EQ(battle->getState(), Battle2D::Fighting);
}

}  // namespace
