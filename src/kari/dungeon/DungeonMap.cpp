/*
 * Turns the rows of a dungeon's map list into pieces, and those into the picture quads of the
 * overview map. The constructor loads sheet and pieces once; setRoom then rebuilds the draw list
 * from the visited flags, and draw sends that list to the sheet. Flags set after setRoom show only
 * once it is called again.
 */
#include "kari/dungeon/DungeonMap.h"

#include <cstdio>

#include "core/FlagValue.h"
#include "core/Message.h"
#include "core/StringUtil.h"
#include "gui/TexturePacker.h"

namespace {
constexpr std::size_t kColumns = 5;
}

DungeonMap::DungeonMap(FlagValue& flags, int dungeon, DirectGraphic* graphics, ImageLayer* images)
    : m_flags(flags), m_dungeonNo(dungeon) {
    char list[64], picture[64], sheet[64];
    std::snprintf(list, sizeof list, "dun%dmap.txt", dungeon);
    std::snprintf(picture, sizeof picture, "dun%dmap.png", dungeon);
    std::snprintf(sheet, sizeof sheet, "dun%dmap.xml", dungeon);
    if (graphics && images) m_sheet = std::make_unique<TexturePacker>(*graphics, *images, picture, sheet);
    CsvRows rows;
    if (mastertable::read(list, rows)) loadRows(rows);
}

DungeonMap::~DungeonMap() = default;

void DungeonMap::loadRows(const CsvRows& rows) {
    m_pieces.clear();
    for (const CsvRow& row : rows) {
        if (row.size() < kColumns || row[0].empty()) continue;
        MapPiece piece;
        const std::string& name = row[0];
        // "h12" gives roomA 12 and leaves roomB 0, which setRoom takes as the mark of a room
        // piece; "y3-7" gives 3 and 7.
        if (name[0] == 'h') {
            piece.roomA = toInt(name.substr(1));
        } else if (name[0] == 'y') {
            const std::vector<std::string> rooms = splitString(name.substr(1), '-');
            if (rooms.size() != 2) g_message.fatal("DungeonMap::loadFile error2:%s", name.c_str());
            piece.roomA = toInt(rooms[0]);
            piece.roomB = toInt(rooms[1]);
        } else {
            g_message.fatal("DungeonMap::loadFile error1:%s", name.c_str());
        }
        piece.x = toInt(row[1]);
        piece.y = toInt(row[2]);
        piece.name = name;
        m_pieces.push_back(std::move(piece));
    }
}

// Room 15 of dungeon 2 has flag 6000 + 200 * 2 + 15 = 6415.
bool DungeonMap::visited(int room) const { return m_flags.getFlags().get(visitedFlag(m_dungeonNo, room)); }

void DungeonMap::setRoom(int room) {
    m_drawItems.clear();
    for (const MapPiece& p : m_pieces) {
        // A passage needs both its ends visited and is half transparent even beside the current
        // room.
        if (p.roomB != 0) {
            if (visited(p.roomA) && visited(p.roomB)) m_drawItems.push_back({kHalf, p.y, p.x, p.name});
            continue;
        }
        // The current room is listed even when its visited flag is not set yet.
        if (p.roomA == room) m_drawItems.push_back({kOpaque, p.y, p.x, p.name});
        if (visited(p.roomA)) m_drawItems.push_back({p.roomA == room ? kOpaque : kHalf, p.y, p.x, p.name});
    }
}

void DungeonMap::draw() {
    if (!m_sheet) return;
    m_sheet->clearQuads();
    const int percent = static_cast<int>(scale * 100.0f);
    // Walked backwards, so pieces from earlier rows are added last.
    for (auto it = m_drawItems.rbegin(); it != m_drawItems.rend(); ++it) {
        if (!m_sheet->findSprite(it->name)) continue;
        m_sheet->addQuadByName(it->name, float(it->x) * scale, float(it->y) * scale, it->colour, percent);
    }
    m_sheet->flushQuads();
}
