// The battle's rules with fixed random numbers: damage, combo into MP,
// rewards with a level up, the AI timer and its refusal of goals beyond the
// grid, the projectiles' paths, effect timing, gauge arcs and depth sorting.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "core/BinaryReader.h"
#include "core/MersenneTwister.h"
#include "kari/battle/AIExec.h"
#include "kari/battle/EffectDraw.h"
#include "kari/battle/SpriteSorter.h"
#include "kari/battle/TamaCircleWall.h"
#include "kari/battle/TamaFall.h"
#include "kari/battle/TamaFireBall.h"
#include "kari/battle/TamaImage.h"
#include "kari/battle/TamaKnife.h"
#include "kari/battle/TamaLazer.h"
#include "kari/battle/TamaMeteoFall.h"
#include "kari/battle/TamaSplineBall.h"
#include "kari/battle/TamaToge.h"

namespace {

using battletest::BattleTest;

// The range of damage a rule gives over many rolls.
std::pair<int, int> damageRange(int percent, int attack, int defence, bool guarding) {
    // The fixed seed makes the 2000 rolls the same in every run, so a range that was met once is
    // met again.
    MersenneTwister random(7);
    // Both start beyond any expected damage, 2 to the power of 30 and -1, so the first roll
    // replaces them.
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < 2000; ++i) {
        const int d = Battle2D::damageFor(percent, attack, defence, guarding, random);
        lo = std::min(lo, d), hi = std::max(hi, d);
    }
    return {lo, hi};
}

// The ends are compared for equality, so the rolls must reach them and not just stay inside: the
// widest spread here has eight values, which 2000 rolls cover with ease. For the guarded hit, 5 /
// 4 and 8 / 4 in whole numbers give 1 and 2.
TEST(DamageRule, TableOfHandComputedRanges) {
    struct Case {
        int percent, attack, defence;
        bool guarding;
        int lo, hi;
    } cases[] = {
        {100, 10, 10, false, 5, 8},   // base 10, spread 0..3, minus 5
        {100, 10, 10, true, 1, 2},    // the same hit, guarded: a quarter
        {100, 10, 40, false, 1, 1},   // defence beyond the hit: at least 1
        {150, 33, 0, false, 49, 56},  // base 49 (49.5 truncated), spread 0..7
        {-50, 10, 0, false, 1, 1},    // a negative base counts as none
    };
    for (const Case& c : cases) {
        const auto [lo, hi] = damageRange(c.percent, c.attack, c.defence, c.guarding);
        EXPECT_EQ(lo, c.lo) << c.percent << " " << c.attack << " " << c.defence;
        EXPECT_EQ(hi, c.hi) << c.percent << " " << c.attack << " " << c.defence;
    }
}

// The first call decides at once. After it four calls leave the state alone and the fifth decides,
// which matches the 5 given to the constructor.
TEST(AIDecision, DecidesOnItsFirstFrameThenEveryInterval) {
    MersenneTwister random(1);
    AIExec ai(&random, 1, 5, 100, 1436);
    ai.state = AIExec::Choose;
    ai.decide(AIExec::Far);
    EXPECT_EQ(ai.state, AIExec::Approach);
    // Put back by hand, so that a state still at Choose after the next four calls shows that no
    // decision was made.
    ai.state = AIExec::Choose;
    for (int i = 0; i < 4; ++i) ai.decide(AIExec::Near);
    EXPECT_EQ(ai.state, AIExec::Choose);
    ai.decide(AIExec::Near);
    EXPECT_EQ(ai.state, AIExec::PlanNow);
    // A walk is never re-decided.
    ai.moveTo(5000, 10);
    // The goal is pulled into the field: x 5000 comes down to the 1436 given to the constructor,
    // and y 10 comes up to 390.
    EXPECT_EQ(ai.goalX, 1436);
    EXPECT_EQ(ai.goalY, 390);
    // Twenty calls are four intervals of five, so the timer had its chances to fire and the walk
    // still stands.
    for (int i = 0; i < 20; ++i) ai.decide(AIExec::Near);
    EXPECT_EQ(ai.state, AIExec::WalkToGoal);
}

