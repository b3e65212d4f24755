/*
 * Loads the base value and growth of each stat per class, and looks a class up for code that
 * computes values at a level.
 */
#include "kari/BaseData.h"

#include "core/Message.h"

namespace {
constexpr std::size_t kMinCells = 14;
// Stat i has its base in cell 2 + 2i and its growth in the next: stat 3 uses cells 8 and 9.
constexpr std::size_t kFirstValueColumn = 2;
}

bool createBaseDataList(BaseDataList& list) {
    CsvRows rows;
    if (!mastertable::read("basedata.csv", rows)) return false;
    readBaseDataRows(rows, list);
    return true;
}

void readBaseDataRows(const CsvRows& rows, BaseDataList& list) {
    using namespace mastertable;
    for (const CsvRow& row : rows) {
        if (row.size() < kMinCells) continue;
        auto data = std::make_unique<BaseData>();
        data->classId = number(row, 0);
        for (std::size_t i = 0; i < kStatCount; ++i) {
            data->base[i] = number(row, kFirstValueColumn + 2 * i);
            data->growth[i] = number(row, kFirstValueColumn + 2 * i + 1);
        }
        list.emplace(data->classId, std::move(data));
    }
}

// The reference points into the list and lasts as long as its entry.
const BaseData& findBaseData(const BaseDataList& list, int classId, const char* who, int whoId) {
    const auto found = list.find(classId);
    if (found == list.end() || !found->second) {
        g_message.fatal("basedata.csv has no class %d (%s %d)", classId, who, whoId);
    }
    return *found->second;
}
