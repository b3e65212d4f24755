// The party and world state: party, formation, gold, inventory, equipment,
// counters, quests and skits.
#include <gtest/gtest.h>

#include "KariFixture.h"

using namespace karitest;

namespace {

// Keeps the order getSkitList returns, so the tests that compare these numbers check the order as
// well as the choice.
std::vector<int> skitNumbers(const Kari& kari, int dungeon, int room) {
    std::vector<const Skit*> skits;
    kari.getSkitList(dungeon, room, skits);
    std::vector<int> numbers;
    for (const Skit* s : skits) numbers.push_back(s->number);
    return numbers;
}

std::vector<int> questIds(const std::vector<const Quest*>& quests) {
    std::vector<int> ids;
    for (const Quest* q : quests) ids.push_back(q->id);
    return ids;
}

}  // namespace

TEST(KariState, GoldAndItemCaps) {
    KariWorld world;
    Kari& kari = *world.kari;
    kari.addGold(5000000);
    // The sum would be 10000000; gold stops at 9999999.
    kari.addGold(5000000);
    EXPECT_EQ(kari.getGold(), 9999999);
    kari.addGold(-9999999);
    EXPECT_EQ(kari.getGold(), 0);
    kari.addItem(7, 25);
    // 25 + 10 = 35 is cut to 30. The 40 added to item 8 in one go is cut to the same limit.
    kari.addItem(7, 10);
    EXPECT_EQ(kari.getItemCount(7), 30);
    kari.addItem(8, 40);
    EXPECT_EQ(kari.getItemCount(8), 30);
    // Adding none must not leave an entry with a count of 0 in the inventory.
    kari.addItem(9, 0);
    EXPECT_FALSE(kari.hasItem(9));
    EXPECT_EQ(kari.getInventory().count(9), 0u);
    // Asking for more than is held is refused as a whole: nothing is taken and the 30 remain.
    EXPECT_FALSE(kari.removeItem(7, 31));
    EXPECT_EQ(kari.getItemCount(7), 30);
    // Taking the last one erases the entry, so both hasItem and a direct look into the map find
    // nothing.
    EXPECT_TRUE(kari.removeItem(7, 30));
    EXPECT_FALSE(kari.hasItem(7));
    EXPECT_EQ(kari.getItemCount(7), 0);
    EXPECT_EQ(kari.getInventory().count(7), 0u);
}

TEST(KariState, JoiningWalksTheFormationToTheFirstFreeCell) {
    KariWorld world;
    Kari& kari = *world.kari;
    // All three adventurers start on (0, 0).
    for (int id : {1, 2, 3}) ASSERT_NE(kari.joinParty(id, -1), nullptr);
    std::vector<std::pair<int, int>> cells;
    for (const Mikata* m : kari.getParty()) cells.emplace_back(m->formationX, m->formationY);
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
    // Rejoining meets its own cell and moves on.
    kari.joinParty(1, -1);
    EXPECT_EQ(kari.getParty().size(), 3u);
    // Member 1 starts from its own (0, 0), which counts as occupied, passes cells 1 and 2 and
    // lands on 3. It is moved, not listed twice.
    EXPECT_EQ(std::make_pair(kari.getMikata(1)->formationX, kari.getMikata(1)->formationY), std::make_pair(3, 0));
}

TEST(KariState, AFullRowSendsTheNextToTheNextRowAndAFullGridPlacesNobody) {
    KariWorld world;
    Kari& kari = *world.kari;
    // Stand-ins fill the grid: the party list holds members the test places itself.
    std::vector<std::unique_ptr<Mikata>> others;
    // Fills cells row by row, eight to a row, so 32 members take up four full rows. Ids start at
    // 100 to stay clear of the real members 1 to 3. The party holds raw pointers, while others
    // owns the members.
    const auto fill = [&](int cells) {
        for (int i = 0; i < cells; ++i) {
            others.push_back(std::make_unique<Mikata>());
            others.back()->id = 100 + i;
            others.back()->formationX = i % 8;
            others.back()->formationY = i / 8;
            kari.getParty().push_back(others.back().get());
        }
    };
    fill(8);
    ASSERT_NE(kari.joinParty(1, -1), nullptr);
    EXPECT_EQ(std::make_pair(kari.getMikata(1)->formationX, kari.getMikata(1)->formationY), std::make_pair(0, 1));
    // The party is emptied before others, or it would hold pointers to destroyed members.
    kari.getParty().clear();
    others.clear();
    fill(32);
    // A join that finds no cell returns null and leaves everything as it was: the party stays at
    // 32, and member 2 keeps level 0 instead of taking the requested 5.
    EXPECT_EQ(kari.joinParty(2, 5), nullptr);
    EXPECT_EQ(kari.getParty().size(), 32u);
    EXPECT_EQ(kari.getMikata(2)->level, 0);
    // others is destroyed before world, so the party must let go of its pointers first.
    kari.getParty().clear();
}

