#pragma once
// An item of "item.csv": what the party can carry, buy and use.
#include <map>
#include <string>

#include "kari/MasterTable.h"

class Item {
public:
    // The first character of the type cell.
    static constexpr char kEquipment = 'B';
    static constexpr char kHeal = 'H';
    static constexpr char kCure = 'C';
    static constexpr char kRevive = 'D';

    virtual ~Item() = default;

    // Reads "item.csv"; false when the file cannot be read.
    static bool createItemList(std::map<int, Item>& items);
    // Rows with fewer than 10 cells, an id of 0 or an empty type cell are skipped;
    // the first row of an id stays.
    static void readRows(const CsvRows& rows, std::map<int, Item>& items);

    int id = 0;
    std::string name;
    std::string description;
    char type = 0;
    int value1 = 0;  // heal: HP; cure: ailment bits; revive: HP
    int price = 0;
    int column7 = 0;
    int column6 = 0;
    int target = 0;  // 0: used on one chosen member
    int value2 = 0;  // heal: MP; cure: HP
};
