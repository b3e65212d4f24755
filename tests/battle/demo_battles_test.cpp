// The demo's own battle data, played frame by frame: every party member has a
// special move that shows its cut-in, the forest's lord throws a projectile
// from afar, and its fight is one the party can lose when the leader stands by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "battle/BattleFixture.h"
#include "kari/Skill.h"

namespace {

using battletest::BattleTest;

constexpr int kForest = 1, kSlimes = 1, kLordsGroup = 3;
constexpr int kUltimate = 2;

TEST_F(BattleTest, EveryDemoMemberHasASpecialMoveWithACutIn) {
    start(kForest, kSlimes);
    ASSERT_EQ(battle->getAllies().size(), 3u);
    for (SpineChara* performer : battle->getAllies()) {
        Mikata* member = battle->memberOf(performer);
        ASSERT_NE(member, nullptr);
        const Skill* move = nullptr;
        for (int id : member->skillSlots) {
            const Skill* s = id > 0 ? kari->getSkill(id) : nullptr;
            if (s && s->category == kUltimate) move = s;
        }
        ASSERT_NE(move, nullptr) << member->charaName << " has no special move in a skill slot";
        member->mp = member->fullMp();
        ASSERT_TRUE(battle->useSkill(performer, move->id)) << member->charaName;
        EXPECT_EQ(battle->getCutInChara(), performer) << member->charaName << "'s move shows no cut-in";
        int f = 0;
        while (battle->getCutInChara() != nullptr && f < 3000) battle->runFrame({}), ++f;
        EXPECT_EQ(battle->getCutInChara(), nullptr) << member->charaName << "'s move never ends";
        // The cut-in's picture comes in from the move's frame 31 on: a move of fewer than 80
        // frames ends before it is seen.
        EXPECT_GE(f, 80) << member->charaName << "'s move ends before its cut-in is seen";
    }
}

TEST_F(BattleTest, TheForestLordThrowsAProjectileFromAfar) {
    start(kForest, kLordsGroup);
    ASSERT_FALSE(battle->getEnemies().empty());
    SpineChara* lord = battle->getEnemies().front();
    const Enemy* enemy = battle->enemyOf(lord);
    ASSERT_NE(enemy, nullptr);
    const Skill* ranged = nullptr;
    for (int id : enemy->skills) {
        const Skill* s = kari->getSkill(id);
        if (s && s->kind == 1 && s->farRange > 0) ranged = s;
    }
    ASSERT_NE(ranged, nullptr) << "the lord has no ranged skill";
    battle->getTamas().clear();
    ASSERT_TRUE(battle->useSkill(lord, ranged->id));
    bool thrown = false;
    for (int f = 0; f < 600 && !thrown; ++f) {
        battle->runFrame({});
        for (const auto& tama : battle->getTamas()) thrown = thrown || !tama->fromAlly;
    }
    EXPECT_TRUE(thrown) << "no projectile left the lord";
}

// The leader stands by while the allies fight the lord on their own: the lord is not kept
// reeling for good; it fells members of the party and outlasts the allies' attacks.
TEST_F(BattleTest, TheForestLordFellsMembersOfAPartyThatStandsBy) {
    start(kForest, kLordsGroup);
    SpineChara* lord = battle->getEnemies().front();
    bool hurt = false, felled = false;
    for (int f = 0; f < 60 * 60 * 5 && battle->getState() == Battle2D::Fighting && !felled; ++f) {
        battle->runFrame({});
        battle->draw();
        for (SpineChara* a : battle->getAllies()) {
            const Mikata* m = battle->memberOf(a);
            hurt = hurt || m->hp < m->fullHp();
            felled = felled || m->hp == 0;
        }
    }
    EXPECT_TRUE(hurt) << "the lord never hurt anyone";
    EXPECT_TRUE(felled) << "no member fell in five minutes";
    EXPECT_GT(battle->enemyOf(lord)->hp, 0) << "the allies alone beat the lord";
    EXPECT_NE(battle->getState(), Battle2D::Won);
}

// The whole party at the lord, the leader swinging at it all the time, which keeps the lord
// reeling: its hounds still take a fifth of the party's health in two and a half minutes.
TEST_F(BattleTest, TheForestLordStrikesBackAtAPartyThatFightsIt) {
    start(kForest, kLordsGroup);
    SpineChara* lord = battle->getEnemies().front();
    int full = 0;
    for (SpineChara* a : battle->getAllies()) full += battle->memberOf(a)->fullHp();
    int lowest = full;
    for (int f = 0; f < 60 * 150 && battle->getState() == Battle2D::Fighting; ++f) {
        Battle2D::Controls in;
        SpineChara* me = leader();
        const int dx = lord->x - me->x;
        if (std::abs(dx) > 90) (dx > 0 ? in.rightHeld : in.leftHeld) = true;
        if (lord->groundY < me->groundY - 10) in.upHeld = true;
        if (lord->groundY > me->groundY + 10) in.downHeld = true;
        if (std::abs(dx) <= 140 && f % 8 == 0) in.b = 2;
        if (std::abs(dx) <= 140 && f % 8 == 1) in.b = 1;
        battle->runFrame(in);
        battle->draw();
        int total = 0;
        for (SpineChara* a : battle->getAllies()) total += battle->memberOf(a)->hp;
        lowest = std::min(lowest, total);
    }
    EXPECT_LT(lowest, full - full / 5) << "the party kept " << lowest << " of " << full << " HP; state "
                                       << battle->getState();
}

}  // namespace
