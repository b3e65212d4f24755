#pragma once
// The overview map in the top-left corner of a dungeon: one picture piece per
// room ("h<room>") and per passage ("y<a>-<b>"), shown once visited, the
// current room opaque and the others half transparent.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kari/MasterTable.h"

class DirectGraphic;
class FlagValue;
class ImageLayer;
class TexturePacker;

class DungeonMap {
public:
    static constexpr int kVisitedFlagBase = 6000;
    static constexpr int kRoomsPerDungeon = 200;
    static constexpr std::uint32_t kOpaque = 0xFFFFFFFF, kHalf = 0x80FFFFFF;

    struct MapPiece {
        int roomB = 0;
        int roomA = 0;
        int y = 0;
        int x = 0;
        std::string name;
    };
    struct MapDrawItem {
        std::uint32_t colour = 0;
        int y = 0;
        int x = 0;
        std::string name;
    };

    // Loads "dun<d>map.txt" and the sheet "dun<d>map.png" / ".xml"; without
    // graphics (tests) the sheet is not made and draw does nothing.
    DungeonMap(FlagValue& flags, int dungeon, DirectGraphic* graphics, ImageLayer* images);
    virtual ~DungeonMap();

    static int visitedFlag(int dungeon, int room) { return kVisitedFlagBase + kRoomsPerDungeon * dungeon + room; }

    void loadRows(const CsvRows& rows);
    void setRoom(int room);
    void draw();

    int getDungeonNo() const { return m_dungeonNo; }
    const std::vector<MapPiece>& getPieces() const { return m_pieces; }
    const std::vector<MapDrawItem>& getDrawItems() const { return m_drawItems; }

    float scale = 1.0f;

private:
    bool visited(int room) const;

    FlagValue& m_flags;
    int m_dungeonNo;
    std::unique_ptr<TexturePacker> m_sheet;
    std::vector<MapPiece> m_pieces;
    std::vector<MapDrawItem> m_drawItems;
};
