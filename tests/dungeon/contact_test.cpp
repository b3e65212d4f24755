// Monsters meeting the player: the attack and touch tests that start a
// battle, what they keep for the return, and the return itself, frame by
// frame without a battle part (the tests play the battle's outcome).
#include <gtest/gtest.h>

#include <cstring>

#include "core/BinaryReader.h"
#include "dungeon/dungeon_fixture.h"

namespace {

using dungeontest::DungeonWorld;
using dungeontest::flatRoom;
using namespace platform;

// A scene that remembers the parts pushed over the dungeon.
class PushScene : public dungeontest::RecordingScene {
public:
    void pushScenePart(const std::string& name, std::uint8_t) override { pushed.push_back(name); }
    std::vector<std::string> pushed;
};

class ContactTest : public DungeonWorld {
protected:
    static constexpr int kGroup = 5;

    void SetUp() override {
        DungeonWorld::SetUp();
        dungeon = std::make_unique<Dungeon2D>(&pushes, input.get(), kari.get(), &env.graphics(), &env.layer());
    }
    // A 30 x 12 room with a floor at row 10 and standing monsters (kind "monster0") at the given feet tiles.
    void room(const std::vector<std::pair<int, int>>& monsters, std::vector<std::string> extra = {}) {
        writeRoom(1, 30, 12, flatRoom(30, 12, 10));
        int no = 1;
        for (const auto& [x, y] : monsters)
            extra.push_back(std::to_string(no++) + ",\"" + std::to_string(x) + "," + std::to_string(y) +
                            "\",slime,no,monster0,slime,0,0,0," + std::to_string(kGroup) + ",0");
        writeEvents(1, extra);
        enter(1, 3, 10);
        frame(2);
    }
    DungeonState::Monster& monster(std::size_t i = 0) { return state().monsterList.at(i); }
    // Frames of the main loop until the dungeon pushes a part; the frame that pushes is not drawn,
    // as the pushed part covers the dungeon from then on. True when a battle was pushed.
    bool framesUntilBattle(int limit) {
        const std::size_t before = pushes.pushed.size();
        for (int i = 0; i < limit; ++i) {
            testsupport::stepFrame(clock, *input, nullptr, 1000.0 / 60.0);
            dungeon->update();
            if (pushes.pushed.size() != before) return true;
            dungeon->draw();
        }
        return false;
    }
    // The battle part popping with the given outcome: the dungeon's next draw takes it over.
    void battleEnds(bool escaped) {
        kari->setEscaped(escaped);
        dungeon->draw();
    }
    // Boxes set by hand for the tests of the rectangles (the update would compute them again).
    static void boxes(SpineChara& c, Area body, Area attack, Area hurt) {
        c.bodyBox = body, c.attackBox = attack, c.hurtBox = hurt;
    }
    static Area absent() { return Area(SpineChara::kAbsent, 0, 0, 0); }
    static std::vector<char> save(Dungeon2D& d) {
        std::vector<char> out;
        d.saveData(out, nullptr);
        return out;
    }
    static int load(Dungeon2D& d, const std::vector<char>& bytes) {
        BinaryReader reader(bytes.data(), int(bytes.size()));
        return d.loadData(reader, Dungeon2D::kSaveVersion, nullptr);
    }
    // A won battle against the first monster, then an escape from the second (its cooldown running).
    void winThenEscape() {
        room({{8, 9}, {14, 9}});
        key(DIK_RIGHT, true);
        ASSERT_TRUE(framesUntilBattle(120));
        battleEnds(false);
        ASSERT_TRUE(framesUntilBattle(200));
        key(DIK_RIGHT, false);
        battleEnds(true);
        frame(10);
        ASSERT_EQ(state().monsterList.size(), 1u);
        ASSERT_EQ(state().defeatedMap[1].size(), 2u);
    }

