// The event table: areas, quest filter, lookups and removal.
#include <gtest/gtest.h>

#include "core/Bitset.h"
#include "kari/dungeon/DungeonEvent.h"

namespace {

// Builds one 12-field table row as text, always for room 1001. Counting from zero, the required
// and done flags are fields 7 and 8 and the quest is field 11. Field 10 is 5 in each row.
CsvRow row(const std::string& areas, const std::string& kind, int quest = 0, int required = 0, int done = 0) {
    return {"1001",
            "1",
            areas,
            "text",
            "key",
            kind,
            "arg",
            std::to_string(required),
            std::to_string(done),
            "0",
            "5",
            std::to_string(quest)};
}

TEST(DungeonEventTable, AreasAreTilesAndRectanglesJoinedByAtSigns) {
    const std::vector<Area> areas = DungeonEvent::parseAreas("3,4@10,5-12,8", 1001, 1);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ((std::vector<int>{areas[0].x, areas[0].y, areas[0].w, areas[0].h}), (std::vector<int>{3, 4, 1, 1}));
    EXPECT_EQ((std::vector<int>{areas[1].x, areas[1].y, areas[1].w, areas[1].h}), (std::vector<int>{10, 5, 3, 4}));
    // Width and height are end minus start plus one, so 10,5-12,8 gives 3 by 4. Swapped corners
    // are not put in order: 10 - 12 + 1 = -1 and 5 - 8 + 1 = -2, and (11, 6) between them is not
    // held.
    const Area backwards = DungeonEvent::parseAreas("12,8-10,5", 1001, 1).front();
    EXPECT_EQ(backwards.w, -1);
    EXPECT_EQ(backwards.h, -2);
    int x = 11, y = 6;
    DungeonEvent e;
    e.areas = {backwards};
    EXPECT_FALSE(e.holds(x, y, x, y));
}

TEST(DungeonEventTable, MalformedAreasStopWithTheirMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {"3;4", "error2: dun1001 no7 3;4"},
        {"", "error2: dun1001 no7 "},
        {"1,2-3,4-5,6", "error3: dun1001 no7 1,2-3,4-5,6"},
        {"1,2-3", "error: dun1001 no7 1,2-3"},
    };
    // EXPECT_DEATH runs the call in a child process and matches the message as a regular
    // expression against its stderr, so one case's exit does not stop the next.
    for (const auto& [areas, message] : cases) EXPECT_DEATH(DungeonEvent::parseAreas(areas, 1001, 7), message) << areas;
}

TEST(DungeonEventTable, RowsOfTheRoomAndTheAcceptedQuestAreLoaded) {
    CsvRows rows = {row("1,1", "text"),
                    row("2,2", "text", 7),
                    {"1001", "1", "3,3", "text", "key", "text", "", "0", "0", "0", "0"},
                    row("4,4", "monster1"),
                    row("5,5", "text")};
    rows[4][0] = "1002";
    std::vector<DungeonEvent> none, seven;
    DungeonEvent::loadRows(rows, 1001, 0, none);
    DungeonEvent::loadRows(rows, 1001, 7, seven);
    ASSERT_EQ(none.size(), 2u);  // the quest row is away, the 11-field row ignored, room 1002 not ours
    // Both rows carry 5 in field 10, but only the monster1 row keeps it; the text row ends up with
    // 0.
    EXPECT_EQ(none[1].monsterNo, 5);
    EXPECT_EQ(none[0].monsterNo, 0);
    ASSERT_EQ(seven.size(), 3u);
    EXPECT_EQ(seven[1].quest, 7);
}

TEST(DungeonEventTable, LookupsFindTheFirstEnabledEventAndMoveToItsOrigin) {
    Bitset flags;
    std::vector<DungeonEvent> list;
    // All three areas cover tile (3, 3), so the lookups there are decided by list order, flags and
    // kind.
    DungeonEvent::loadRows({row("2,2-4,4", "text", 0, 5), row("1,1-3,3", "tbox"), row("3,3", "monster2")}, 1001, 0,
                           list);
    int x = 3, y = 3;
    ASSERT_EQ(DungeonEvent::findEvent(x, y, list, flags), &list[1]);  // the first needs flag 5
    EXPECT_EQ(std::pair(x, y), std::pair(1, 1));
    flags.set(5, true);
    // A successful lookup overwrites x and y with the event's origin, so both are set again before
    // the next call.
    x = 3, y = 3;
    EXPECT_EQ(DungeonEvent::findEvent(x, y, list, flags), &list[0]);
    x = 3, y = 3;
    EXPECT_EQ(DungeonEvent::findMonsterEvent(x, y, list, flags), &list[2]);
    EXPECT_EQ(std::pair(x, y), std::pair(3, 3));
    x = 9, y = 9;
    EXPECT_EQ(DungeonEvent::findEvent(x, y, list, flags), nullptr);
    EXPECT_EQ(std::pair(x, y), std::pair(9, 9));

    list[1].doneFlag = 8;
    flags.set(8, true);
    // Only the second area covers (1, 1), and its done flag is now set.
    x = 1, y = 1;
    EXPECT_EQ(DungeonEvent::findEvent(x, y, list, flags), nullptr);

    DungeonEvent::removeEventAt(3, 3, list);  // the origin of the monster, not inside the others' areas
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].kind, "tbox");
}

}  // namespace