// The expected results are the sum of the first two arguments when that is a cell, else -1: 5 - 8
// = -3 lies before the first cell, 965 + 9 = 974 lies after the last, and 100 - 3 = 97 is
// accepted.
TEST(AIDecision, GoalsBeyondTheGridAreRefused) {
    // 970 cells, so 969 is the last valid index and the last case below stands exactly on the
    // edge.
    constexpr int cells = 97 * 10;
    EXPECT_EQ(Battle2D::goalCell(5, -8, cells), -1);
    EXPECT_EQ(Battle2D::goalCell(965, 9, cells), -1);
    EXPECT_EQ(Battle2D::goalCell(100, -3, cells), 97);
    EXPECT_EQ(Battle2D::goalCell(969, 0, cells), 969);
}

TEST(Projectiles, FireBallMovesByIntegerSteps) {
    // From x 0, depth 400 towards x 300, depth 500 at speed 10: the depth's share of a step is 10
    // * 100 / 300 = 3.33, cut to 3, hence 403 after one update.
    auto t = TamaFireBall::make(nullptr, "fire", 4, 10, 9, nullptr, 0, 0, 400, 300, 0, 500);
    EXPECT_FALSE(t->update());
    EXPECT_FLOAT_EQ(t->x, 10);
    EXPECT_FLOAT_EQ(t->depth, 403);
    int frames = 1;
    while (!t->update()) ++frames;
    // The target at x 300 does not stop the ball; it flies on through it and ends once it is past
    // the stage, at 3000 or more.
    EXPECT_GE(t->x, 3000.0f);
    // Aimed at its own start it ends at once rather than standing forever.
    EXPECT_TRUE(TamaFireBall::make(nullptr, "fire", 4, 10, 9, nullptr, 5, 0, 400, 5, 0, 400)->update());
}

// The ball goes from x 100 to x 600 at depth 450 and bends through x 350, depth 300. Start and
// target are both points of the path, so 51 points make 50 steps.
TEST(Projectiles, SplineBallFliesFiftyOnePointsFromStartToTarget) {
    auto t = TamaSplineBall::make(nullptr, "ef_blood", nullptr, 100, 0, 450, 600, 0, 450, 350, 300);
    ASSERT_EQ(t->path.size(), 51u);
    EXPECT_EQ(t->path.front().x, 100);
    EXPECT_EQ(t->path.back().x, 600);
    // Point 25 is the middle of the indices 0 to 50, where the curve should pass the bend's depth
    // of 300; the tolerance allows for points that miss it slightly.
    EXPECT_NEAR(t->path[25].depth, 300, 2);
    // Counts the updates that returned false, one for each of the 51 points; the call after them
    // reports the end.
    int updates = 0;
    while (!t->update()) ++updates;
    EXPECT_EQ(updates, 51);
    // Backwards, and straight down the band, the points still run start to target.
    auto back = TamaSplineBall::buildPath(600, 0, 450, 100, 450, 350, 300);
    EXPECT_EQ(back.front().x, 600);
    // Start and target share x 200, so the path cannot be stepped along x alone; the depth has to
    // carry it from 400 to 520.
    auto vertical = TamaSplineBall::buildPath(200, 0, 400, 200, 520, 250, 460);
    EXPECT_EQ(vertical.front().depth, 400);
    EXPECT_EQ(vertical.back().depth, 520);
    // Start on target: one point, no endless stepping.
    EXPECT_EQ(TamaSplineBall::buildPath(200, 0, 400, 200, 400, 250, 460).size(), 1u);
}

// The expected alphas are tenths of 255 cut to whole numbers: nine tenths, 229.5, give 229 and one
// tenth, 25.5, gives 25.
TEST(Projectiles, LaserAlphaAndLifetime) {
    auto t = TamaLazer::make(nullptr, nullptr, 100, 0, 450);
    std::vector<int> alpha;
    // Frames count from 1 but the vector from 0, so frame f is found at alpha[f - 1].
    for (int f = 1; f <= 50; ++f) {
        const bool done = t->update();
        alpha.push_back(t->alpha);
        // Checks both sides of the lifetime: the laser must not end before frame 50 and must end
        // on it.
        EXPECT_EQ(done, f == 50);
    }
    EXPECT_EQ(alpha[8], 229);   // frame 9
    EXPECT_EQ(alpha[38], 229);  // frame 39
    EXPECT_EQ(alpha[39], 255);  // frame 40
    EXPECT_EQ(alpha[48], 25);   // frame 49
}

