#pragma once
// A monster of "enemy.csv". Battles fight clones of these records at the level they set.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kari/BaseData.h"
#include "kari/MasterTable.h"

class Enemy {
public:
    static constexpr int kFurtherCount = 7;

    virtual ~Enemy() = default;

    // Reads "enemy.csv"; false when the file cannot be read.
    static bool createEnemyList(std::map<int, std::unique_ptr<Enemy>>& enemies);
    // Rows with fewer than 17 cells are skipped; the first row of a number stays.
    static void readRows(const CsvRows& rows, std::map<int, std::unique_ptr<Enemy>>& enemies);

    // Sets the level and computes the values and the display name; a class
    // without a growth rule ends the program naming the class and the enemy.
    void setLevel(int level, const BaseDataList& baseData);
    // A copy of the table data and values; the caller sets the level, slot and number.
    std::unique_ptr<Enemy> clone() const;

    int slot = 0;
    int tableNo = 0;  // column 0, the key of the table
    int classId = 0;
    int aiMode = 0;
    int expPercent = 0;
    int goldPercent = 0;
    StatArray percent{};  // MP is always 0
    int level = 0;
    int hp = 0;
    int maxHp = 0;
    int mp = 0;
    int maxMp = 0;
    int attack = 0;
    int defence = 0;
    int magic = 0;
    int magicResist = 0;
    std::string name;
    std::string charaName;
    std::string displayName;
    int further[kFurtherCount] = {};
    std::vector<int> skills;
    int aiRange = 0;
    int dropItem1 = 0;
    int dropItem2 = 0;
    int enemyNo = 0;
};
