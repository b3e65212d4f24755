#pragma once
// A skill of "skill.csv": a technique, attack spell, heal, cure or revive.
#include <map>
#include <string>

#include "kari/MasterTable.h"

class Skill {
public:
    static constexpr int kDefaultAilmentChance = 20;

    virtual ~Skill() = default;

    // Reads "skill.csv"; false when the file cannot be read.
    static bool createSkillList(std::map<int, Skill>& skills);
    // Rows with fewer than 13 cells or an id of 0 are skipped.
    static void readRows(const CsvRows& rows, std::map<int, Skill>& skills);

    int id = 0;
    int power = 0;
    int mpCost = 0;
    std::string name;
    std::string description;
    int learningCost = 0;
    int actionNo = 0;
    int kind = 0;
    int farRange = 0;
    int nearRange = 0;
    unsigned char flag = 0;
    int ailmentBits = 0;
    int ailmentChance = kDefaultAilmentChance;
    int category = 0;  // 0 ordinary, 1 special, 2 ultimate
};