// The meteor starts 800 to the right of its point and 800 above it, a negative height being up. A
// hundred updates bring both distances to 0, which is 8 for each update on average.
TEST(Projectiles, MeteorLandsOnItsPointAfterAHundredUpdates) {
    auto t = TamaMeteoFall::make(nullptr, nullptr, 700, 480);
    EXPECT_FLOAT_EQ(t->x, 1500);
    EXPECT_FLOAT_EQ(t->height, -800);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(t->update());
    EXPECT_FLOAT_EQ(t->x, 700);
    EXPECT_FLOAT_EQ(t->height, 0);
    // The landing does not end it. 99 more updates return false and the next one returns true, so
    // it lives for 200 updates in all.
    int blast = 0;
    while (!t->update()) ++blast;
    EXPECT_EQ(blast, 99);
}

TEST(Projectiles, KnifeSpikeImageAndWall) {
    auto knife = TamaKnife::make(nullptr, "knife_r", nullptr, 100, 0, 450, 400);
    // One update moves the knife 16 to the right, from 100 to 116.
    knife->update();
    EXPECT_FLOAT_EQ(knife->x, 116);
    // A knife aimed at its own x has no direction to fly in, and must end on its first update.
    EXPECT_TRUE(TamaKnife::make(nullptr, "knife_r", nullptr, 100, 0, 450, 100)->update());
    auto spike = TamaToge::make(nullptr, nullptr, 100, 0, 450);
    // Starts at 1 because the loop does not count the update that returns true; the spike thus
    // ends on its 60th.
    int spikeFrames = 1;
    while (!spike->update()) ++spikeFrames;
    EXPECT_EQ(spikeFrames, 60);
    EXPECT_FALSE(spike->vanishOnHit);
    // Eight pictures last 32 updates, so each stays for four. With no pictures, as tested below,
    // the image is over on its first update.
    auto image = TamaImage::make(nullptr, "ef_thunder", 8, nullptr, 100, 0, 450);
    int imageFrames = 1;
    while (!image->update()) ++imageFrames;
    EXPECT_EQ(imageFrames, 32);
    EXPECT_TRUE(TamaImage::make(nullptr, "ef_thunder", 0, nullptr, 100, 0, 450)->update());
    auto wall = TamaCircleWall::make(nullptr, nullptr, 500, 0, 450);
    ASSERT_EQ(wall.size(), 12u);
    // Just after being made the first piece has no area to hit with, which kAbsent in x stands
    // for.
    EXPECT_EQ(wall[0]->getArea().x, SpineChara::kAbsent);
}

// Follows one effect from its table row to its end, and checks which rows and numbers are passed
// over.
TEST(Effects, PicturesTimingAndUnknownNumbers) {
    MersenneTwister random(1);
    EffectDraw effects(&random);
    // Row 1 has five pictures shown for three updates each. Row 3 stops after four fields and is
    // dropped, while row 4, with only its last field missing, is kept.
    effects.addRows({{"1", "hit", "0", "spark", "5", "3", "0"},
                     {"2", "still", "0", "glow", "0", "10", "0"},
                     {"3", "short", "0", "x"},
                     {"4", "six", "0", "six", "2", "1"}});
    EXPECT_EQ(effects.getEffects().count(3), 0u);
    EXPECT_EQ(effects.getEffects().count(4), 1u);
    effects.start(10, 20, 1);
    effects.start(10, 20, 99);  // unknown: ignored
    ASSERT_EQ(effects.getRunning().size(), 1u);
    EXPECT_EQ(effects.getRunning()[0].spriteName, "spark00");
    // The name is read before each update, so names[i] is what shows after i updates: 3 / 3 gives
    // picture 01, and 14 / 3, cut to 4, gives picture 04.
    std::vector<std::string> names;
    int updates = 0;
    // The bound of 100 makes an effect that never ends fail the count below instead of hanging the
    // test.
    while (!effects.getRunning().empty() && updates < 100) {
        names.push_back(effects.getRunning()[0].spriteName);
        effects.update();
        ++updates;
    }
    EXPECT_EQ(updates, 15);
    EXPECT_EQ(names[3], "spark01");
    EXPECT_EQ(names[14], "spark04");
}

TEST(Effects, AStillEffectShowsItsBaseNameForItsUpdates) {
    MersenneTwister random(1);
    EffectDraw effects(&random);
    effects.addRows({{"2", "still", "0", "glow", "0", "10", "0"}, {"5", "timeless", "0", "glow", "0", "0", "0"}});
    effects.start(10, 20, 5);  // no time to show it: over at once
    // Started second on purpose: had the timeless effect stayed in the list, its own "glow" would
    // come first and make the names more than ten.
    effects.start(10, 20, 2);
    std::vector<std::string> names;
    while (!effects.getRunning().empty() && names.size() < 100) {
        names.push_back(effects.getRunning()[0].spriteName);
        effects.update();
    }
    // Compares with ten copies of the bare name, so both the number of updates and the missing
    // picture number are checked.
    EXPECT_EQ(names, std::vector<std::string>(10, "glow"));
}

