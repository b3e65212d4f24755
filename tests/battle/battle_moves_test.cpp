// The battle's moves beyond plain blows: the projectiles the characters'
// actions ask for, the paths of the remaining projectile kinds, depth sorting
// of characters among projectiles, the shared effect animations, ailments and
// their cure, escape timing with the running items, the quest's enemy levels,
// re-hit delays, guarding and special moves putting everyone back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "kari/battle/EffectDraw.h"
#include "kari/battle/TamaCircle.h"
#include "kari/battle/TamaFall.h"
#include "kari/battle/TamaFireBall.h"
#include "kari/battle/TamaFlame.h"
#include "kari/battle/TamaImage.h"
#include "kari/battle/TamaSpine.h"

namespace {

using battletest::BattleTest;

// Enemies that stay where they stand and cast nothing, so a test sees only what it does.
void calm(Battle2D& battle) {
    for (SpineChara* e : battle.getEnemies()) {
        e->moveSpeed = e->depthSpeed = 0;
        battle.enemyOf(e)->skills.clear();
    }
}

// ---- projectile paths at hand-computed points

TEST(Projectiles, SpiralCircleFlameFallAndRisingBeam) {
    // Spiral from angle 0 at 0.05 a frame: the 11th update uses angle 0.55 and frame 10.
    auto spine = TamaSpine::make(nullptr, nullptr, 500, 0, 450, 0.0f, 0.05f);
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(spine->update());
    EXPECT_NEAR(spine->x, 500 + std::cos(0.55) * 20, 1e-3);
    EXPECT_NEAR(spine->depth, 450 + std::sin(0.55) * 10, 1e-3);
    int spineUpdates = 11;
    while (!spine->update()) ++spineUpdates;
    EXPECT_EQ(spineUpdates + 1, 500);

    // Ring of eight, radius 5 a frame: after 4 updates radius 20; alpha fades from frame 30.
    auto ring = TamaCircle::make(nullptr, nullptr, "ef_wind", 8, 5, 300, 0, 450);
    ASSERT_EQ(ring.size(), 8u);
    for (int i = 0; i < 4; ++i)
        for (auto& t : ring) t->update();
    EXPECT_NEAR(ring[0]->x, 320, 1e-3);
    EXPECT_NEAR(ring[0]->depth, 450, 1e-3);
    EXPECT_NEAR(ring[2]->x, 300, 1e-3);
    EXPECT_NEAR(ring[2]->depth, 470, 1e-3);
    auto* first = static_cast<TamaCircle*>(ring[0].get());
    for (int i = 4; i < 35; ++i) EXPECT_FALSE(first->update());
    EXPECT_EQ(first->alpha, 127);  // (40 - 35) x 255 / 10
    int ringUpdates = 35;
    while (!first->update()) ++ringUpdates;
    EXPECT_EQ(ringUpdates + 1, 40);

    // Flame: a picture every 5 frames, held at the sixth, over in 50.
    auto flame = TamaFlame::make(nullptr, nullptr, 100, 0, 450);
    for (int i = 0; i < 12; ++i) flame->update();
    EXPECT_EQ(flame->image, 2);
    for (int i = 12; i < 49; ++i) EXPECT_FALSE(flame->update());
    EXPECT_EQ(flame->image, 5);
    EXPECT_TRUE(flame->update());

    // Fall from -400 at 10 a frame: lands on the 40th update, bursts for 60.
    auto fall = TamaFall::make(nullptr, "tane", nullptr, 200, 480, -400);
    for (int i = 0; i < 39; ++i) EXPECT_FALSE(fall->update());
    EXPECT_FLOAT_EQ(fall->height, -10);
    EXPECT_EQ(fall->spriteName, "tane");
    EXPECT_FALSE(fall->update());
    EXPECT_FLOAT_EQ(fall->height, 0);
    EXPECT_EQ(fall->spriteName, "bomb0");
    int fallUpdates = 40;
    while (!fall->update()) ++fallUpdates;
    EXPECT_EQ(fallUpdates + 1, 99);

    // A beam shot straight up keeps x and depth: it still ends once far above the screen.
    auto beam = TamaFireBall::make(nullptr, "s_beam", 1, 12, 9, nullptr, 400, -256, 450, 400, -800, 450);
    EXPECT_FALSE(beam->update());
    EXPECT_FLOAT_EQ(beam->height, -268);
    int beamUpdates = 1;
    while (!beam->update() && beamUpdates < 1000) ++beamUpdates;
    EXPECT_LT(beamUpdates, 1000);
    EXPECT_FLOAT_EQ(beam->x, 400);
}

// ---- what the characters' actions fire

TEST_F(BattleTest, SpawnRequestsFireTheirProjectiles) {
    start(1, 2);
    ASSERT_EQ(battle->getEnemies().size(), 3u);
    SpineChara* c = leader();
    struct Case {
        int kind;
        bool left;
        std::size_t count;
        const char* sprite;
        bool vanish, single;
    } cases[] = {
        {1, false, 8, "ef_hadou0", false, true},  {2, false, 1, "eball1", true, true},
        {3, true, 1, "eball1", true, true},       {4, false, 1, "beam1", true, true},
        {5, false, 4, "s_beam1", true, true},     {6, true, 1, "m_beam1", false, true},
        {7, false, 3, "s_beam1", true, true},     {8, false, 1, "ef_guren_r0", false, true},
        {8, true, 1, "ef_guren_l0", false, true}, {9, false, 7, "ef_blood0", true, true},
    };
    for (const Case& k : cases) {
        battle->getTamas().clear();
        c->setFacing(k.left);
        c->shotRequests.push_back({0, 0, 0, k.kind});
        battle->serveSpawnRequests(c);
        const auto& tamas = battle->getTamas();
        ASSERT_EQ(tamas.size(), k.count) << "kind " << k.kind;
        EXPECT_EQ(tamas[0]->spriteName, k.sprite) << "kind " << k.kind;
        EXPECT_EQ(tamas[0]->vanishOnHit, k.vanish) << "kind " << k.kind;
        EXPECT_EQ(tamas[0]->singleHit, k.single) << "kind " << k.kind;
        EXPECT_TRUE(tamas[0]->fromAlly);
        EXPECT_EQ(tamas[0]->power, 100);  // no skill: full power, physical
        EXPECT_FALSE(tamas[0]->magical);
        EXPECT_TRUE(c->shotRequests.empty());
    }
}

TEST_F(BattleTest, SpecialMoveSpawnsStartWhereTheyAim) {
    start(1, 2);
    SpineChara* c = leader();
    const int ax = c->x - 16 * c->widthTiles;
    // Kind 5, facing right: a beam up from 128 pixels ahead, and a fall over every enemy from -1000.
    c->setFacing(false);
    c->shotRequests.push_back({0, 0, 0, 5});
    battle->serveSpawnRequests(c);
    auto& tamas = battle->getTamas();
    ASSERT_EQ(tamas.size(), 4u);
    EXPECT_EQ(tamas[0]->startX, ax + 128);
    EXPECT_EQ(tamas[0]->startHeight, c->height - 256);
    EXPECT_EQ(tamas[0]->targetHeight, c->height - 800);
    for (std::size_t i = 0; i < 3; ++i) {
        const SpineChara* e = battle->getEnemies()[i];
        EXPECT_EQ(tamas[i + 1]->startX, e->x - 16 * e->widthTiles);
        EXPECT_FLOAT_EQ(tamas[i + 1]->depth, float(e->groundY));
        EXPECT_FLOAT_EQ(tamas[i + 1]->height, -1000);
    }
    // Kind 7, facing left: three beams 2000 pixels to the left at three heights.
    tamas.clear();
    c->setFacing(true);
    c->shotRequests.push_back({0, 0, 0, 7});
    battle->serveSpawnRequests(c);
    ASSERT_EQ(tamas.size(), 3u);
    const int rises[] = {1744, -256, -2256};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tamas[i]->targetX, ax - 2000);
        EXPECT_EQ(tamas[i]->targetHeight, c->height + rises[i]);
    }
    // Kind 9 with nobody standing: the request waits for a later frame.
    tamas.clear();
    for (SpineChara* e : battle->getEnemies()) e->state = SpineChara::Dead;
    c->shotRequests.push_back({0, 0, 0, 9});
    battle->serveSpawnRequests(c);
    EXPECT_TRUE(tamas.empty());
    EXPECT_EQ(c->shotRequests.size(), 1u);
}