TEST(KariState, JoiningWithALevelRefillsAndWithoutKeepsIt) {
    KariWorld world;
    Mikata* ann = world.kari->joinParty(1, 10);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->level, 10);
    EXPECT_EQ(ann->hp, ann->maxHp);
    // An HP of 3 makes a refill visible: joining again with level 0 must leave it, unlike the join
    // with level 10 above, which filled HP to the maximum.
    ann->hp = 3;
    world.kari->leaveParty(1);
    EXPECT_TRUE(world.kari->getParty().empty());
    // Leaving only takes the member off the party list. The record stays, so ann is still valid
    // and returns with the same level and HP.
    world.kari->joinParty(1, 0);
    EXPECT_EQ(ann->level, 10);
    EXPECT_EQ(ann->hp, 3);
    // The bonus of the worn equipment: sword attack 6, armour HP 10, defence 6, magic resistance 2.
    EXPECT_EQ(ann->bonus, (StatArray{10, 0, 6, 6, 0, 2}));
    EXPECT_EQ(world.kari->joinParty(99, 1), nullptr);
}

TEST(KariState, EquipmentSwapsRecomputeTheBonusAndTakeOffIntoAFullInventory) {
    KariWorld world;
    Kari& kari = *world.kari;
    Mikata& ann = *kari.joinParty(1, 1);
    // An item has to be in the inventory before it can be worn.
    EXPECT_EQ(kari.changeEquipment(ann, 2, 300), Kari::EquipResult::NotHeld);
    kari.addItem(300, 1);
    EXPECT_EQ(kari.changeEquipment(ann, 2, 300), Kari::EquipResult::Changed);
    // Item 300 adds 5 to the second value, 5 to attack and 1 to the fifth: 0 + 5, 6 + 5 and 0 + 1.
    // The other values stay.
    EXPECT_EQ(ann.bonus, (StatArray{10, 5, 11, 6, 1, 2}));
    EXPECT_FALSE(kari.hasItem(300));
    // -1 takes the item off. It goes back into the inventory, and the bonus returns to what it was
    // before.
    EXPECT_EQ(kari.changeEquipment(ann, 2, -1), Kari::EquipResult::Changed);
    EXPECT_EQ(kari.getItemCount(300), 1);
    EXPECT_EQ(ann.bonus, (StatArray{10, 0, 6, 6, 0, 2}));
    // With 30 swords held the worn one comes off all the same; the inventory keeps its 30 and says so.
    kari.addItem(100, 30);
    EXPECT_EQ(kari.changeEquipment(ann, 0, -1), Kari::EquipResult::InventoryFull);
    EXPECT_EQ(ann.equipment[0], Mikata::kNoEquipment);
    EXPECT_EQ(kari.getItemCount(100), 30);
    // Only the sword's 6 attack is gone, so the bonus follows the slot even when the item could
    // not be put back into the inventory.
    EXPECT_EQ(ann.bonus, (StatArray{10, 0, 0, 6, 0, 2}));
    // Slots run from 0 to 3.
    EXPECT_EQ(kari.changeEquipment(ann, 4, -1), Kari::EquipResult::NoSuchSlot);
}

TEST(KariState, GuardsCountOnlyInTheAccessorySlots) {
    KariWorld world;
    Mikata& m = *world.kari->getMikata(2);
    EXPECT_TRUE(m.hasParaGuard());  // 806 in slot 3
    EXPECT_FALSE(m.hasPoisonGuard());
    const struct {
        std::array<int, 4> equipment;
        bool poison, para, seal;
    } cases[] = {
        {{805, 806, 807, -1}, false, false, true},
        {{-1, -1, 805, 806}, true, true, false},
        {{-1, -1, -1, 807}, false, false, true},
        {{806, -1, -1, -1}, false, false, false},
    };
    for (const auto& c : cases) {
        // The slots are written directly, so the guards must be worked out from the equipment at
        // each call. Items 805, 806 and 807 guard against poison, paralysis and seal, but only in
        // slots 2 and 3: the first case wears all three and keeps just the seal guard, because 807
        // alone sits in slot 2.
        m.equipment = c.equipment;
        EXPECT_EQ(m.hasPoisonGuard(), c.poison);
        EXPECT_EQ(m.hasParaGuard(), c.para);
        EXPECT_EQ(m.hasSealGuard(), c.seal);
    }
}