TEST(Gauges, ArcTrianglesAndGuardedMaximum) {
    // Three colours are spread over the twenty entries of the ramp. The alpha does not simply
    // follow them: entry 5 has 0xee although all three were given 0xff, so the last entry is
    // compared without its top byte.
    const auto ramp = Battle2D::makeRamp(0xff15df1d, 0xfffff000, 0xfff70f3a);
    EXPECT_EQ(ramp[0], 0xff15df1du);
    EXPECT_EQ(ramp[19] & 0xFFFFFFu, 0xf70f3au);
    EXPECT_EQ(ramp[5] >> 24, 0xeeu);
    std::vector<gfx::Vertex3D> v;
    // A full gauge is twenty segments of two triangles, 40 in all, and half of it is 20. A maximum
    // of 0 must give an empty arc rather than a division by zero, and 150 of 100 is held at full.
    EXPECT_EQ(Battle2D::buildArc(100, 100, 452, 74, 44, ramp, v), 40);
    EXPECT_EQ(Battle2D::buildArc(50, 100, 452, 74, 44, ramp, v), 20);
    EXPECT_EQ(Battle2D::buildArc(0, 100, 452, 74, 44, ramp, v), 0);
    EXPECT_EQ(Battle2D::buildArc(10, 0, 452, 74, 44, ramp, v), 0);
    EXPECT_EQ(Battle2D::buildArc(150, 100, 452, 74, 44, ramp, v), 40);
}

