#pragma once
// A quest of "quest.csv": a job the school hub offers between dungeons.
#include <map>
#include <string>
#include <vector>

#include "kari/MasterTable.h"

class Quest {
public:
    // The first character of the kind cell; any other is a dungeon-clear quest.
    static constexpr char kMain = 'Q';
    static constexpr char kMonster = 'M';
    static constexpr char kItem = 'I';

    virtual ~Quest() = default;

    // Reads "quest.csv"; false when the file cannot be read.
    static bool createQuestList(std::map<int, Quest>& quests);
    // Rows with fewer than 19 cells, an id not above 0 or an empty kind cell are skipped.
    static void readRows(const CsvRows& rows, std::map<int, Quest>& quests);

    int id = 0;
    std::string name;
    std::string description;
    int requiredFlag = 0;
    int firstEpisode = 0;
    int endEpisode = 0;
    std::vector<int> members;
    int dungeon = 0;
    int targetCount = 0;
    int targetId = 0;
    int completionFlag = 0;
    int acceptanceFlag = 0;
    char kind = 0;
    std::string acceptanceScript;
    int acceptanceScriptFlag = 0;
    int rewardGold = 0;
    int rewardExperience = 0;
    std::string completionScript;
    int battleFactor = 0;
};
