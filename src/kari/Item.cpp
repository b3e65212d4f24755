#include "kari/Item.h"

namespace {
constexpr std::size_t kMinCells = 10;
}

bool Item::createItemList(std::map<int, Item>& items) {
    CsvRows rows;
    if (!mastertable::read("item.csv", rows)) return false;
    readRows(rows, items);
    return true;
}

void Item::readRows(const CsvRows& rows, std::map<int, Item>& items) {
    using namespace mastertable;
    for (const CsvRow& row : rows) {
        // The type is the first character of its cell, so a row without one has no type to give.
        if (row.size() < kMinCells || number(row, 0) == 0 || row[2].empty()) continue;
        Item item;
        item.id = number(row, 0);
        item.name = row[1];
        item.type = row[2][0];
        item.value1 = number(row, 3);
        item.value2 = number(row, 4);
        item.target = number(row, 5);
        item.column6 = number(row, 6);
        item.column7 = number(row, 7);
        item.price = number(row, 8);
        item.description = row[9];
        items.emplace(item.id, item);
    }
}
