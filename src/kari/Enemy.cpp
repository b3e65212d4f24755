/*
 * Loads monster records from "enemy.csv" and turns them into fighters. A table record holds
 * percentages, not final values; clone() copies it, and setLevel() on the copy combines the
 * percentages with the growth rule of its class. The table record itself stays unchanged by this.
 */
#include "kari/Enemy.h"

#include <string>

namespace {
constexpr std::size_t kMinCells = 17;

// Columns of the percentages in stat order; MP has none.
constexpr int kPercentColumn[kStatCount] = {7, -1, 8, 9, 10, 11};
}  // namespace

bool Enemy::createEnemyList(std::map<int, std::unique_ptr<Enemy>>& enemies) {
    CsvRows rows;
    if (!mastertable::read("enemy.csv", rows)) return false;
    readRows(rows, enemies);
    return true;
}

void Enemy::readRows(const CsvRows& rows, std::map<int, std::unique_ptr<Enemy>>& enemies) {
    using namespace mastertable;
    for (const CsvRow& row : rows) {
        if (row.size() < kMinCells) continue;
        const int key = number(row, 0);
        // Checked before the record is built, so the first row of a number wins.
        if (enemies.count(key) != 0) continue;
        auto enemy = std::make_unique<Enemy>();
        enemy->tableNo = key;
        enemy->name = row[1];
        enemy->classId = number(row, 2);
        enemy->aiMode = number(row, 3);
        enemy->level = number(row, 4);
        enemy->expPercent = number(row, 5);
        enemy->goldPercent = number(row, 6);
        for (std::size_t i = 0; i < kStatCount; ++i) {
            // The -1 column must be caught before the read, since it is no valid cell index; that
            // stat gets 0.
            enemy->percent[i] = kPercentColumn[i] < 0 ? 0 : number(row, kPercentColumn[i]);
        }
        enemy->charaName = row[12];
        enemy->skills = numberList(row, 13);
        enemy->aiRange = number(row, 14);
        enemy->dropItem1 = number(row, 15);
        enemy->dropItem2 = number(row, 16);
        enemies.emplace(key, std::move(enemy));
    }
}

// Works from the stored percentages rather than the current values, so it can be repeated with
// another level. Each call also refills HP and MP to their maximum.
void Enemy::setLevel(int newLevel, const BaseDataList& baseData) {
    const BaseData& rule = findBaseData(baseData, classId, "enemy", tableNo);
    StatArray values{};
    for (std::size_t i = 0; i < kStatCount; ++i) {
        values[i] = mastertable::levelValue(percent[i], newLevel, rule.growth[i], rule.base[i]);
    }
    hp = maxHp = statOf(values, Stat::Hp);
    mp = maxMp = statOf(values, Stat::Mp);
    attack = statOf(values, Stat::Attack);
    defence = statOf(values, Stat::Defence);
    magic = statOf(values, Stat::Magic);
    magicResist = statOf(values, Stat::MagicResist);
    level = newLevel;
    // Built from the unchanged name, so the suffix does not pile up: "Slime" at level 5 reads
    // "Slime LV:5".
    displayName = name + " LV:" + std::to_string(newLevel);
}

// The copy has no display name until setLevel() is called on it.
std::unique_ptr<Enemy> Enemy::clone() const {
    auto copy = std::make_unique<Enemy>(*this);
    copy->displayName.clear();
    copy->slot = 0;
    copy->enemyNo = 0;
    return copy;
}
