#pragma once
// A dungeon of "dungeon.csv": its name, music, start and rewards.
#include <map>
#include <string>

#include "kari/MasterTable.h"

class DungeonData {
public:
    virtual ~DungeonData() = default;

    // Reads "dungeon.csv"; false when the file cannot be read.
    static bool createDungeonList(std::map<int, DungeonData>& dungeons);
    // Rows with fewer than 13 cells are skipped; the first row of a number stays.
    static void readRows(const CsvRows& rows, std::map<int, DungeonData>& dungeons);

    int number = 0;
    int startRoom = 0;
    int startX = 0;
    int startY = 0;
    std::string name;
    std::string bgm;
    std::string battleBgm;
    std::string text;
    int openFlag = 0;
    int extra = 0;
    int expBase = 0;
    int goldBase = 0;
    int respawn = 0;
};
