#pragma once
// A group of "enemygroup.csv": the monsters that one battle fights.
#include <map>
#include <string>
#include <vector>

#include "kari/MasterTable.h"

struct EnemyGroup {
    // A group's key is dungeon * kDungeonKey + group.
    static constexpr int kDungeonKey = 100;
    // Wraps like the 32-bit key it is rather than overflowing on a wild number.
    static int key(int dungeon, int group) {
        return static_cast<int>(static_cast<long long>(dungeon) * kDungeonKey + group);
    }

    // Reads "enemygroup.csv"; false when the file cannot be read.
    static bool createEnemyGroupList(std::map<int, EnemyGroup>& groups);
    // Rows with fewer than 7 cells are skipped; the first row of a key stays.
    static void readRows(const CsvRows& rows, std::map<int, EnemyGroup>& groups);

    int dungeon = 0;
    int group = 0;
    std::string formation;
    std::string background;
    std::vector<int> enemies;
    int noEscape = 0;
};