TEST(KariState, KillAndRoomCounters) {
    KariWorld world;
    Kari& kari = *world.kari;
    kari.addKill(3, 12);
    kari.addKill(3, 12);
    kari.addKill(3, 5);
    kari.addKill(4, 12);
    // An enemy id of 0 asks for the total: 12, 12 and 5 make 3, of which 2 are enemy 12. Pairs
    // never counted give 0.
    EXPECT_EQ(kari.getKillCount(3, 0), 3);
    EXPECT_EQ(kari.getKillCount(3, 12), 2);
    EXPECT_EQ(kari.getKillCount(3, 99), 0);
    EXPECT_EQ(kari.getKillCount(9, 0), 0);
    kari.clearKillCount(3);
    EXPECT_EQ(kari.getKillCount(3, 0), 0);
    // Clearing 3 must not touch what was counted under 4.
    EXPECT_EQ(kari.getKillCount(4, 12), 1);
    kari.addDungeonCount(3);
    kari.addDungeonCount(3);
    EXPECT_EQ(kari.getDungeonCount(3), 2);
    kari.clearDungeonCount(3);
    EXPECT_EQ(kari.getDungeonCount(3), 0);
}

TEST(KariState, PendingBattleGroup) {
    KariWorld world;
    Kari& kari = *world.kari;
    kari.setBattle(3, 2, "", "bgm_fight", "win.scr,lose.scr");
    // Group 2 of dungeon 3 has the key 3 * 100 + 2 = 302. Comparing addresses shows that the
    // table's own entry is returned, not a copy.
    EXPECT_EQ(&kari.getEnemyGroup(), &kari.getEnemyGroups().at(302));
    EXPECT_EQ(kari.getBattleMonsterPosition(), std::make_pair(-1, -1));
    EXPECT_EQ(kari.getBattleScripts(), "win.scr,lose.scr");
    // Naming a missing group is accepted here; the program ends only when the group is fetched.
    // The death check runs in a child process.
    kari.setBattle(3, 7, "", "", "");
    EXPECT_DEATH(kari.getEnemyGroup(), "getEnemyGroup error:7");
}

TEST(KariState, BackupAndRestoreOfTheParty) {
    KariWorld world;
    Kari& kari = *world.kari;
    Mikata& ann = *kari.joinParty(1, 5);
    Mikata& bess = *kari.joinParty(2, 5);
    // HP is set before the backup so that the saved 50 differs from both the full HP and the 1
    // written afterwards.
    ann.hp = 50;
    kari.backupParty();
    ann.hp = 1;
    ann.equipment[0] = -1;
    // Changing the leader reorders the party, which lets the test see that restoring brings back
    // the order as well as the members' values.
    kari.setLeader(2);
    EXPECT_EQ(kari.getParty().front(), &bess);
    kari.restoreParty();
    EXPECT_EQ(ann.hp, 50);
    EXPECT_EQ(ann.equipment[0], 100);
    EXPECT_EQ(statOf(ann.bonus, Stat::Attack), 6);
    EXPECT_EQ(kari.getParty().front(), &ann);
    // A maximum that has dropped since caps the saved HP.
    ann.maxHp = 20;
    statOf(ann.bonus, Stat::Hp) = 0;
    ann.equipment[1] = -1;
    // The same backup is used a second time, so a restore does not use it up. The saved HP of 50
    // meets a full HP of 20 + 0 and becomes 20; the armour then brings back its bonus of 10, which
    // does not raise the HP.
    kari.restoreParty();
    EXPECT_EQ(ann.hp, 20);  // capped by the full HP before the armour went back on
    EXPECT_EQ(statOf(ann.bonus, Stat::Hp), 10);
}

