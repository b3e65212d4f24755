// The master tables: the demo's tables load whole, and each loader skips or
// refuses the rows it must.
#include <gtest/gtest.h>

#include "KariFixture.h"

using namespace karitest;

namespace {

// Loads a table's rows with one loader, after the fixture's small tables.
template <typename Map>
Map loadRows(void (*read)(const CsvRows&, Map&), const CsvRows& rows) {
    // The map starts empty, so what a caller counts or looks up comes only from the rows it passed
    // in. The readers return nothing and fill the map by reference; its type is deduced from the
    // reader's signature, which is why callers never name it.
    Map map;
    read(rows, map);
    return map;
}

}  // namespace

// Checks that references between tables resolve, not just that rows exist: adventurers and enemies
// need base data for their class, equipment needs its own record, groups need their enemies, and
// voices and skits need files on disk.
TEST(KariTables, EveryDemoTableLoads) {
    KariWorld world(true);
    const Kari& kari = *world.kari;
    EXPECT_EQ(kari.getMikataList().size(), 3u);
    for (int id : {1, 2, 3}) {
        const Mikata* m = kari.getMikata(id);
        // An ASSERT rather than an EXPECT, because the lines below dereference the pointer; a
        // missing adventurer ends the test here instead of crashing it.
        ASSERT_NE(m, nullptr) << id;
        EXPECT_FALSE(m->charaName.empty());
        EXPECT_FALSE(m->damageVoices.empty());
        EXPECT_FALSE(m->winVoices.empty());
        // Takes pointers to the four lists so that one loop covers them without copying. Faint and
        // revive lists may be empty, since only damage and win voices were required above.
        for (const auto* voices : {&m->damageVoices, &m->faintVoices, &m->reviveVoices, &m->winVoices}) {
            for (const std::string& voice : *voices) {
                // Voice names carry no extension, so it is added here. A list can also hold one
                // empty name, as Ann's revive voices do in the small tables; in the demo that
                // would look for a file called ".ogg".
                EXPECT_TRUE(
                    std::filesystem::exists(std::string(MIREVA_SOURCE_DIR) + "/content/voice/" + voice + ".ogg"))
                    << voice;
            }
        }
        // Base data is keyed by class id, not by adventurer id. Enemies are checked against the
        // same map further down.
        EXPECT_NE(kari.getBaseData().count(m->classId), 0u) << id;
    }
    // The items with fixed roles and the ones a new game starts with.
    for (int id : {1, 2, 3, 20, 21, 22, 26, 30, 31, 32, 34, 36, 37, 805, 806, 807}) {
        EXPECT_NE(kari.getItem(id), nullptr) << id;
    }
    for (int id : {805, 806, 807}) {
        ASSERT_NE(kari.getBuki(id), nullptr) << id;
        EXPECT_EQ(kari.getBuki(id)->kind, static_cast<int>(Buki::Kind::Accessory));
    }
    // Runs one way only: every item of the equipment type must have an equipment record under the
    // same id. A record without an item is a load failure, covered by the death test below.
    for (const auto& [id, item] : kari.getItems()) {
        if (item.type == Item::kEquipment) {
            EXPECT_NE(kari.getBuki(id), nullptr) << id;
        }
    }
    // The kinds are joined in id order, so a single comparison checks all three quests and shows
    // the whole string when one differs.
    std::string kinds;
    for (int id : {1, 2, 3}) {
        ASSERT_NE(kari.getQuest(id), nullptr);
        kinds += kari.getQuest(id)->kind;
    }
    EXPECT_EQ(kinds, "QMI");
    EXPECT_NE(kari.getSkill(1), nullptr);
    EXPECT_NE(kari.getDungeon(1), nullptr);
    EXPECT_EQ(kari.getSkits().size(), 4u);
    // Unlike a voice, a skit's script cell is used as it stands, with nothing appended to the
    // path.
    for (const auto& [key, skit] : kari.getSkits()) {
        EXPECT_TRUE(std::filesystem::exists(std::string(MIREVA_SOURCE_DIR) + "/content/script/" + skit.script))
            << skit.script;
    }
    for (int id : {1, 2, 3}) {
        const Enemy* e = kari.getEnemy(id);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(kari.getBaseData().count(e->classId), 0u) << id;
    }
    for (const auto& [key, group] : kari.getEnemyGroups()) {
        for (int enemy : group.enemies) EXPECT_NE(kari.getEnemy(enemy), nullptr) << key << " " << enemy;
    }
    // A group's key is its dungeon number times 100 plus its group number, so 101 is group 1 of
    // dungeon 1.
    EXPECT_EQ(kari.getEnemyGroups().count(101), 1u);
    // Nothing here sets the flag after the world is built, so the value must already be in place
    // once construction ends.
    EXPECT_EQ(world.flags.getInt(Kari::kEpisodeValue), 1);
}

