/*
 * Loads the skill table into a map keyed by skill id, where the first row with an id wins. The
 * ailment cell is the only one whose meaning depends on how many numbers it holds.
 */
#include "kari/Skill.h"

#include "core/StringUtil.h"

namespace {
constexpr std::size_t kMinCells = 13;
constexpr std::size_t kAilmentColumn = 10;
}

bool Skill::createSkillList(std::map<int, Skill>& skills) {
    CsvRows rows;
    if (!mastertable::read("skill.csv", rows)) return false;
    readRows(rows, skills);
    return true;
}

void Skill::readRows(const CsvRows& rows, std::map<int, Skill>& skills) {
    using namespace mastertable;
    for (const CsvRow& row : rows) {
        if (row.size() < kMinCells || number(row, 0) == 0) continue;
        Skill skill;
        skill.id = number(row, 0);
        skill.name = row[1];
        skill.power = number(row, 2);
        skill.mpCost = number(row, 3);
        skill.learningCost = number(row, 4);
        skill.actionNo = number(row, 5);
        skill.kind = number(row, 6);
        skill.farRange = number(row, 7);
        skill.nearRange = number(row, 8);
        skill.flag = number(row, 9) != 0 ? 1 : 0;
        const std::vector<int> ailment = numberList(row, kAilmentColumn);
        // One number sets the bits and keeps the default chance of 20; two, such as 4 and 35, set
        // bits 4 and chance 35. Any other length leaves no ailment.
        if (ailment.size() == 1 || ailment.size() == 2) skill.ailmentBits = ailment[0];
        if (ailment.size() == 2) skill.ailmentChance = ailment[1];
        skill.category = number(row, 11);
        skill.description = row[12];
        skills.emplace(skill.id, skill);
    }
}
