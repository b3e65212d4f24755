#pragma once
// One event of a dungeon room, a row of "dungeon_event.csv": where it lies
// (areas of tiles), what fires it, what it does and the flags that gate it.
#include <string>
#include <vector>

#include "core/Area.h"
#include "kari/MasterTable.h"

class Bitset;

class DungeonEvent {
public:
    static constexpr const char* kFile = "dungeon_event.csv";
    static constexpr std::size_t kColumns = 12;

    // Appends the events of the room key (dungeon * 1000 + room) that belong
    // to every quest or to the accepted one. Always false, as callers expect.
    static bool loadDungeonEventFile(int key, int quest, std::vector<DungeonEvent>& list);
    // The same from rows already read.
    static void loadRows(const CsvRows& rows, int key, int quest, std::vector<DungeonEvent>& list);
    // The areas text "x,y" or "x1,y1-x2,y2" parts joined by '@'; fatal when malformed.
    static std::vector<Area> parseAreas(const std::string& text, int key, int no);

    // The first enabled event with an area holding (x, y); x, y become that
    // area's origin. Null (x, y unchanged) when there is none.
    static DungeonEvent* findEvent(int& x, int& y, std::vector<DungeonEvent>& list, const Bitset& flags);
    // The same among the monster and monster pit events.
    static DungeonEvent* findMonsterEvent(int& x, int& y, std::vector<DungeonEvent>& list, const Bitset& flags);
    // Removes the first event with an area whose origin is exactly (x, y).
    static void removeEventAt(int x, int y, std::vector<DungeonEvent>& list);

    bool isEnabled(const Bitset& flags) const;
    bool holds(int x, int y, int& originX, int& originY) const;
    const std::string& getArgument() const { return argument; }
    int valueNumber() const;

    int key = 0;
    int no = 0;
    int requiredFlag = 0;
    int doneFlag = 0;
    bool setDone = false;
    std::string text;
    std::string trigger;
    std::string kind;
    std::string argument;
    std::string value;
    std::vector<Area> areas;
    int monsterNo = 0;
    int quest = 0;
};