TEST(KariTables, ShortRowsAndZeroIdsAreSkipped) {
    // Each loader fills a different map type, so every case wraps its call in a lambda that
    // captures nothing and returns only the size; such lambdas convert to the one function pointer
    // type. Rows built as CsvRow(n, "1") have a valid id, which leaves their length as the only
    // reason to skip them.
    const struct {
        const char* what;
        std::size_t (*load)(const CsvRows&);
        CsvRows rows;
        std::size_t expected;
    } cases[] = {
        {"item with nine cells",
         [](const CsvRows& r) { return loadRows(&Item::readRows, r).size(); },
         {{"5", "a", "H", "1", "0", "0", "0", "0", "9"}},
         0},
        {"item with a text id",
         [](const CsvRows& r) { return loadRows(&Item::readRows, r).size(); },
         {{"abc", "a", "H", "1", "0", "0", "0", "0", "9", "d"}, {"0", "a", "H", "1", "0", "0", "0", "0", "9", "d"}},
         0},
        {"item without a type",
         [](const CsvRows& r) { return loadRows(&Item::readRows, r).size(); },
         {{"5", "a", "", "1", "0", "0", "0", "0", "9", "d"}},
         0},
        {"item of ten cells",
         [](const CsvRows& r) { return loadRows(&Item::readRows, r).size(); },
         {{"5", "a", "H", "1", "0", "0", "0", "0", "9", "d"}},
         1},
        {"skill with twelve cells",
         [](const CsvRows& r) { return loadRows(&Skill::readRows, r).size(); },
         {CsvRow(12, "1")},
         0},
        {"base data with thirteen cells",
         [](const CsvRows& r) { return loadRows(&readBaseDataRows, r).size(); },
         {CsvRow(13, "1")},
         0},
        {"quest with eighteen cells",
         [](const CsvRows& r) { return loadRows(&Quest::readRows, r).size(); },
         {CsvRow(18, "1")},
         0},
        {"quest with id 0 or a text id",
         [](const CsvRows& r) { return loadRows(&Quest::readRows, r).size(); },
         {CsvRow(19, "0"), CsvRow(19, "x")},
         0},
        {"skit with eleven cells",
         [](const CsvRows& r) { return loadRows(&Skit::readRows, r).size(); },
         {CsvRow(11, "1")},
         0},
        {"dungeon with twelve cells",
         [](const CsvRows& r) { return loadRows(&DungeonData::readRows, r).size(); },
         {CsvRow(12, "1")},
         0},
        {"enemy with sixteen cells",
         [](const CsvRows& r) { return loadRows(&Enemy::readRows, r).size(); },
         {CsvRow(16, "1")},
         0},
        {"enemy with seventeen cells",
         [](const CsvRows& r) { return loadRows(&Enemy::readRows, r).size(); },
         {CsvRow(17, "1")},
         1},
        {"group with six cells",
         [](const CsvRows& r) { return loadRows(&EnemyGroup::readRows, r).size(); },
         {CsvRow(6, "1")},
         0},
        {"adventurer with seventeen cells",
         [](const CsvRows& r) { return loadRows(&Mikata::readRows, r).size(); },
         {CsvRow(17, "1")},
         0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.load(c.rows), c.expected) << c.what;
}

TEST(KariTables, MissingRecordsEndTheProgramNamingTableAndId) {
    const struct {
        const char* file;
        const char* text;
        const char* message;
    } cases[] = {
        {"buki.csv", "50,剣,1,0,0,6,0,0,0,1\n", "Buki::createBukiList error no:50"},
        {"boukensya.csv", "1,アン,,1,0,0,0,0,0,0,0,ann,,\"0,0\",1,0,1,100#200#-1,,,,\n", "Mikata read soubi error:"},
        {"quest.csv", "9,収集,説明,0,1,0,I,,99,2,3,1021,0,,0,300,150,,0\n", "quest 9 asks for item 99"},
    };
    for (const auto& c : cases) {
        // The statement runs in a child process, so the exit the loader makes does not stop the
        // remaining cases, and the message is matched against the child's standard error. The
        // small tables must be written first: the case's file then replaces one of them, leaving a
        // single bad row among good tables.
        EXPECT_DEATH(
            {
                DataFolder data;
                data.writeSmallTables();
                data.write(c.file, c.text);
                FlagValue flags;
                Kari kari(nullptr, flags);
            },
            c.message)
            << c.file;
    }
}

TEST(KariTables, FirstRowOfAnIdWins) {
    const auto items = loadRows(&Item::readRows, {{"5", "a", "H", "1", "0", "0", "0", "0", "9", "d"},
                                                  {"5", "b", "C", "1", "0", "0", "0", "0", "9", "d"}});
    EXPECT_EQ(items.at(5).name, "a");
    // Every cell of the first row is "3", so its id is 3 and its name is also "3"; the later row
    // named "second" must not replace it.
    const auto dungeons = loadRows(
        &DungeonData::readRows, {CsvRow(13, "3"), {"3", "second", "", "", "", "0", "0", "0", "0", "0", "0", "0", "0"}});
    EXPECT_EQ(dungeons.at(3).name, "3");
}

TEST(KariTables, EquipmentTakesItsItemAndItsOwnBonuses) {
    KariWorld world;
    const Buki* sword = world.kari->getBuki(100);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->name, "剣");
    EXPECT_EQ(sword->description, "剣です");
    EXPECT_EQ(sword->price, 80);
    EXPECT_EQ(sword->type, 'B');
    // The item's own effect fields stay at zero on a piece of equipment; its strength is in the
    // bonus, checked next.
    EXPECT_EQ(sword->value1 + sword->value2 + sword->target, 0);
    EXPECT_EQ(statOf(sword->bonus, Stat::Attack), 6);
    EXPECT_EQ(sword->allowedMembers, (std::set<int>{1, 2}));
    EXPECT_EQ(world.kari->getBuki(200)->allowedMembers, (std::set<int>{1, 2}));  // an empty piece is skipped
    EXPECT_TRUE(world.kari->getBuki(300)->allowedMembers.empty());
}

