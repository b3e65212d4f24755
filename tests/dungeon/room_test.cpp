// Entering rooms and setting up their events: flags, views, grids, and
// events that reach past the map's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "dungeon/dungeon_fixture.h"
#include "kari/dungeon/DungeonMap.h"

namespace {

using dungeontest::DungeonWorld;
using dungeontest::flatRoom;
using dungeontest::tmx;

class RoomTest : public DungeonWorld {};

TEST_F(RoomTest, EnteringARoomMarksItVisitedAndStartsItsInitScript) {
    writeRoom(3, 30, 30);
    writeEvents(3, {});
    enter(3, 2, 5);
    EXPECT_TRUE(flags.getFlags().get(DungeonMap::visitedFlag(1, 3)));
    EXPECT_EQ(flags.getFlags().get(6203), true);
    EXPECT_EQ(scene.scripts.back(), "dun_init1-3.scr");
    EXPECT_EQ(state().drawSkipFrames, 1);
    EXPECT_EQ(state().maxScrollX, -320);
    EXPECT_EQ(state().maxScrollY, 192);
    EXPECT_EQ(kari->getCurrentDungeon(), 1);
    EXPECT_FALSE(scene.saveEnabled);

    writeMap(4, 6, 40, 22);
    writeMap(4, 5, 40, 22);
    dungeon->goDungeon(4, 6, 1, 1);
    EXPECT_EQ(state().drawSkipFrames, 0);  // a room whose first frame is drawn
    EXPECT_EQ(std::pair(state().maxScrollX, state().maxScrollY), std::pair(0, 0));
    dungeon->goDungeon(4, 5, 1, 1);
    EXPECT_EQ(state().drawSkipFrames, 1);
}

TEST_F(RoomTest, ThePlayerStandsOnItsTileWithTheViewAroundIt) {
    writeRoom(1, 100, 40);
    writeEvents(1, {});
    const struct {
        int x, y, viewX, viewY;
    } cases[] = {{10, 30, 0, 512}, {50, 15, 960, 128}, {95, 5, 1920, 0}, {19, 11, 0, 0}};
    enter(1, 0, 0);
    for (const auto& c : cases) {
        dungeon->setPlayerPosition(c.x, c.y);
        EXPECT_EQ(std::pair(state().scrollX, state().scrollY), std::pair(c.viewX, c.viewY)) << c.x << "," << c.y;
        EXPECT_EQ(std::pair(player().x, player().height), std::pair(c.x * 32, c.y * 32));
    }
}

TEST_F(RoomTest, FalseWallsBuildWallsBelowTheirTopRowAndTriggersBesideThem) {
    writeRoom(1, 20, 12);
    writeEvents(1,
                {"1,\"10,5-11,8\",wall,attack,nisekabe,,0,0,0,0,0", "2,\"3,2-4,3\",floor,key,niseyuka,moss,0,0,0,0,0"});
    enter(1, 1, 11);
    const DungeonGrid& g = state().grid;
    for (int y = 5; y <= 8; ++y) {
        const int wall = y == 5 ? 0 : 1, code = y == 5 ? 0 : 7;
        EXPECT_EQ(g.wall(10, y), wall) << y;
        EXPECT_EQ(g.wall(11, y), wall) << y;
        EXPECT_EQ(g.event(9, y), code) << y;
        EXPECT_EQ(g.event(12, y), code) << y;
        EXPECT_EQ(g.event(10, y), 0) << y;
    }
    EXPECT_EQ(std::pair(g.event(3, 2), g.event(4, 2)), std::pair(3, 3));  // a false floor's top row
    EXPECT_EQ(std::pair(g.wall(3, 3), g.wall(4, 3)), std::pair(1, 1));
    ASSERT_EQ(state().fakeList.size(), 2u);
    EXPECT_EQ(state().fakeList[0].name, "nisekabe");
    EXPECT_EQ(state().fakeList[1].name, "moss");
}

TEST_F(RoomTest, EventsAndScriptsThatReachPastTheMapTouchOnlyCellsInsideIt) {
    writeRoom(1, 20, 12, flatRoom(20, 12, 11));
    writeEvents(1, {"1,\"0,5-3,8\",left,attack,nisekabe,,0,0,0,0,0", "2,\"17,5-19,8\",right,attack,nisekabe,,0,0,0,0,0",
                    "3,\"18,10-25,14\",off the map,key,text,[x],0,0,0,0,0", "4,\"0,10\",edge heal,key,heal,,0,0,0,0,0",
                    "6,\"30,30\",far box,key,tbox,1,0,0,0,0,0"});
    enter(1, 5, 11);
    const DungeonGrid& g = state().grid;
    EXPECT_EQ(g.event(4, 6), 7);
    EXPECT_EQ(g.event(16, 6), 7);
    EXPECT_EQ(g.wall(19, 8), 1);
    EXPECT_EQ(g.event(19, 10), 3);
    EXPECT_EQ(g.event(0, 10), 3);
    EXPECT_EQ(g.event(1, 10), 3);
    EXPECT_EQ(g.event(19, 9), 0);  // (-1, 10) did not wrap into the row above
    // Cells (-1, 5) and (20, 4) would land on (19, 4) and (0, 5) if the index wrapped.
    for (const auto& [x, y] : {std::pair{-1, 5}, {20, 4}, {50, 50}, {0, -1}}) dungeon->setMap(x, y, 1);
    EXPECT_EQ(g.wall(19, 4), 0);
    EXPECT_EQ(g.wall(0, 5), 0);
    // A crumbling block at the map's corner opens only what lies inside.
    state().crumbleList.push_back({"nisekabe", 10, g.cellOf(17, 8)});
    frame(3);
    EXPECT_TRUE(state().crumbleList.empty());
    EXPECT_EQ(g.wall(17, 11), 0);
    EXPECT_EQ(g.wall(16, 11), 1);
}

TEST_F(RoomTest, TriggerFlagsDoneFlagsAndScriptWritesAcrossARefresh) {
    writeRoom(1, 20, 12, flatRoom(20, 12, 11));
    writeEvents(1, {"1,\"5,10\",late,key12,text,[a],0,0,0,0,0", "2,\"6,10\",done,key,text,[b],0,40,1,0,0",
                    "3,\"7,10\",gated,key,text,[c],5,0,0,0,0", "4,\"8,10\",odd,key,text,[d],0,0,0,0,0",
                    "5,\"9,11\",word,touch3,text,[e],0,0,0,0,0"});
    enter(1, 2, 11);
    const DungeonGrid& g = state().grid;
    EXPECT_EQ(g.event(5, 10), 0);
    EXPECT_EQ(g.event(6, 10), 3);
    EXPECT_EQ(g.event(7, 10), 3);  // set up, but not found while flag 5 is clear
    EXPECT_EQ(g.wall(9, 11), 0);   // no trigger word: the area is opened, the rest not read as a flag
    dungeon->setMap(0, 10, 2);
    flags.getFlags().set(12, true);
    flags.getFlags().set(40, true);
    dungeon->refreshEvent();
    EXPECT_EQ(g.event(5, 10), 3);
    EXPECT_EQ(g.event(6, 10), 0);
    EXPECT_EQ(g.wall(0, 10), 2);
    writeRoom(1, 20, 12, flatRoom(20, 12, 11));
    enter(1, 2, 11);
    EXPECT_EQ(state().grid.wall(0, 10), 0);  // a room change reads the map again
}

}  // namespace

