/*
 * Reads the monster groups of "enemygroup.csv" and stores them under one integer made from dungeon
 * and group number.
 */
#include "kari/EnemyGroup.h"

namespace {
constexpr std::size_t kMinCells = 7;
constexpr std::size_t kFirstEnemyColumn = 5;
}

bool EnemyGroup::createEnemyGroupList(std::map<int, EnemyGroup>& groups) {
    CsvRows rows;
    if (!mastertable::read("enemygroup.csv", rows)) return false;
    readRows(rows, groups);
    return true;
}

void EnemyGroup::readRows(const CsvRows& rows, std::map<int, EnemyGroup>& groups) {
    using namespace mastertable;
    for (const CsvRow& row : rows) {
        if (row.size() < kMinCells) continue;
        EnemyGroup group;
        group.dungeon = number(row, 0);
        group.group = number(row, 1);
        group.formation = row[2];
        group.background = row[3];
        group.noEscape = number(row, 4);
        // Every other cell names an enemy; the cells between them are notes.
        for (std::size_t column = kFirstEnemyColumn; column < row.size(); column += 2) {
            // Zeros leave no gap: enemy cells 4, 0, 6 give a list of two.
            const int enemy = number(row, column);
            if (enemy != 0) group.enemies.push_back(enemy);
        }
        // Dungeon 3, group 12 is stored under 312. Group numbers must stay below 100: group 100 of
        // dungeon 3 would share key 400 with group 0 of dungeon 4.
        groups.emplace(key(group.dungeon, group.group), group);
    }
}