// A full HP of 107,374,183 or more: twenty segments of it no longer fit in an int.
TEST(Gauges, HugeMaximaGiveTheSameArcsAsSmallOnes) {
    const auto ramp = Battle2D::makeRamp(0xff0000, 0x00ff00, 0x0000ff);
    std::vector<gfx::Vertex3D> v;
    // 20 * 107,374,183 is 2,147,483,660, just above INT_MAX at 2,147,483,647. Half of 107,374,180
    // is ten segments, so 20 triangles. Values below 0 count as empty and values above the maximum
    // as full, even at the limits of int.
    struct Case {
        int value, maximum, triangles;
    } cases[] = {
        {0, 107374183, 0},      {107374183, 107374183, 40}, {53687090, 107374180, 20}, {0, INT_MAX, 0},
        {INT_MAX, INT_MAX, 40}, {INT_MIN, INT_MAX, 0},      {INT_MAX, 100, 40},        {INT_MIN, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Battle2D::buildArc(c.value, c.maximum, 452, 74, 44, ramp, v), c.triangles)
            << c.value << " of " << c.maximum;
}

// The curve runs from the last argument to the third: 1280 at time 0, 640 halfway, 0 at time 30.
// An exponential alone only comes near its ends, so the exact values there matter.
TEST(Easing, ExpoEndsAndMiddle) {
    EXPECT_DOUBLE_EQ(Battle2D::easeInOutExpo(0, 30, 0, 1280), 1280);
    EXPECT_DOUBLE_EQ(Battle2D::easeInOutExpo(30, 30, 0, 1280), 0);
    EXPECT_DOUBLE_EQ(Battle2D::easeInOutExpo(15, 30, 0, 1280), 640);
}

TEST(Sorting, DeeperItemsComeLater) {
    auto near = TamaFireBall::make(nullptr, "fire", 4, 10, 9, nullptr, 0, 0, 500, 100, 0, 500);
    auto far = TamaFireBall::make(nullptr, "fire", 4, 10, 9, nullptr, 0, 0, 400, 100, 0, 400);
    auto middle = TamaFireBall::make(nullptr, "fire", 4, 10, 9, nullptr, 0, 0, 450, 100, 0, 450);
    // The list holds plain pointers, so the three projectiles must outlive it. The starting order
    // is neither sorted nor reversed, so the sort has real work to do.
    std::vector<SpriteSortItem*> items{near.get(), far.get(), middle.get()};
    std::sort(items.begin(), items.end(), SpriteSorter());
    EXPECT_EQ(items[0], far.get());
    EXPECT_EQ(items[1], middle.get());
    EXPECT_EQ(items[2], near.get());
}

TEST_F(BattleTest, ComboTurnsIntoMpForEveryAllyCapped) {
    start(1, 1);
    for (SpineChara* c : battle->getAllies()) battle->memberOf(c)->mp = 0;
    Mikata* second = battle->memberOf(battle->getAllies()[1]);
    // Leaves room for 3 of the 7 points, so the gain has to stop at the maximum.
    second->mp = second->fullMp() - 3;
    battle->setComboCount(7);
    battle->endCombo();
    EXPECT_EQ(battle->memberOf(leader())->mp, 7);  // rate 1.0 without the combo items
    EXPECT_EQ(second->mp, second->fullMp());
    EXPECT_EQ(battle->getComboCount(), 0);
}

TEST_F(BattleTest, HitsOnTheFallenDoNothingAndGuardQuarters) {
    start(1, 1);
    SpineChara* slime = battle->getEnemies()[0];
    Enemy* e = battle->enemyOf(slime);
    // A hit takes at least 1, so with 1 HP left the next one is certain to fell the slime.
    e->hp = 1;
    EXPECT_TRUE(battle->calcDamage(leader(), 100, false, slime));
    EXPECT_EQ(slime->state, SpineChara::Dead);
    // Taken after the first hit: the refused second one must not add a popup either.
    const std::size_t popups = battle->getPopups().size();
    EXPECT_FALSE(battle->calcDamage(leader(), 100, false, slime));
    EXPECT_EQ(battle->getPopups().size(), popups);
    // A member brought to exactly 0 HP faints.
    Mikata* m = battle->memberOf(leader());
    m->hp = 1;
    EXPECT_TRUE(battle->calcDamage(battle->getEnemies()[1], 100, false, leader()));
    EXPECT_EQ(m->hp, 0);
    EXPECT_EQ(leader()->state, SpineChara::Fainted);
}

TEST_F(BattleTest, RewardsGiveExperienceGoldAndOneLevelAtMost) {
    start(1, 1);
    // Dungeon 1: EXP base 10, gold base 8; slimes 0 % and 0 %.
    Mikata* m = battle->memberOf(leader());
    // The step from level 5 to 6 takes 10 * 5 * 5 * 5 = 1250, so the leader starts at 1245.
    m->experience = 10 * 5 * 5 * 5 - 5;  // 5 short of level 6
    Mikata* capped = battle->memberOf(battle->getAllies()[1]);
    capped->setLevel(Mikata::kMaxLevel, kari->getBaseData());
    const int experienceAtCap = capped->experience;
    const int gold = kari->getGold();
    // The enemies are felled by hand and their fading is finished, so the rewards can be given
    // without playing the fight.
    for (SpineChara* s : battle->getEnemies()) s->state = SpineChara::Dead, s->fade = 0;
    battle->giveRewards();
    // Two slimes at 8 gold each, with 0 % added.
    EXPECT_EQ(kari->getGold(), gold + 16);
    EXPECT_EQ(m->level, 6);
    // Of the 20 points won, 5 complete the level and the other 15 count towards the next.
    EXPECT_EQ(m->experience, 15);
    EXPECT_EQ(capped->experience, experienceAtCap);
    EXPECT_EQ(kari->getKillCount(1, 1), 2);
    const std::string& text = battle->getMessageText();
    EXPECT_NE(text.find("ＥＸＰを獲得した"), std::string::npos);
    EXPECT_NE(text.find("がレベルアップ！"), std::string::npos);
}

TEST_F(BattleTest, AQuestMultipliesExperience) {
    kari->setAcceptedQuest(1);
    start(1, 1);
    const Quest* q = kari->getQuest(1);
    ASSERT_NE(q, nullptr);
    Mikata* m = battle->memberOf(leader());
    // The difference below holds only while the leader gains no level, since a level up takes its
    // cost off the experience.
    const int before = m->experience;
    battle->giveRewards();
    const int exp = 20;
    // Repeats the rule's mix of float and double so that both round alike. With a factor of 1 the
    // bonus would be 20 * 0.4 = 8, for 28 in all.
    EXPECT_EQ(m->experience - before, int(double(float(q->battleFactor * exp) * 0.4f) + exp));
}

TEST_F(BattleTest, SealedSkillsAndMpCosts) {
    start(1, 1);
    Mikata* m = battle->memberOf(leader());
    m->mp = 3;
    EXPECT_FALSE(battle->useSkill(leader(), 1));  // costs 4
    // A refusal for lack of MP takes nothing, unlike the sealed cast below, which still pays its
    // 6.
    EXPECT_EQ(m->mp, 3);
    m->mp = 20;
    leader()->status = Battle2D::Seal;
    EXPECT_FALSE(battle->useSkill(leader(), 11));  // a cast is sealed, its MP paid all the same
    EXPECT_EQ(m->mp, 14);
    leader()->status = 0;
    EXPECT_TRUE(battle->useSkill(leader(), 1));  // a technique: its action
    ASSERT_NE(leader()->action, nullptr);
    // The action has its own number, 20, which is not the skill's number 1.
    EXPECT_EQ(leader()->action->number, 20);
}

TEST_F(BattleTest, EnemiesArrangedFromBothSidesByCodeNine) {
    start(1, 2, "9");
    const auto& e = battle->getEnemies();
    ASSERT_EQ(e.size(), 3u);
    // The enemies take turns from the two ends: the first at 0, the second at 1536, the third one
    // step of 16 in from the first. 1536 is 96 * 16 and 144 is 9 * 16, which fits a grid of 97
    // columns and 10 rows.
    EXPECT_EQ(e[0]->x, 0);
    EXPECT_EQ(e[1]->x, 1536);
    EXPECT_EQ(e[2]->x, 16);
    EXPECT_EQ(e[2]->groundY, 390 + 144);
    EXPECT_EQ(battle->getCameraX(), 192);
}

TEST_F(BattleTest, PartyStateRoundTripsAfterABattle) {
    start(1, 1);
    for (SpineChara* s : battle->getEnemies()) s->state = SpineChara::Dead, s->fade = 0;
    battle->giveRewards();
    battle->dispose();
    std::vector<char> block;
    ASSERT_EQ(kari->saveData(block, nullptr), 0);
    // A copy, not a pointer, so the comparison uses the values as they were when saved.
    const Mikata before = *kari->getMikata(1);
    const int gold = kari->getGold();
    // A fresh object that shares just the flags with the first, so gold, levels and kills can only
    // come from the block.
    Kari loaded(nullptr, flags);
    BinaryReader reader(block.data(), int(block.size()));
    ASSERT_EQ(loaded.loadData(reader, 27, nullptr), 0);
    EXPECT_EQ(loaded.getGold(), gold);
    EXPECT_EQ(loaded.getMikata(1)->experience, before.experience);
    EXPECT_EQ(loaded.getMikata(1)->level, before.level);
    EXPECT_EQ(loaded.getKillCount(1, 1), 2);
}

// A save made after a look was changed brings that character back in its saved
// look; the others are kept as they were (whoever holds them keeps them).
TEST_F(BattleTest, LoadingRemakesOnlyTheCharactersWhoseLookChanged) {
    // The demo draws nobody in another look: here the second adventurer has one.
    const std::filesystem::path ini = env.root() / "data" / "spine.ini";
    std::string text = battletest::readAll(ini);
    const auto section = text.find("[kaede]");
    ASSERT_NE(section, std::string::npos);
    // Goes in right after the section's header line, so that the key belongs to [kaede] and not to
    // a section further down.
    text.insert(text.find('\n', section) + 1, "_defskel1=spine/kaede\r\n");
    std::ofstream(ini, std::ios::binary) << text;
    // The settings read earlier are dropped, or the edited file would go unnoticed.
    SpineChara::forgetSettings();
    kari->getMikata(2)->alternateLook = 1;
    std::vector<char> block;
    ASSERT_EQ(kari->saveData(block, nullptr), 0);
    // The block now holds look 1 while the live party is back in look 0, so the second member
    // alone differs on loading.
    kari->getMikata(2)->alternateLook = 0;
    kari->createSpineChara(-1);
    // Marked, so that a character made anew (which starts at x 0) shows.
    for (int id : {1, 2}) kari->getSpineChara(id)->x = 1000 + id;
    BinaryReader reader(block.data(), int(block.size()));
    ASSERT_EQ(kari->loadData(reader, 27, nullptr), 0);
    EXPECT_EQ(kari->getMikata(2)->alternateLook, 1);
    EXPECT_EQ(kari->getSpineChara(1)->x, 1001) << "made again though its look is the same";
    ASSERT_NE(kari->getSpineChara(2), nullptr);
    EXPECT_NE(kari->getSpineChara(2)->x, 1002) << "not made again for the loaded look";
    // Loaded again with nothing changed: nothing is made again.
    kari->getSpineChara(2)->x = 1002;
    // The first reader has already been read through, so the same block needs a new one.
    BinaryReader again(block.data(), int(block.size()));
    ASSERT_EQ(kari->loadData(again, 27, nullptr), 0);
    EXPECT_EQ(kari->getSpineChara(2)->x, 1002);
}

}  // namespace