// ---- depth sorting

TEST_F(BattleTest, CharactersAndProjectilesSortTogetherByDepth) {
    start(1, 2);
    const auto& allies = battle->getAllies();
    const auto& enemies = battle->getEnemies();
    EXPECT_EQ(leader()->getKind(), SpriteSortItem::Character);
    const int depths[] = {520, 400, 470};
    for (std::size_t i = 0; i < 3; ++i) allies[i]->groundY = depths[i], enemies[i]->groundY = depths[i] + 5;
    auto& tamas = battle->getTamas();
    for (int d : {395, 460, 530})
        tamas.push_back(TamaFireBall::make(nullptr, "eball", 4, 12, 9, leader(), 0, 0, d, 100, 0, d));
    const std::vector<SpriteSortItem*> items = battle->sortedItems();
    ASSERT_EQ(items.size(), 9u);
    std::vector<int> keys;
    for (const SpriteSortItem* item : items) keys.push_back(item->getSortKey());
    EXPECT_EQ(keys, (std::vector<int>{395, 400, 405, 460, 470, 475, 520, 525, 530}));
    EXPECT_EQ(items[0]->getKind(), SpriteSortItem::Projectile);
    EXPECT_EQ(items[1], allies[1]);
    EXPECT_EQ(items[2], enemies[1]);
    EXPECT_EQ(items[6], leader());
    EXPECT_EQ(items[8]->getKind(), SpriteSortItem::Projectile);
}

