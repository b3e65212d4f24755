// The demo's hub and shop tables name only things the other tables and the
// voice folder hold.
#include <gtest/gtest.h>

#include <set>

#include "KariFixture.h"

using namespace karitest;

namespace {

CsvRows readRows(const std::string& name) {
    CsvRows rows;
    // A failed read is recorded but does not stop the caller, which goes on with whatever rows
    // there are. ASSERT_TRUE cannot be used here because it needs a function returning void.
    EXPECT_TRUE(g_fileManager.readCsv("data", name, rows)) << name;
    return rows;
}

// Splits a cell at '#' into numbers. An empty cell gives {0}, not an empty list, because the loop
// runs once and atoi of an empty string is 0.
std::vector<int> ids(const std::string& cell) {
    std::vector<int> out;
    std::size_t start = 0;
    // The comparison includes size() so that the last piece is taken as well. For "3#12" the first
    // pass ends at 1 and yields 3; the second finds no '#', is clamped to 4 and yields 12; start
    // is then 5 and the loop stops.
    while (start <= cell.size()) {
        const std::size_t end = std::min(cell.find('#', start), cell.size());
        out.push_back(std::atoi(cell.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return out;
}

}  // namespace

TEST(HubTables, EveryStockLevelSellsKnownItemsAndBuysBack) {
    KariWorld world(true);
    const Kari& kari = *world.kari;
    std::map<int, int> sellRows;
    // Sets keep the ids sorted, which std::includes requires below, and count an id once even if
    // several rows of a level list it.
    std::map<int, std::set<int>> stock;
    for (const auto& row : readRows("shop.csv")) {
        if (row.size() < 4) continue;  // a blank line, as the shop skips it
        const int level = std::atoi(row[0].c_str());
        // A first cell that is not a number becomes 0 through atoi and stops the test here, before
        // it could open a stock of its own.
        ASSERT_TRUE(level >= 1 && level <= 3) << row[0];
        EXPECT_FALSE(row[1].empty());
        const int kind = std::atoi(row[2].c_str());
        // Rows of kind 1 are counted, and each level must have exactly one. Only kind 0 carries
        // the '#' list of items; other kinds are passed over.
        if (kind == 1) ++sellRows[level];
        if (kind != 0) continue;
        for (int id : ids(row[3])) {
            const Item* item = kari.getItem(id);
            ASSERT_NE(item, nullptr) << "level " << level << " item " << id;
            EXPECT_GT(item->price, 0) << id;
            stock[level].insert(id);
        }
    }
    for (int level : {1, 2, 3}) EXPECT_EQ(sellRows[level], 1) << level;
    // A later episode never sells less.
    EXPECT_TRUE(std::includes(stock[2].begin(), stock[2].end(), stock[1].begin(), stock[1].end()));
    EXPECT_TRUE(std::includes(stock[3].begin(), stock[3].end(), stock[2].begin(), stock[2].end()));
    // Level 2 must add something new, while level 3 is only required to keep what level 2 has.
    EXPECT_GT(stock[2].size(), stock[1].size());
}

TEST(HubTables, HubLinesNameAdventurersQuestsAndVoicesThatExist) {
    KariWorld world(true);
    const Kari& kari = *world.kari;
    std::set<std::string> charas;
    for (const auto& [id, member] : kari.getMikataList()) charas.insert(member->charaName);
    std::set<std::string> kinds;
    std::set<int> greetedQuests;
    for (const auto& row : readRows("gakuen_voice.csv")) {
        // The size is tested before row[0] is read, and the later reads of row[0][0] and of cells
        // up to row[3] rely on this check.
        if (row.size() < 6 || row[0].empty()) continue;  // a blank line, as the hub skips it
        kinds.insert(row[0].substr(0, 1));
        const int quest = std::atoi(row[1].c_str());
        if (row[0][0] == 'Q') {
            // Quest 0 stands for no quest and is not looked up. An empty cell also reads as 0.
            if (quest != 0) EXPECT_NE(kari.getQuest(quest), nullptr) << quest;
            greetedQuests.insert(quest);
        }
        EXPECT_EQ(charas.count(row[2]), 1u) << row[2];
        if (!row[3].empty()) {
            EXPECT_TRUE(std::filesystem::exists(std::string(MIREVA_SOURCE_DIR) + "/content/voice/" + row[3] + ".ogg"))
                << row[3];
        }
    }
    // Fails on an unknown kind letter as well as on a table that lacks one of the two kinds.
    EXPECT_EQ(kinds, (std::set<std::string>{"Q", "S"}));
    EXPECT_EQ(greetedQuests.count(0), 1u);  // the hub greets with no quest accepted
}
