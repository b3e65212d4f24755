#pragma once
// A skit of "skit.csv": a short scene that a dungeon offers once its conditions hold.
#include <map>
#include <string>
#include <vector>

#include "kari/MasterTable.h"

class Skit {
public:
    // Skits of one room share dungeon * kDungeonKey + room * kRoomKey and are
    // numbered from 0 in file order; a room holds at most kRoomKey of them.
    static constexpr int kDungeonKey = 100000;
    static constexpr int kRoomKey = 100;

    virtual ~Skit() = default;

    // Reads "skit.csv"; false when the file cannot be read.
    static bool createSkitList(std::map<int, Skit>& skits);
    // Rows with fewer than 12 cells are skipped; a row past the 100th of its
    // room is logged and dropped (its key would be the next room's).
    static void readRows(const CsvRows& rows, std::map<int, Skit>& skits);

    int number = 0;
    std::string title;
    int dungeon = 0;
    int room = 0;
    int quest = 0;
    int killEnemy = 0;
    int killCount = 0;
    std::vector<int> allFlags;
    std::vector<int> anyFlags;
    std::vector<int> noFlags;
    int seenFlag = 0;
    std::string script;
    int minRoomMoves = 0;
};