// ---- the party state's effect animations

TEST_F(BattleTest, CharacterEffectsPlayOnThePartyStateAndEndWithTheBattle) {
    EffectDraw* shared = kari->getEffectDraw();
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->getEffects().count(1), 1u);  // the table is read when the party state is made
    start(1, 1);
    calm(*battle);
    battle->startEffect(1, 300, 450);
    ASSERT_EQ(shared->getRunning().size(), 1u);
    EXPECT_EQ(shared->getRunning()[0].spriteName, "ef_hit00");
    EXPECT_TRUE(battle->getEffects()->getRunning().empty());
    frames(2);  // two pictures' worth of updates
    ASSERT_FALSE(shared->getRunning().empty());
    EXPECT_EQ(shared->getRunning()[0].spriteName, "ef_hit01");
    battle->startEffect(9, 300, 450);
    battle->dispose();
    EXPECT_TRUE(shared->getRunning().empty());
}

// ---- the party display's gauges

TEST_F(BattleTest, GaugesGrowFromEmptyInAHundredFramesAndGoWithTheBattle) {
    start(1, 1);
    calm(*battle);
    Mikata* m = battle->memberOf(leader());
    m->hp = m->fullHp(), m->mp = m->fullMp();  // a full gauge steps by its maximum: 100 frames
    EXPECT_EQ(m->displayHp, 0);
    EXPECT_EQ(m->battleView.hpArc.size(), 42u);
    EXPECT_EQ(m->battleView.face, "bface_" + m->charaName + "2");  // member 1 before flag 1100
    frames(99);
    EXPECT_LT(m->displayHp, m->hp * 100);
    frames(1);
    EXPECT_EQ(m->displayHp, m->hp * 100);
    EXPECT_EQ(m->displayMp, m->mp * 100);
    EXPECT_EQ(m->battleView.hpTriangles, 40);
    battle->dispose();
    EXPECT_TRUE(m->battleView.hpArc.empty());
}

// ---- enemy levels

TEST_F(BattleTest, TheAcceptedQuestRaisesEnemyLevels) {
    const int master = kari->getEnemy(1)->level;
    const int difficulty = kari->getDifficulty();
    struct Case {
        int quest, level;
    } cases[] = {{0, master + 2 * difficulty}, {1, master + 2 * difficulty}, {2, master + 1 + 2 * difficulty}};
    for (const Case& k : cases) {
        rebuild();
        kari->setAcceptedQuest(k.quest);
        start(1, 1);
        EXPECT_EQ(battle->enemyOf(battle->getEnemies()[0])->level, k.level) << "quest " << k.quest;
        battle->dispose();
    }
}

// ---- escape timing and the running items

TEST_F(BattleTest, EscapeTimingAndComboLimitsFollowTheItems) {
    struct Case {
        int item;
        int escapeFrames, special, ultimate;
    } cases[] = {{0, 200, 12, 25}, {30, 120, 12, 25}, {31, 200, 10, 25}, {32, 200, 12, 20}};
    for (const Case& k : cases) {
        rebuild();
        if (k.item != 0) kari->addItem(k.item, 1);
        start(1, 1);
        calm(*battle);
        EXPECT_EQ(battle->getEscapeFrames(), k.escapeFrames) << "item " << k.item;
        EXPECT_EQ(battle->getSpecialCombo(), k.special) << "item " << k.item;
        EXPECT_EQ(battle->getUltimateCombo(), k.ultimate) << "item " << k.item;
        Battle2D::Controls in;
        in.leftHeld = true;
        int lastCount = 0;
        for (int f = 0; f < 400 && battle->getState() == Battle2D::Fighting; ++f) {
            lastCount = battle->getEscapeCount();
            frames(1, in);
        }
        // The press that brings the count to the item's number escapes, not one before.
        EXPECT_EQ(battle->getState(), Battle2D::Escaped) << "item " << k.item;
        EXPECT_EQ(lastCount, k.escapeFrames - 1) << "item " << k.item;
        EXPECT_EQ(battle->getEscapeCount(), k.escapeFrames) << "item " << k.item;
        battle->dispose();
    }
}