TEST(KariState, QuestListsFollowFlagsAndEpisode) {
    KariWorld world;
    Kari& kari = *world.kari;
    std::vector<const Quest*> offered, accepted, dungeon;
    kari.getOfferedQuestList(offered);
    EXPECT_EQ(questIds(offered), (std::vector<int>{1, 2, 3}));
    kari.getAcceptedQuestList(accepted);
    EXPECT_EQ(questIds(accepted), (std::vector<int>{2}));  // quest 2 has no acceptance flag
    world.setFlag(1022);
    world.setFlag(1011);                         // quest 2 completed
    world.flags.setInt(Kari::kEpisodeValue, 3);  // quest 3 ended with episode 3
    // The list is emptied before it is filled again, so an entry from the first call cannot be
    // mistaken for a new one.
    accepted.clear();
    kari.getAcceptedQuestList(accepted);
    EXPECT_TRUE(accepted.empty());
    // With the episode back at 2, quest 3 is no longer ended, while quest 2 stays completed and is
    // missing from the list below.
    world.flags.setInt(Kari::kEpisodeValue, 2);
    world.setFlag(1002);
    kari.getDungeonQuestList(3, dungeon);
    EXPECT_EQ(questIds(dungeon), (std::vector<int>{1, 3}));
    std::vector<const DungeonData*> open;
    kari.getOpenDungeonList(open);
    EXPECT_EQ(open.size(), 1u);
    // Flag 300 opens the second dungeon, taking the list from 1 to 2.
    world.setFlag(300);
    open.clear();
    kari.getOpenDungeonList(open);
    EXPECT_EQ(open.size(), 2u);
}

TEST(KariState, SkitFiltering) {
    KariWorld world;
    Kari& kari = *world.kari;
    // The small tables hold two skits of dungeon 2, room 5.
    EXPECT_EQ(skitNumbers(kari, 2, 5), (std::vector<int>{1, 2}));
    EXPECT_EQ(skitNumbers(kari, 2, 6), (std::vector<int>{1, 2}));  // earlier rooms of the dungeon count
    EXPECT_TRUE(skitNumbers(kari, 2, 4).empty());
    EXPECT_TRUE(skitNumbers(kari, 3, 5).empty());
}

TEST(KariState, SkitConditions) {
    // Builds a row for dungeon 1, room 1 with one condition per cell: quest, flags that must all
    // be set, flags of which one is enough, flags that must be unset, kills, seen flag and moves.
    // An empty cell or 0 sets no condition.
    const auto row = [](const char* number, const char* quest, const char* all, const char* any, const char* none,
                        const char* kills, const char* seen, const char* moves) {
        // An empty cell stays bare: the reader takes two quotes in a row as one quote mark.
        const auto list = [](const std::string& cell) { return cell.empty() ? cell : "\"" + cell + "\""; };
        // The quotes keep a list such as 10,11 together; without them its comma would split it
        // into two cells and shift the rest of the row.
        return std::string(number) + ",t,1,1," + quest + "," + list(all) + "," + list(any) + "," + list(none) + "," +
               list(kills) + "," + seen + "," + moves + ",s.scr\n";
    };
    KariWorld world;
    world.data.write("skit.csv",
                     row("1", "0", "", "", "", "", "0", "0") + row("2", "0", "10,11", "", "", "", "0", "0") +
                         row("3", "0", "", "12,13", "", "", "0", "0") + row("4", "0", "", "", "14", "", "0", "0") +
                         row("5", "0", "", "", "", "3", "0", "0") + row("6", "0", "", "", "", "12,2", "0", "0") +
                         row("7", "5", "", "", "", "", "0", "0") + row("8", "0", "", "", "", "", "15", "0") +
                         row("9", "0", "", "", "", "", "0", "2") + "10,anywhere,0,0,0,,,,,0,0,s.scr\n");
    // The party state in world was built from the old table, so it is built again to read the new
    // one.
    world.kari = std::make_unique<Kari>(nullptr, world.flags);
    Kari& kari = *world.kari;
    // Skit 10 belongs to no place and comes first, although its row is the last. Skits 4 and 8
    // show because flags 14 and 15 are still unset; the others, apart from 1, wait for something
    // to happen.
    EXPECT_EQ(skitNumbers(kari, 1, 1), (std::vector<int>{10, 1, 4, 8}));
    // Flag 10 alone is not enough for skit 2, which also needs 11. Flag 13 satisfies skit 3, while
    // 14 shuts out skit 4 and 15 marks skit 8 as seen.
    world.setFlag(10);
    world.setFlag(13);
    world.setFlag(14);
    world.setFlag(15);
    EXPECT_EQ(skitNumbers(kari, 1, 1), (std::vector<int>{10, 1, 3}));
    world.setFlag(11);
    // Three kills in all satisfy skit 5, and two of them being enemy 12 satisfy skit 6. Quest 5
    // then brings in skit 7, two moves skit 9, and flag 11 completes skit 2.
    kari.addKill(1, 7);
    kari.addKill(1, 12);
    kari.addKill(1, 12);
    kari.setAcceptedQuest(5);
    kari.addDungeonCount(1);
    kari.addDungeonCount(1);
    EXPECT_EQ(skitNumbers(kari, 1, 1), (std::vector<int>{10, 1, 2, 3, 5, 6, 7, 9}));
}
