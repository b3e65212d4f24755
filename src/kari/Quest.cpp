/*
 * Loads the quest table into a map keyed by quest id. Rows that cannot form a quest are passed
 * over, and an id already in the map keeps its first entry.
 */
#include "kari/Quest.h"

namespace {
// The highest column read is 18, hence 19 cells.
constexpr std::size_t kMinCells = 19;
}

bool Quest::createQuestList(std::map<int, Quest>& quests) {
    CsvRows rows;
    if (!mastertable::read("quest.csv", rows)) return false;
    readRows(rows, quests);
    return true;
}

void Quest::readRows(const CsvRows& rows, std::map<int, Quest>& quests) {
    using namespace mastertable;
    for (const CsvRow& row : rows) {
        // The size test must stay first: it stops the evaluation before row[6] is touched on a
        // short row.
        if (row.size() < kMinCells || number(row, 0) <= 0 || row[6].empty()) continue;
        Quest quest;
        quest.id = number(row, 0);
        quest.name = row[1];
        quest.description = row[2];
        quest.requiredFlag = number(row, 3);
        quest.firstEpisode = number(row, 4);
        quest.endEpisode = number(row, 5);
        // Only the first character counts, so a cell "Q1" gives kMain.
        quest.kind = row[6][0];
        quest.members = numberList(row, 7);
        quest.targetId = number(row, 8);
        quest.targetCount = number(row, 9);
        quest.dungeon = number(row, 10);
        quest.completionFlag = number(row, 11);
        quest.acceptanceFlag = number(row, 12);
        quest.acceptanceScript = row[13];
        quest.acceptanceScriptFlag = number(row, 14);
        quest.rewardGold = number(row, 15);
        quest.rewardExperience = number(row, 16);
        quest.completionScript = row[17];
        quest.battleFactor = number(row, 18);
        quests.emplace(quest.id, quest);
    }
}