TEST(KariTables, SkillAilmentCell) {
    const struct {
        const char* cell;
        int bits;
        int chance;
    } cases[] = {{"3#40", 3, 40}, {"1", 1, 20}, {"", 0, 20}, {"1#2#3", 0, 20}};
    // Cell 10 reads as bits, then an optional chance after "#". "3#40" gives bits 3 and chance 40,
    // while "1" keeps the default chance of 20. An empty cell or one with three parts gives no
    // bits and that same default.
    for (const auto& c : cases) {
        CsvRow row(13, "1");
        row[10] = c.cell;
        const auto skills = loadRows(&Skill::readRows, {row});
        EXPECT_EQ(skills.at(1).ailmentBits, c.bits) << c.cell;
        EXPECT_EQ(skills.at(1).ailmentChance, c.chance) << c.cell;
    }
}

TEST(KariTables, AdventurerRowFillsSkillSlotsFormationOrdersAndVoices) {
    KariWorld world;
    const Mikata* ann = world.kari->getMikata(1);
    EXPECT_EQ(ann->faceName, "bface_ann");
    // The array always has four places, and -1 marks one with nothing equipped.
    EXPECT_EQ(ann->equipment, (std::array<int, 4>{100, 200, -1, -1}));
    EXPECT_EQ(ann->orders, (std::array<unsigned char, 6>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(ann->damageVoices, (std::vector<std::string>{"a1", "a2"}));
    // No revive voice is stored as one empty string, not as an empty list, so code that plays
    // these must expect an empty name.
    EXPECT_EQ(ann->reviveVoices, (std::vector<std::string>{""}));
    const Mikata* caro = world.kari->getMikata(3);
    EXPECT_EQ(caro->skillSlots, (std::array<int, 5>{1, 2, 3, 1, 2}));
    // All seven learned skills are kept although only five fit the slots.
    EXPECT_EQ(caro->learnedSkills.size(), 7u);
}

TEST(KariTables, EnemyGroupKeyAndEnemyColumns) {
    KariWorld world;
    const auto& groups = world.kari->getEnemyGroups();
    const EnemyGroup& g = groups.at(302);
    EXPECT_EQ(g.formation, "9");
    EXPECT_EQ(g.background, "bg_cave");
    EXPECT_EQ(g.noEscape, 0);
    EXPECT_EQ(g.enemies, (std::vector<int>{11, 12}));
    EXPECT_EQ(groups.at(402).enemies, (std::vector<int>{14}));
    EXPECT_EQ(groups.at(402).noEscape, 1);
    // A group number of 100 reaches the next dungeon's keys; the first row stays.
    const auto overlap =
        loadRows(&EnemyGroup::readRows, {{"3", "100", "a", "", "0", "1", ""}, {"4", "0", "b", "", "0", "1", ""}});
    // Both rows come to key 400: 3 * 100 + 100 and 4 * 100 + 0. The second row, with formation
    // "b", is dropped.
    EXPECT_EQ(overlap.at(400).formation, "a");
}

TEST(KariTables, SkitKeysCountTheRowsOfARoom) {
    CsvRows rows;
    // The key is the third cell times 100000, plus the fourth times 100, plus a running count for
    // that room. Cells 2 and 5 give 200500, 200501 and 200502 in row order, whatever the skit
    // numbers 7, 3 and 9 are.
    for (const char* number : {"7", "3", "9"})
        rows.push_back({number, "t", "2", "5", "0", "", "", "", "", "0", "0", "s"});
    // Zeros in both place cells give key 0, which is valid here. The "12,3" cell splits into the
    // enemy to kill and how many.
    rows.push_back({"1", "t", "0", "0", "0", "", "", "", "12,3", "0", "0", "s"});
    const auto skits = loadRows(&Skit::readRows, rows);
    EXPECT_EQ(skits.at(200500).number, 7);
    EXPECT_EQ(skits.at(200501).number, 3);
    EXPECT_EQ(skits.at(200502).number, 9);
    EXPECT_EQ(skits.at(0).killEnemy, 12);
    EXPECT_EQ(skits.at(0).killCount, 3);
}

TEST(KariTables, TheHundredAndFirstSkitOfARoomIsDropped) {
    // The count has two digits in the key, so a room holds 100 skits, 200500 to 200599. One more
    // would come to 200600, the first key of room 6. The rows are identical, which shows that
    // repeating a skit number does not merge them.
    CsvRows rows(101, {"1", "t", "2", "5", "0", "", "", "", "", "0", "0", "s"});
    rows.push_back({"1", "t", "2", "6", "0", "", "", "", "", "0", "0", "s"});
    const auto skits = loadRows(&Skit::readRows, rows);
    // 100 skits from room 5 and one from room 6.
    EXPECT_EQ(skits.size(), 101u);
    EXPECT_EQ(skits.count(200599), 1u);
    EXPECT_EQ(skits.count(200600), 1u);  // the next room's first, not the 101st of room 5
}
