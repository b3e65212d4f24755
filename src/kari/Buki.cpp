/*
 * Builds equipment records by laying the rows of "buki.csv" over items loaded earlier, so the item
 * table must be filled first.
 */
#include "kari/Buki.h"

#include "core/Message.h"
#include "core/StringUtil.h"

namespace {
constexpr std::size_t kMinCells = 10;
constexpr std::size_t kFirstBonusColumn = 3;
}

bool Buki::createBukiList(std::map<int, Buki>& bukis, const std::map<int, Item>& items) {
    CsvRows rows;
    if (!mastertable::read("buki.csv", rows)) return false;
    readRows(rows, bukis, items);
    return true;
}

void Buki::readRows(const CsvRows& rows, std::map<int, Buki>& bukis, const std::map<int, Item>& items) {
    using namespace mastertable;
    for (const CsvRow& row : rows) {
        if (row.size() < kMinCells || number(row, 0) == 0 || row[1].empty()) continue;
        const int id = number(row, 0);
        const auto item = items.find(id);
        if (item == items.end()) g_message.fatal("Buki::createBukiList error no:%d", id);
        Buki buki;
        // Copies the whole Item part; the lines below then replace what differs for equipment, so
        // they must come after it.
        static_cast<Item&>(buki) = item->second;
        buki.id = id;
        buki.type = kEquipment;
        buki.value1 = buki.value2 = buki.target = 0;
        buki.kind = number(row, 2);
        for (std::size_t i = 0; i < kStatCount; ++i) buki.bonus[i] = number(row, kFirstBonusColumn + i);
        // "1#3#3" allows members 1 and 3; the set drops repeats.
        for (const std::string& piece : splitString(row[9], '#')) {
            if (!piece.empty()) buki.allowedMembers.insert(toInt(piece));
        }
        // The first row of an id stays.
        bukis.emplace(id, buki);
    }
}