    PushScene pushes;
};

TEST_F(ContactTest, RunningIntoAMonsterStartsItsBattleAndKeepsThePlayersPlace) {
    room({{8, 9}});
    key(DIK_RIGHT, true);
    ASSERT_TRUE(framesUntilBattle(120));
    key(DIK_RIGHT, false);
    EXPECT_EQ(pushes.pushed, std::vector<std::string>{"battle"});
    EXPECT_EQ(kari->getBattleGroup(), kGroup);
    EXPECT_EQ(kari->getCurrentDungeon(), kDungeon);
    EXPECT_EQ(kari->getFormationText(), "9");
    EXPECT_EQ(kari->getBattleMusic(), kari->getDungeon(kDungeon)->battleBgm);
    EXPECT_TRUE(kari->getBattleScripts().empty());
    EXPECT_EQ(kari->getBattleMonsterPosition(), std::make_pair(8, 9));
    EXPECT_EQ(monster().enemy.contactCooldown, 300);
    EXPECT_EQ(state().storedX, player().x);
    EXPECT_EQ(state().storedY, player().height);
    EXPECT_FALSE(state().storedFacingLeft);
    EXPECT_LT(player().x, 8 * 32);  // it stopped short of the monster's tile
}

TEST_F(ContactTest, AWonBattleTakesTheMonsterAndItsEventAndPutsThePlayerBack) {
    room({{8, 9}, {20, 9}});
    key(DIK_RIGHT, true);
    ASSERT_TRUE(framesUntilBattle(120));
    key(DIK_RIGHT, false);
    const int x = state().storedX, height = state().storedY;
    battleEnds(false);
    ASSERT_EQ(state().monsterList.size(), 1u);
    EXPECT_EQ(monster().enemy.homeX, 20);
    int ex = 8, ey = 9;
    EXPECT_EQ(DungeonEvent::findMonsterEvent(ex, ey, state().eventList, flags.getFlags()), nullptr);
    EXPECT_EQ(kari->getBattleGroup(), 0);
    EXPECT_EQ(player().x / 32, x / 32);
    EXPECT_EQ(player().height / 32, height / 32);
    // The dungeon runs again; walking on over the monster's tile starts nothing.
    key(DIK_RIGHT, true);
    EXPECT_FALSE(framesUntilBattle(20));
    key(DIK_RIGHT, false);
    EXPECT_GT(player().x, 8 * 32);
    EXPECT_EQ(pushes.pushed.size(), 1u);
}

TEST_F(ContactTest, AnEscapedMonsterStaysAndCannotTouchThePlayerForTenSeconds) {
    room({{8, 9}});
    key(DIK_RIGHT, true);
    ASSERT_TRUE(framesUntilBattle(120));
    key(DIK_RIGHT, false);
    battleEnds(true);
    ASSERT_EQ(state().monsterList.size(), 1u);
    EXPECT_FALSE(kari->isEscaped());
    EXPECT_EQ(kari->getBattleGroup(), 0);
    // Back on the stored tile just before the monster: it waits out its cooldown half transparent.
    EXPECT_FALSE(framesUntilBattle(299));
    EXPECT_EQ(monster().enemy.contactCooldown, 1);
    EXPECT_EQ(monster().chara->getColor(), 0x80FFFFFFu);
    frame(2);
    EXPECT_EQ(monster().enemy.contactCooldown, 0);
    EXPECT_EQ(monster().chara->getColor(), 0xFFFFFFFFu);
    key(DIK_RIGHT, true);
    EXPECT_TRUE(framesUntilBattle(10));
    key(DIK_RIGHT, false);
    EXPECT_EQ(pushes.pushed.size(), 2u);
}

TEST_F(ContactTest, AnAttackStartsTheBattleEvenDuringTheCooldownAndLeavesTheCooldownAlone) {
    room({{6, 9}});  // the player starts touching it
    monster().enemy.contactCooldown = 1000;
    EXPECT_FALSE(framesUntilBattle(10));
    key(DIK_X, true);
    ASSERT_TRUE(framesUntilBattle(60));
    key(DIK_X, false);
    EXPECT_EQ(kari->getFormationText(), "");
    EXPECT_EQ(kari->getBattleGroup(), kGroup);
    EXPECT_GT(monster().enemy.contactCooldown, 900);
    EXPECT_LT(monster().enemy.contactCooldown, 1000);
}

// However a battle started and ended, the monsters the party comes back
// touching wait out the touch cooldown: the player can walk away.
TEST_F(ContactTest, AfterAnyBattleTheMonstersTouchingThePlayerWaitOutTheCooldown) {
    enum class Start { Touch, Attack, Script };
    const struct {
        const char* what;
        Start start;
        std::vector<std::pair<int, int>> monsters;
        bool escaped;
    } cases[] = {
        {"touched, won, a second monster on the tile", Start::Touch, {{8, 9}, {8, 9}}, false},
        {"touched, escaped", Start::Touch, {{8, 9}}, true},
        {"attacked, escaped", Start::Attack, {{6, 9}}, true},
        {"attacked, won, a second monster on the tile", Start::Attack, {{6, 9}, {6, 9}}, false},
        {"started by the script, lost, tried again and won", Start::Script, {{6, 9}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pushes.pushed.clear();
        state().defeatedMap.clear();  // the monsters of the case before come back
        room(c.monsters);
        ASSERT_TRUE(pushes.pushed.empty());
        if (c.start == Start::Touch) {
            key(DIK_RIGHT, true);
            ASSERT_TRUE(framesUntilBattle(120));
            key(DIK_RIGHT, false);
        } else {
            // The monsters cannot start a battle by touch before this one.
            for (DungeonState::Monster& m : state().monsterList) m.enemy.contactCooldown = 1000;
            if (c.start == Start::Attack) {
                key(DIK_X, true);
                ASSERT_TRUE(framesUntilBattle(60));
                key(DIK_X, false);
            } else {
                kari->setBattle(kDungeon, kGroup, "", "", "");
                kari->setBattleMonsterPosition(-1, -1);
            }
            for (DungeonState::Monster& m : state().monsterList) m.enemy.contactCooldown = 0;
        }
        battleEnds(c.escaped);
        ASSERT_FALSE(state().monsterList.empty());
        for (const DungeonState::Monster& m : state().monsterList) EXPECT_EQ(m.enemy.contactCooldown, 300);
        const std::size_t battles = pushes.pushed.size();
        EXPECT_FALSE(framesUntilBattle(290));
        key(DIK_LEFT, true);
        EXPECT_FALSE(framesUntilBattle(40));
        key(DIK_LEFT, false);
        EXPECT_EQ(pushes.pushed.size(), battles);
        frame(2);
    }
}

TEST_F(ContactTest, TheAttackReachesTwentyPixelsAroundItsBoxAndTouchingEdgesCount) {
    room({{8, 9}});
    SpineChara& m = *monster().chara;
    // The grown box of an attack at (100, 100, 10, 10) is (80, 80, 50, 50): its right edge is at 130.
    const struct {
        Area attack, body;
        bool battle;
    } cases[] = {
        {Area(100, 100, 10, 10), Area(130, 80, 20, 20), true},
        {Area(100, 100, 10, 10), Area(131, 80, 20, 20), false},
        {Area(100, 100, 10, 10), Area(60, 60, 20, 20), true},
        {Area(100, 100, 10, 10), Area(100, 131, 20, 20), false},
        {absent(), Area(100, 100, 20, 20), false},
        {Area(100, 100, 10, 10), Area(SpineChara::kAbsent, 100, 20, 20), false},
    };
    for (const auto& c : cases) {
        kari->setBattleGroup(0);
        boxes(player(), Area(0, 0, 1, 1), c.attack, absent());
        boxes(m, c.body, absent(), absent());
        EXPECT_EQ(dungeon->checkAttackHantei(player()), c.battle) << c.body.x << "," << c.body.y;
        EXPECT_EQ(kari->getBattleGroup(), c.battle ? kGroup : 0);
    }
}

TEST_F(ContactTest, TheTouchUsesTheCentreHalfOfThePlayersHurtBox) {
    room({{8, 9}});
    SpineChara& m = *monster().chara;
    // The centre half of a hurt box at (100, 100, 40, 40) is (110, 110, 20, 20).
    const struct {
        Area hurt, monsterHurt;
        int cooldown;
        bool battle;
    } cases[] = {
        {Area(100, 100, 40, 40), Area(130, 110, 10, 10), 0, true},
        {Area(100, 100, 40, 40), Area(131, 110, 10, 10), 0, false},  // inside the box, outside its centre
        {Area(100, 100, 40, 40), Area(90, 90, 20, 20), 0, true},
        {Area(100, 100, 40, 40), Area(120, 120, 5, 5), 1, false},
        {absent(), Area(120, 120, 5, 5), 0, false},
        {Area(100, 100, 40, 40), absent(), 0, false},
    };
    for (const auto& c : cases) {
        kari->setBattleGroup(0);
        monster().enemy.contactCooldown = c.cooldown;
        boxes(player(), Area(0, 0, 1, 1), absent(), c.hurt);
        boxes(m, Area(0, 0, 1, 1), absent(), c.monsterHurt);
        EXPECT_EQ(dungeon->checkAtariHantei(player()), c.battle) << c.monsterHurt.x << "," << c.cooldown;
        EXPECT_EQ(monster().enemy.contactCooldown, c.battle ? 300 : c.cooldown);
    }
}

TEST_F(ContactTest, OnlyTheFirstMonsterCountsAndOnlyMonstersWithTheirEvent) {
    // The second monster's event is gone: it is there but harmless. The box on the first's tile is no monster.
    room({{8, 9}, {12, 9}}, {"9,\"8,9\",box,key,tbox,1,0,0,0,0,0"});
    ASSERT_EQ(state().monsterList.size(), 2u);
    const Area hurt(100, 100, 40, 40), touching(110, 110, 20, 20);
    boxes(player(), Area(0, 0, 1, 1), absent(), hurt);
    for (DungeonState::Monster& m : state().monsterList) boxes(*m.chara, Area(0, 0, 1, 1), absent(), touching);
    EXPECT_TRUE(dungeon->checkAtariHantei(player()));
    EXPECT_EQ(kari->getBattleMonsterPosition(), std::make_pair(8, 9));
    EXPECT_EQ(monster(1).enemy.contactCooldown, 0);

    kari->setBattleGroup(0);
    DungeonEvent::removeEventAt(8, 9, state().eventList);  // the box goes first: it is first in the list
    DungeonEvent::removeEventAt(8, 9, state().eventList);
    DungeonEvent::removeEventAt(12, 9, state().eventList);
    for (DungeonState::Monster& m : state().monsterList) m.enemy.contactCooldown = 0;
    EXPECT_FALSE(dungeon->checkAtariHantei(player()));
    EXPECT_EQ(kari->getBattleGroup(), 0);
    EXPECT_EQ(pushes.pushed.size(), 1u);
}

TEST_F(ContactTest, AMonsterOutsideTheViewCannotTouch) {
    room({{8, 9}});
    SpineChara& m = *monster().chara;
    const Area hurt(100, 100, 40, 40), touching(110, 110, 20, 20);
    boxes(player(), Area(0, 0, 1, 1), absent(), hurt);
    boxes(m, Area(0, 0, 1, 1), absent(), touching);
    m.x = state().scrollX + 1281;
    EXPECT_FALSE(dungeon->checkAtariHantei(player()));
    m.x = state().scrollX + 1280;
    EXPECT_TRUE(dungeon->checkAtariHantei(player()));
}

TEST_F(ContactTest, ADungeonWithoutItsRecordStartsTheBattleWithoutMusic) {
    writeMap(9, 1, 30, 12, flatRoom(30, 12, 10));
    writeData("dungeon_event.csv", "9001,1,\"8,9\",slime,no,monster0,slime,0,0,0,5,0\n");
    dungeon->init();
    dungeon->goDungeon(9, 1, 3, 10);
    frame(2);
    ASSERT_EQ(state().monsterList.size(), 1u);
    boxes(player(), Area(0, 0, 1, 1), absent(), Area(100, 100, 40, 40));
    boxes(*monster().chara, Area(0, 0, 1, 1), absent(), Area(110, 110, 20, 20));
    EXPECT_TRUE(dungeon->checkAtariHantei(player()));
    EXPECT_EQ(kari->getBattleMusic(), "");
    EXPECT_EQ(kari->getCurrentDungeon(), 9);
}

TEST_F(ContactTest, TheTracesOfBattlesRoundTripByteForByte) {
    winThenEscape();
    const int cooldown = monster().enemy.contactCooldown;
    ASSERT_GT(cooldown, 250);
    const std::vector<char> first = save(*dungeon);
    Dungeon2D again(&pushes, input.get(), kari.get(), &env.graphics(), &env.layer());
    ASSERT_EQ(load(again, first), 0);
    EXPECT_EQ(save(again), first);
    ASSERT_EQ(again.state().monsterList.size(), 1u);
    EXPECT_EQ(again.state().monsterList[0].enemy.homeX, 14);
    EXPECT_EQ(again.state().monsterList[0].enemy.contactCooldown, cooldown);
    const auto& records = again.state().defeatedMap.at(1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::make_pair(records[0].x, records[0].y), std::make_pair(8, 9));
    EXPECT_EQ(std::make_pair(records[1].x, records[1].y), std::make_pair(14, 9));
    EXPECT_EQ(again.state().storedX, again.getPlayer()->x);
    EXPECT_EQ(again.state().storedY, again.getPlayer()->height);
    // The room set up again keeps both away until they respawn.
    again.refreshEvent();
    EXPECT_TRUE(again.state().monsterList.empty());
}

TEST_F(ContactTest, DamagedBattleTracesFailTheLoadAndChangeNothing) {
    winThenEscape();
    const std::vector<char> good = save(*dungeon);
    const int cooldown = monster().enemy.contactCooldown;
    // From the end: the lights' count (none), the second darkness colour, then one room of two records.
    const std::size_t rooms = good.size() - 4 - 4 - (4 + 4 + 4 + 2 * 12);
    const std::size_t records = rooms + 8;
    const auto withInt = [&](std::size_t at, int value) {
        std::vector<char> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    ASSERT_EQ(withInt(rooms, 1), good);
    ASSERT_EQ(withInt(records, 2), good);
    const struct {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {
        {"rooms past the end", withInt(rooms, 1000)},
        {"negative rooms", withInt(rooms, -1)},
        {"records past the end", withInt(records, 3)},
        {"negative records", withInt(records, -5)},
        {"in a record", std::vector<char>(good.begin(), good.begin() + long(records + 4 + 6))},
        {"half the block", std::vector<char>(good.begin(), good.begin() + long(good.size() / 2))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(*dungeon, c.bytes), -1) << c.name;
        EXPECT_EQ(save(*dungeon), good) << c.name;
        EXPECT_EQ(monster().enemy.contactCooldown, cooldown) << c.name;
    }
}

}  // namespace
