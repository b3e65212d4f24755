// The growth rule of members and enemies against values worked out by hand.
#include <gtest/gtest.h>

#include "KariFixture.h"

using namespace karitest;

TEST(KariLevels, MembersAtLevelsOneFifteenAndThirty) {
    KariWorld world;
    const struct {
        int id;
        int level;
        int hp, mp, attack;
    } cases[] = {
        // アン: class 1 (HP 100 + 12/level, MP 20 + 2, attack 10 + 3), HP modifier +10.
        {1, 1, 123, 22, 13},    // 110 * 112 / 100 = 123.2
        {1, 15, 308, 50, 55},   // 110 * 280 / 100
        {1, 30, 506, 80, 100},  // 110 * 460 / 100
        {1, 5, 176, 30, 25},    // 1.1 * (5 * 12 + 100)
        // ベス: class 2 (HP 80 + 10/level, MP 60 + 8, attack 6 + 2), HP modifier -5.
        {2, 1, 85, 68, 8},      // 95 * 90 / 100 = 85.5
        {2, 15, 218, 180, 36},  // 95 * 230 / 100 = 218.5
        {2, 30, 361, 300, 66},  // 95 * 380 / 100
        {1, 35, 506, 80, 100},  // capped at 30
    };
    for (const auto& c : cases) {
        Mikata* m = world.kari->getMikata(c.id);
        // Starting from 1 shows that setLevel refills HP and MP. The level goes from 30 down to 5
        // within the cases, so each result must come from the class and not build on the previous
        // level.
        m->hp = m->mp = 1;
        m->setLevel(c.level, world.kari->getBaseData());
        // Fractions are dropped, as in 85.5 to 85. The modifier applies to HP alone here: attack
        // at level 15 is 10 + 3 * 15 = 55. Asking for level 35 stores 30, with the values of level
        // 30.
        EXPECT_EQ(m->level, std::min(c.level, 30)) << c.id << "@" << c.level;
        EXPECT_EQ(m->maxHp, c.hp) << c.id << "@" << c.level;
        EXPECT_EQ(m->hp, c.hp);
        EXPECT_EQ(m->displayHp, c.hp);
        EXPECT_EQ(m->maxMp, c.mp) << c.id << "@" << c.level;
        EXPECT_EQ(m->mp, c.mp);
        EXPECT_EQ(m->attack, c.attack) << c.id << "@" << c.level;
    }
}

TEST(KariLevels, DemoLeaderAtLevelsOneFifteenAndThirty) {
    KariWorld world(true);
    Mikata* rinsya = world.kari->getMikata(1);
    // Class 1: HP 120 + 18/level with modifier +10; defence 10 + 3 with modifier 0.
    const int expected[][3] = {{1, 151, 13}, {15, 429, 55}, {30, 726, 100}};
    for (const auto& [level, hp, defence] : expected) {
        // Level 1 already includes one step of growth: (120 + 18) * 110 / 100 = 151.8, kept as
        // 151. At level 15 it is 390 * 110 / 100 = 429.
        rinsya->setLevel(level, world.kari->getBaseData());
        EXPECT_EQ(rinsya->maxHp, hp) << level;
        EXPECT_EQ(rinsya->defence, defence) << level;
    }
}

TEST(KariLevels, EnemiesAtLevelsOneFifteenAndThirty) {
    KariWorld world;
    const struct {
        int id;
        int level;
        int hp, attack;
        const char* name;
    } cases[] = {
        // Class 10: HP 50 + 10/level, attack 6 + 2. スライム HP +20 %, AB HP -50 %.
        {1, 1, 72, 8, "スライム LV:1"},   {1, 15, 240, 36, "スライム LV:15"}, {1, 30, 420, 66, "スライム LV:30"},
        {1, 5, 120, 16, "スライム LV:5"}, {2, 1, 30, 8, "AB LV:1"},           {2, 3, 40, 12, "AB LV:3"},
        {2, 12, 85, 30, "AB LV:12"},      {2, 15, 100, 36, "AB LV:15"},       {2, 30, 175, 66, "AB LV:30"},
    };
    for (const auto& c : cases) {
        // Levels are set on a clone so that the table's record stays as loaded for the next case
        // with the same id.
        std::unique_ptr<Enemy> e = world.kari->getEnemy(c.id)->clone();
        e->setLevel(c.level, world.kari->getBaseData());
        // At level 1 the class gives 50 + 10 = 60 HP: plus 20 % is 72, and minus 50 % is 30. AB at
        // level 12 has 170 / 2 = 85.
        EXPECT_EQ(e->maxHp, c.hp) << c.id << "@" << c.level;
        EXPECT_EQ(e->hp, c.hp);
        EXPECT_EQ(e->maxMp, 0);
        EXPECT_EQ(e->attack, c.attack) << c.id << "@" << c.level;
        // The display name is written by setLevel, so it has to change along with the level.
        EXPECT_EQ(e->displayName, c.name);
    }
}

TEST(KariLevels, CloneCopiesTheRecordButNotTheBattleFields) {
    KariWorld world;
    Enemy original = *world.kari->getEnemy(2);
    // Setting a level first gives the original a display name, so the empty name on the clone
    // shows that it was left out and not merely unset. Slot and number are given non-zero values
    // for the same reason.
    original.setLevel(4, world.kari->getBaseData());
    original.slot = 11;
    original.enemyNo = 2;
    std::unique_ptr<Enemy> copy = original.clone();
    EXPECT_EQ(copy->maxHp, original.maxHp);
    EXPECT_EQ(copy->skills, (std::vector<int>{1, 2}));
    EXPECT_EQ(copy->slot, 0);
    EXPECT_EQ(copy->enemyNo, 0);
    EXPECT_TRUE(copy->displayName.empty());
}

TEST(KariLevels, GrowthBeyondThirtyTwoBitsIsTakenInSixtyFourThenNarrowed) {
    // The arguments are modifier, level, growth per level and base: (100 + 100) * (30 * 1000000 +
    // 0) / 100 = 60000000. The product before the division is 6000000000, while the result fits in
    // 32 bits again.
    EXPECT_EQ(mastertable::levelValue(100, 30, 1000000, 0), 60000000);
    // 200 * 30,000,000 overflows 32 bits; the 64-bit product divides cleanly.
    EXPECT_EQ(mastertable::levelValue(100, 30, 1000000, 0), 200LL * 30 * 1000000 / 100);
    // A negative modifier and a fraction together: (100 - 50) * (3 * 7 + 10) / 100 = 15.5, cut to
    // 15.
    EXPECT_EQ(mastertable::levelValue(-50, 3, 7, 10), 15);
}

TEST(KariLevels, AClassWithoutGrowthRuleEndsTheProgram) {
    KariWorld world;
    Mikata* ann = world.kari->getMikata(1);
    ann->classId = 77;
    // The parentheses are escaped because the message is matched as a regular expression. It names
    // both the missing class and the record that asked for it, and adventurers and enemies are
    // told apart.
    EXPECT_DEATH(ann->setLevel(3, world.kari->getBaseData()), "basedata.csv has no class 77 \\(adventurer 1\\)");
    std::unique_ptr<Enemy> e = world.kari->getEnemy(1)->clone();
    e->classId = 78;
    EXPECT_DEATH(e->setLevel(3, world.kari->getBaseData()), "basedata.csv has no class 78 \\(enemy 1\\)");
}
