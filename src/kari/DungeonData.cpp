/*
 * Copies each sufficiently long row of "dungeon.csv" into a record stored by value under its
 * dungeon number.
 */
#include "kari/DungeonData.h"

namespace {
constexpr std::size_t kMinCells = 13;
}

bool DungeonData::createDungeonList(std::map<int, DungeonData>& dungeons) {
    CsvRows rows;
    if (!mastertable::read("dungeon.csv", rows)) return false;
    readRows(rows, dungeons);
    return true;
}

void DungeonData::readRows(const CsvRows& rows, std::map<int, DungeonData>& dungeons) {
    using namespace mastertable;
    for (const CsvRow& row : rows) {
        // Cell 12 is the last one read, so 13 cells are enough for every index below.
        if (row.size() < kMinCells) continue;
        DungeonData dungeon;
        // The qualification is needed: inside this class, plain "number" names the data member,
        // which hides the table function despite the using directive.
        dungeon.number = mastertable::number(row, 0);
        dungeon.name = row[1];
        dungeon.bgm = row[2];
        dungeon.battleBgm = row[3];
        dungeon.text = row[4];
        dungeon.openFlag = mastertable::number(row, 5);
        dungeon.startRoom = mastertable::number(row, 6);
        dungeon.startX = mastertable::number(row, 7);
        dungeon.startY = mastertable::number(row, 8);
        dungeon.extra = mastertable::number(row, 9);
        dungeon.expBase = mastertable::number(row, 10);
        dungeon.goldBase = mastertable::number(row, 11);
        dungeon.respawn = mastertable::number(row, 12);
        dungeons.emplace(dungeon.number, dungeon);
    }
}
