/*
 * Reads a room's events from a table and finds the one that covers a given cell. Rows whose key
 * and quest fit become events with one or more rectangles of cells. The lookups walk the list in
 * order, test the flags first and the rectangles second, and return a pointer into the list, which
 * stays good only until the list changes. They also replace the caller's cell with the rectangle's
 * origin, the very pair that removeEventAt expects.
 */
#include "kari/dungeon/DungeonEvent.h"

#include "core/Bitset.h"
#include "core/Message.h"
#include "core/StringUtil.h"

namespace {

bool startsWith(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

// A negative number counts as a flag that is not set: as requiredFlag it keeps the event off, as
// doneFlag it does not block it.
bool flagSet(const Bitset& flags, int flag) { return flag >= 0 && flags.get(flag); }

// The first match in list order wins, so earlier rows take precedence where areas overlap. x and y
// change only on success.
DungeonEvent* findFirst(int& x, int& y, std::vector<DungeonEvent>& list, const Bitset& flags, const char* prefix) {
    for (DungeonEvent& e : list) {
        if (prefix && !startsWith(e.kind, prefix)) continue;
        int ox = 0, oy = 0;
        if (e.isEnabled(flags) && e.holds(x, y, ox, oy)) {
            x = ox;
            y = oy;
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

// Zero means no condition, for both flags.
bool DungeonEvent::isEnabled(const Bitset& flags) const {
    return (requiredFlag == 0 || flagSet(flags, requiredFlag)) && (doneFlag == 0 || !flagSet(flags, doneFlag));
}

bool DungeonEvent::holds(int x, int y, int& originX, int& originY) const {
    for (const Area& a : areas) {
        if (x >= a.x && x <= a.x + a.w - 1 && y >= a.y && y <= a.y + a.h - 1) {
            originX = a.x;
            originY = a.y;
            return true;
        }
    }
    return false;
}

int DungeonEvent::valueNumber() const { return toInt(value); }

DungeonEvent* DungeonEvent::findEvent(int& x, int& y, std::vector<DungeonEvent>& list, const Bitset& flags) {
    return findFirst(x, y, list, flags, nullptr);
}

DungeonEvent* DungeonEvent::findMonsterEvent(int& x, int& y, std::vector<DungeonEvent>& list, const Bitset& flags) {
    return findFirst(x, y, list, flags, "monste");
}

// Compares with the origin of an area, not with cells inside it, and removes the whole event with
// its other areas. It returns at once because erase invalidates the iterators.
void DungeonEvent::removeEventAt(int x, int y, std::vector<DungeonEvent>& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        for (const Area& a : it->areas) {
            if (a.x == x && a.y == y) {
                list.erase(it);
                return;
            }
        }
    }
}

// Areas are split by @, corners by a dash, and both corners are included: 3,4-5,6@8,2 gives a 3 by
// 3 area at 3,4 and a single cell at 8,2.
std::vector<Area> DungeonEvent::parseAreas(const std::string& text, int key, int no) {
    std::vector<Area> areas;
    for (const std::string& part : splitString(text, '@')) {
        const std::vector<std::string> corners = splitString(part, '-');
        if (corners.size() == 2) {
            const std::vector<std::string> a = splitString(corners[0], ',');
            const std::vector<std::string> b = splitString(corners[1], ',');
            if (a.size() != 2 || b.size() != 2)
                g_message.fatal("DungeonEvent::loadDungeonEventFile error: dun%d no%d %s", key, no, part.c_str());
            const int x1 = toInt(a[0]), y1 = toInt(a[1]), x2 = toInt(b[0]), y2 = toInt(b[1]);
            areas.emplace_back(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
        } else if (corners.size() == 1) {
            const std::vector<std::string> a = splitString(corners[0], ',');
            if (a.size() != 2)
                g_message.fatal("DungeonEvent::loadDungeonEventFile error2: dun%d no%d %s", key, no, part.c_str());
            areas.emplace_back(toInt(a[0]), toInt(a[1]), 1, 1);
        } else {
            g_message.fatal("DungeonEvent::loadDungeonEventFile error3: dun%d no%d %s", key, no, part.c_str());
        }
    }
    return areas;
}

void DungeonEvent::loadRows(const CsvRows& rows, int key, int quest, std::vector<DungeonEvent>& list) {
    for (const CsvRow& row : rows) {
        if (row.size() < kColumns || mastertable::number(row, 0) != key) continue;
        DungeonEvent e;
        e.key = key;
        e.no = mastertable::number(row, 1);
        e.areas = parseAreas(row[2], key, e.no);
        e.kind = row[5];
        // Column 10 is read as a monster number only for kinds that start with monster; the same
        // cell is also kept as text in value.
        e.monsterNo = startsWith(e.kind, "monster") ? mastertable::number(row, 10) : 0;
        e.quest = mastertable::number(row, 11);
        // Quest 0 fits whichever quest is accepted. The areas are parsed before this test, so a
        // malformed one is reported even for a row that would be skipped.
        if (e.quest != 0 && e.quest != quest) continue;
        e.text = row[3];
        e.trigger = row[4];
        e.argument = row[6];
        e.requiredFlag = mastertable::number(row, 7);
        e.doneFlag = mastertable::number(row, 8);
        e.setDone = mastertable::number(row, 9) != 0;
        e.value = row[10];
        list.push_back(std::move(e));
    }
}

bool DungeonEvent::loadDungeonEventFile(int key, int quest, std::vector<DungeonEvent>& list) {
    CsvRows rows;
    if (mastertable::read(kFile, rows)) loadRows(rows, key, quest, list);
    return false;
}
