/*
 * Loads the skit table into a map whose keys encode dungeon, room and order within the room. The
 * skits of one room therefore lie next to each other in the map, in file order.
 */
#include "kari/Skit.h"

#include "core/Logger.h"
#include "core/StringUtil.h"

namespace {
constexpr std::size_t kMinCells = 12;

std::vector<int> commaList(const CsvRow& row, std::size_t column) { return splitInts(row[column], ','); }
}  // namespace

bool Skit::createSkitList(std::map<int, Skit>& skits) {
    CsvRows rows;
    if (!mastertable::read("skit.csv", rows)) return false;
    readRows(rows, skits);
    return true;
}

void Skit::readRows(const CsvRows& rows, std::map<int, Skit>& skits) {
    using namespace mastertable;
    std::map<long long, int> perRoom;
    for (const CsvRow& row : rows) {
        if (row.size() < kMinCells) continue;
        Skit skit;
        // The namespace must be written out: inside the class the plain name finds the member
        // Skit::number first.
        skit.number = mastertable::number(row, 0);
        skit.title = row[1];
        skit.dungeon = mastertable::number(row, 2);
        skit.room = mastertable::number(row, 3);
        skit.quest = mastertable::number(row, 4);
        skit.allFlags = commaList(row, 5);
        skit.anyFlags = commaList(row, 6);
        skit.noFlags = commaList(row, 7);
        const std::vector<int> kills = commaList(row, 8);
        // Two numbers are enemy and count; a single one is the count alone and leaves killEnemy at
        // 0.
        if (kills.size() == 2) {
            skit.killEnemy = kills[0];
            skit.killCount = kills[1];
        } else if (kills.size() == 1) {
            skit.killCount = kills[0];
        }
        skit.seenFlag = mastertable::number(row, 9);
        skit.minRoomMoves = mastertable::number(row, 10);
        skit.script = row[11];
        // The third skit of dungeon 3, room 12 gets 300000 + 1200 + 2 = 301202.
        const long long location = static_cast<long long>(skit.dungeon) * kDungeonKey +
                                   static_cast<long long>(skit.room) * kRoomKey;
        // Dropped rows are counted too, so the log shows each one's true place in its room.
        const int position = perRoom[location]++;
        if (position >= kRoomKey) {
            Logger::print(&g_mainLog, "skit.csv: skit %d is number %d of dungeon %d room %d; a room holds %d, dropped",
                          skit.number, position + 1, skit.dungeon, skit.room, kRoomKey);
            continue;
        }
        skits.emplace(static_cast<int>(location + position), skit);
    }
}