// ---- ailments and their cure

TEST_F(BattleTest, PoisonTicksNeverKnockOutAndTheCureClearsIt) {
    start(1, 1);
    calm(*battle);
    SpineChara* second = battle->getAllies()[1];
    Mikata* lead = battle->memberOf(leader());
    Mikata* other = battle->memberOf(second);
    SpineChara* slime = battle->getEnemies()[0];
    Enemy* e = battle->enemyOf(slime);
    // No healer's spell mends what the poison takes.
    for (SpineChara* ally : battle->getAllies()) battle->memberOf(ally)->skillSlots.fill(0);
    leader()->status = Battle2D::Poison;
    second->status = Battle2D::Poison;
    slime->status = Battle2D::Poison;
    lead->hp = 1;  // poison never takes the last point
    const int otherHp = other->hp, enemyHp = e->hp;
    frames(1);  // frame 0: the enemies' tick
    EXPECT_EQ(e->hp, enemyHp - std::max(1, e->maxHp / 50));
    frames(100);  // frame 100: the party's tick
    EXPECT_EQ(lead->hp, 1);
    EXPECT_EQ(other->hp, otherHp - std::max(1, other->fullHp() / 50));
    // A cure of one clears the first ailing member of the caster's side; a cure of all clears everyone.
    second->skillKind = 60;
    second->skillId = 22;
    battle->runSkill(second, battle->getEnemies());
    EXPECT_EQ(leader()->status, 0);
    EXPECT_EQ(second->status, Battle2D::Poison);
    EXPECT_EQ(second->skillKind, 0);
    second->skillKind = 61;
    battle->runSkill(second, battle->getEnemies());
    EXPECT_EQ(second->status, 0);
    EXPECT_EQ(slime->status, Battle2D::Poison);  // the other side keeps its own
}

TEST_F(BattleTest, ParalysisHalvesTheLeadersStepAndSealStopsCasts) {
    start(1, 1);
    calm(*battle);
    Battle2D::Controls in;
    in.rightHeld = true;
    const int x0 = leader()->x;
    frames(1, in);
    const int full = leader()->x - x0;
    ASSERT_GT(full, 0);
    leader()->status = Battle2D::Paralysis;
    const int x1 = leader()->x;
    frames(1, in);
    EXPECT_EQ(leader()->x - x1, leader()->moveSpeed / 2);
    // Sealed: a cast is refused, a technique is not.
    leader()->status = Battle2D::Seal;
    battle->memberOf(leader())->mp = 50;
    EXPECT_FALSE(battle->useSkill(leader(), 22));
    EXPECT_TRUE(battle->useSkill(leader(), 1));
}

// ---- melee: re-hit delays and guarding

// Puts the enemy right in front of the attacker's swing and runs until the swing reaches it.
bool swingAt(Battle2D& battle, SpineChara* attacker, SpineChara* target, int frames) {
    for (int f = 0; f < frames; ++f) {
        const int hp = battle.enemyOf(target)->hp;
        battle.checkMelee(attacker, {target});
        if (battle.enemyOf(target)->hp != hp) return true;
        attacker->update(0, 0);
        battle.draw();
    }
    return false;
}

