#pragma once
// Equipment of "buki.csv": an item that a member wears in one of its slots.
#include <map>
#include <set>

#include "kari/Item.h"

class Buki : public Item {
public:
    // Which slots take it.
    enum class Kind { Weapon = 1, Armour = 2, Accessory = 3 };

    // Reads "buki.csv" over the items already read; false when the file cannot be read.
    static bool createBukiList(std::map<int, Buki>& bukis, const std::map<int, Item>& items);
    // Rows with fewer than 10 cells, an id of 0 or an empty name cell are skipped;
    // a row whose id has no item ends the program.
    static void readRows(const CsvRows& rows, std::map<int, Buki>& bukis, const std::map<int, Item>& items);

    int kind = 0;
    StatArray bonus{};
    std::set<int> allowedMembers;
};