namespace {

// The six corners of every quad drawn since the last clear, whose box centre lies in the rectangle.
std::vector<std::vector<std::pair<float, float>>> quadsAround(const gfx::RecordingDevice& device, float x0, float y0,
                                                              float x1, float y1) {
    std::vector<std::vector<std::pair<float, float>>> quads;
    for (const gfx::RecordedDraw& d : device.draws) {
        for (std::size_t at = 0; d.stride >= 8 && at + 6 * d.stride <= d.vertices.size(); at += 6 * d.stride) {
            std::vector<std::pair<float, float>> quad;
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            for (std::size_t v = 0; v < 6; ++v) {
                float xy[2];
                std::memcpy(xy, d.vertices.data() + at + v * d.stride, sizeof xy);
                quad.emplace_back(xy[0], xy[1]);
                minX = std::min(minX, xy[0]), maxX = std::max(maxX, xy[0]);
                minY = std::min(minY, xy[1]), maxY = std::max(maxY, xy[1]);
            }
            const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
            if (cx >= x0 && cx < x1 && cy >= y0 && cy < y1) quads.push_back(quad);
        }
    }
    return quads;
}

}  // namespace

TEST_F(RoomTest, MonsterPitsTurnByTwoHundredthsOfARadianEveryDrawing) {
    enterFlatRoom();
    // A 96 x 96 pit at tile (35, 15): screen (800, 480) with the view at (320, 0), its centre near (848, 528).
    dungeon->addMonsterPit(35, 15, 1, "slime", '1', 1, 3, false);
    const auto angleNow = [&] {
        env.recordingDevice()->draws.clear();
        frame();
        const auto quads = quadsAround(*env.recordingDevice(), 838, 518, 858, 538);
        EXPECT_EQ(quads.size(), 1u);
        if (quads.empty()) return 0.0;
        const auto& q = quads.front();
        // The top-left corner turned about the centre; a turned square's box grows, so the centre is the mean.
        float cx = 0, cy = 0;
        for (const auto& [x, y] : q) cx += x / 6, cy += y / 6;
        const double radius = std::hypot(q[0].first - cx, q[0].second - cy);
        EXPECT_NEAR(radius, 48 * std::numbers::sqrt2, 1.0);
        return std::atan2(double(q[0].second - cy), double(q[0].first - cx));
    };
    const double first = angleNow();
    const double second = angleNow();
    double turn = second - first;
    if (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
    if (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
    EXPECT_NEAR(turn, -0.02, 0.002);
}