TEST_F(BattleTest, AHitWaitsOutItsReHitDelayAndGuardQuartersFromEitherSide) {
    start(1, 1);
    calm(*battle);
    SpineChara* slime = battle->getEnemies()[0];
    Mikata* m = battle->memberOf(leader());
    // The slime's blow: from the front of a guarding leader, then from behind.
    for (bool behind : {false, true}) {
        leader()->setFacing(behind);  // facing right looks at a slime on the right
        leader()->guard(true);
        ASSERT_EQ(leader()->state, SpineChara::Guard);
        const int before = m->hp;
        EXPECT_FALSE(battle->calcDamage(slime, 100, false, leader()));
        const int guarded = before - m->hp;
        m->hp = before;
        leader()->guard(false);
        int open = 0;
        for (int i = 0; i < 20; ++i) {
            battle->calcDamage(slime, 100, false, leader());
            open = std::max(open, before - m->hp);
            m->hp = before;
        }
        EXPECT_GE(guarded, 1) << behind;
        EXPECT_LE(guarded, std::max(1, open / 4)) << behind;
    }
    // The leader's swing: the slime is hit once, then waits out the action's re-hit delay.
    slime->groundY = leader()->groundY;
    slime->setPosition(float(leader()->x + 60), 0);
    leader()->setFacing(false);
    leader()->setAction(kari->getAction(leader()->sectionName, 1), -1);
    battle->draw();
    ASSERT_TRUE(swingAt(*battle, leader(), slime, 60));
    const int delay = leader()->action->reHitDelay;
    EXPECT_EQ(battle->hitCooldownOf(slime->team), delay);
    const int hp = battle->enemyOf(slime)->hp;
    slime->hitThisFrame = false;
    battle->checkMelee(leader(), {slime});
    EXPECT_EQ(battle->enemyOf(slime)->hp, hp);  // still cooling down: no second hit
}

// ---- special moves

TEST_F(BattleTest, ASpecialMovePutsEveryoneBackWhereTheyStood) {
    start(1, 2);
    calm(*battle);
    SpineChara* performer = battle->getAllies()[1];  // member 2 lines the enemies up
    struct Place {
        int x, groundY, height;
        bool left;
    };
    std::vector<Place> before;
    for (SpineChara* e : battle->getEnemies()) before.push_back({e->x, e->groundY, e->height, e->isFacingLeft()});
    const int camera = battle->getCameraX();
    const Skill* move = kari->getSkill(2);
    ASSERT_NE(move, nullptr);
    performer->setAction(kari->getAction(performer->sectionName, move->actionNo), move->id);
    const Place self{performer->x, performer->groundY, performer->height, performer->isFacingLeft()};
    battle->startCutIn(performer, move);
    // Lined up at 300, 600 and 900 for the show.
    EXPECT_EQ(battle->getEnemies()[1]->x, 600);
    EXPECT_EQ(performer->x, 100);
    int f = 0;
    while (battle->getCutInChara() != nullptr && f < 3000) battle->runFrame({}), ++f;
    ASSERT_EQ(battle->getCutInChara(), nullptr);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const SpineChara* e = battle->getEnemies()[i];
        EXPECT_EQ(e->x, before[i].x) << i;
        EXPECT_EQ(e->groundY, before[i].groundY) << i;
        EXPECT_EQ(e->height, before[i].height) << i;
    }
    EXPECT_EQ(performer->x, self.x);
    EXPECT_EQ(performer->groundY, self.groundY);
    EXPECT_EQ(performer->isFacingLeft(), self.left);
    EXPECT_EQ(battle->getCameraX(), camera);
    EXPECT_EQ(battle->getComboCount(), 0);
}

// Member 2's run: an enemy it has passed is thrown twice a frame (the second throw
// because it is still reeling from the first) and carried one frame on; one it
// has not reached yet stays where it was lined up, even while in hit stun.
TEST_F(BattleTest, TheRunThrowsPassedEnemiesTwiceAndLeavesTheOthersStanding) {
    start(1, 2);
    calm(*battle);
    SpineChara* performer = battle->getAllies()[1];
    const Skill* move = kari->getSkill(2);
    ASSERT_NE(move, nullptr);
    performer->setAction(kari->getAction(performer->sectionName, move->actionNo), move->id);
    battle->startCutIn(performer, move);
    const std::vector<SpineChara*> line = battle->getEnemies();
    ASSERT_EQ(line.size(), 3u);
    line[2]->damage({{'b', 10}});  // still stunned from before, not yet passed
    performer->setPosition(350, 0);
    battle->updateCutIn();
    EXPECT_EQ(line[0]->x, 300 + 50 + 50) << "thrown back twice";
    EXPECT_LT(line[0]->height, 0) << "thrown up";
    EXPECT_EQ(line[0]->state, SpineChara::Damage);
    EXPECT_EQ(line[0]->damageDuration, 50);
    EXPECT_EQ(line[0]->damageCounter, 1) << "run once after the second throw";
    EXPECT_EQ(line[1]->x, 600);
    EXPECT_EQ(line[1]->height, 0);
    EXPECT_EQ(line[2]->x, 900);
    EXPECT_EQ(line[2]->height, 0);
    EXPECT_EQ(line[2]->damageDuration, 10);
}

}  // namespace
