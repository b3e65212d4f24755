// The dungeon frame by frame on scripted key presses: triggers, jumps,
// one-way floors, conveyors, scripted scrolls, monster pits and the return
// from a battle.
#include <gtest/gtest.h>

#include <algorithm>

#include "dungeon/dungeon_fixture.h"

namespace {

using dungeontest::DungeonWorld;
using dungeontest::flatRoom;
using dungeontest::tmx;
using namespace platform;

// Plays rooms written for each test and checks what the dungeon does with keys, falls, scrolls,
// monster pits and a finished battle. room() writes the map and the event table before it enters
// at tile (3, 10), and standAt() moves the player and runs a frame so that the new tile takes
// effect. Keys are pushed by hand or through tap(), and each needs a frame before its result can
// be read from the room state, the party's items, the flags or the scene's recorded commands. The
// pit and battle tests call single dungeon steps directly, so that no other frame work mixes in.
class ControlsTest : public DungeonWorld {
protected:
    // A 30 x 12 room with a floor at row 10: the player's feet row is 9.
    void room(const std::vector<std::string>& events, std::vector<std::string> rows = {}) {
        if (rows.empty()) rows = flatRoom(30, 12, 10);
        // The width is taken from the first row, so a caller's rows should all be equally long.
        writeRoom(1, int(rows.front().size()), int(rows.size()), rows);
        writeEvents(1, events);
        enter(1, 3, 10);
        frame(2);
    }
    void standAt(int tx, int ty) {
        // ty is the floor row, since the pixel height is that row's top edge: standAt(6, 10) puts
        // the feet in row 9 and so on the event cell "6,9".
        player().place(tx * 32, ty * 32, state().scrollX, state().scrollY);
        frame();
    }
};

TEST_F(ControlsTest, AKeyEventRunsOnlyWhenUpIsPressed) {
    room({"1,\"3,9\",hello,key,text,[hello],0,0,0,0,0"});
    frame(5);
    EXPECT_TRUE(scene.commands.empty());
    tap(DIK_UP);
    EXPECT_EQ(scene.commands, (std::vector<std::string>{"[hello]"}));
}

TEST_F(ControlsTest, ATreasureBoxGivesItsItemsOnceAndIsGoneAfterTheMessage) {
    room({"1,\"3,9\",box,key,tbox,\"1,2\",0,101,1,0,0"});
    const int before = kari->getItemCount(1);
    ASSERT_EQ(state().closedBoxList.size(), 1u);
    tap(DIK_UP);
    EXPECT_EQ(kari->getItemCount(1), before + 2);
    EXPECT_EQ(state().infoText, "ポーションを2個手に入れた");
    EXPECT_TRUE(flags.getFlags().get(101));
    EXPECT_EQ(state().closedBoxList.size(), 1u);  // still drawn while the message is open
    // A return tap every tenth pass pages the message on; the limit of 200 passes ends the test if
    // it never closes.
    for (int i = 0; i < 200 && !state().closedBoxList.empty(); ++i) i % 10 == 0 ? tap(DIK_RETURN) : frame();
    EXPECT_TRUE(state().closedBoxList.empty());
    EXPECT_EQ(dungeon->getInfoDialog(), nullptr);
    tap(DIK_UP);
    EXPECT_EQ(kari->getItemCount(1), before + 2);  // done: not found again
}

TEST_F(ControlsTest, AnAutoEventFiresOnceUntilThePlayerHasLeftItsArea) {
    // The first area spans columns 6 to 8 of row 9, so the three steps below count as a single
    // visit.
    room({"1,\"6,9-8,9\",step,auto,text,[step],0,0,0,0,0", "2,\"10,9\",other,key,text,[key],0,0,0,0,0"});
    standAt(6, 10);
    standAt(7, 10);
    standAt(8, 10);
    EXPECT_EQ(scene.commands.size(), 1u);
    standAt(10, 10);  // a key cell forgets it
    standAt(7, 10);
    EXPECT_EQ(scene.commands.size(), 2u);
    standAt(3, 10);  // so does a cell without code
    standAt(6, 10);
    EXPECT_EQ(scene.commands.size(), 3u);
}

TEST_F(ControlsTest, AttackLooksAtTheTileInFront) {
    room({"1,\"3,9\",here,attack,text,[here],0,0,0,0,0", "2,\"2,9\",left,key,text,[left],0,0,0,0,0"});
    // Facing right from column 3 looks at column 4, which has no event; the event under the
    // player's own feet must stay silent too.
    player().setFacing(false);
    tap(DIK_X);
    EXPECT_TRUE(scene.commands.empty());
    // The first attack has to be over before the second press, or that press would not count as a
    // new one.
    frame(60);
    player().resetAction();
    player().setFacing(true);
    tap(DIK_X);
    EXPECT_EQ(scene.commands, (std::vector<std::string>{"[left]"}));
}

TEST_F(ControlsTest, DownAndJumpDropsThroughOneWayFloorsAndJumpsOnSolidOnes) {
    std::vector<std::string> rows = flatRoom(30, 20, 19);
    rows[12] = std::string(30, '=');
    room({}, rows);
    standAt(3, 12);
    settle();
    ASSERT_EQ(player().groundKind, 2);
    key(DIK_DOWN, true);
    tap(DIK_Z);
    key(DIK_DOWN, false);
    settle();
    EXPECT_EQ(player().height, 19 * 32);
    const int ground = player().height;
    key(DIK_DOWN, true);
    tap(DIK_Z);
    key(DIK_DOWN, false);
    // Read right after the tap, while still in the air; height is a y coordinate, so a smaller
    // value is higher up.
    EXPECT_LT(player().height, ground);  // a jump from solid ground
}

TEST_F(ControlsTest, AJumpRises253PixelsAndItem33SlowsTheFallWhileJumpIsHeld) {
    room({}, flatRoom(30, 20, 19));
    standAt(3, 19);
    settle();
    const int ground = player().height;
    int top = ground;
    key(DIK_Z, true);
    frame();
    // Jump is held for a single frame, so 253 is the rise of a short press.
    key(DIK_Z, false);
    for (int i = 0; i < 30; ++i) {
        frame();
        top = std::min(top, player().height);
    }
    EXPECT_EQ(ground - top, 253);
    settle();

    // Measures the drop within one frame, a few frames into a fall from row 4. It lands again
    // before returning, so each call starts alike.
    const auto fallStep = [&](bool holdJump) {
        standAt(3, 4);
        if (holdJump) key(DIK_Z, true);
        frame(3);
        const int y = player().height;
        frame();
        const int step = player().height - y;
        if (holdJump) key(DIK_Z, false);
        settle();
        return step;
    };
    EXPECT_EQ(fallStep(true), 16);
    kari->addItem(33, 1);
    EXPECT_EQ(fallStep(false), 16);
    // Only the item and the held key together slow the fall; each alone still gives 16 above.
    EXPECT_EQ(fallStep(true), 4);
}

TEST_F(ControlsTest, ConveyorsCarryAnIdlePlayerTwoPixelsAFrame) {
    room({"1,\"2,10-12,10\",belt,no,autowalk,,0,0,0,1,0"});
    EXPECT_EQ(state().grid.wall(5, 10), 4);
    // Columns 2 to 12 of the floor row make eleven cells.
    ASSERT_EQ(state().conveyorList.size(), 11u);
    EXPECT_EQ(state().conveyorList[1].phase - state().conveyorList[0].phase, 150);  // 0, 150, 130, ... along a row
    standAt(4, 10);
    frame(2);
    const int x = player().x;
    frame(10);
    EXPECT_EQ(player().x - x, 20);
}

TEST_F(ControlsTest, AScriptedScrollStopsAtTheMapEdgeAndASpeedOfZeroArrivesAtOnce) {
    writeRoom(1, 60, 24, flatRoom(60, 24, 20));
    writeEvents(1, {});
    enter(1, 20, 20);
    frame(2);
    dungeon->scrollMap(5000, -1, 10);
    int most = 0;
    for (int i = 0; i < 200 && state().scrollTargetX >= 0; ++i) {
        frame();
        // The largest value is kept because the camera may already be moving back to the player
        // when the loop ends.
        most = std::max(most, state().scrollX);
    }
    // The map is 60 * 32 = 1920 pixels wide and the view 1280, which leaves 640 as the furthest
    // scroll.
    EXPECT_EQ(most, 640);
    EXPECT_EQ(state().scrollTargetX, -1);
    EXPECT_FALSE(state().scrollStop);
    frame(200);
    dungeon->scrollMap(300, -1, 0);
    frame();
    EXPECT_EQ(state().scrollTargetX, -1);
    EXPECT_NEAR(state().scrollX, 300, 8);  // arrived, then the camera took over in the same frame
}

TEST_F(ControlsTest, MonsterPitsReleaseEvery300FramesUpToTheirMaximum) {
    room({});
    const std::size_t events = state().eventList.size();
    dungeon->addMonsterPit(8, 9, 3, "slime", '1', 1, 3, true);
    // A second pit on the same tile adds neither a pit nor an event.
    dungeon->addMonsterPit(8, 9, 3, "slime", '1', 1, 3, true);
    ASSERT_EQ(state().monsterPitList.size(), 1u);
    EXPECT_EQ(state().eventList.size(), events + 1);
    // Each pair is the total of updates so far and the monsters expected then; done carries over,
    // so the second row runs just one more update. Releases fall on 300, 600 and 900, and 1500
    // adds none.
    const int expected[][2] = {{299, 0}, {300, 1}, {899, 2}, {900, 3}, {1500, 3}};
    int done = 0;
    for (const auto& [frames, monsters] : expected) {
        for (; done < frames; ++done) dungeon->updateMonsterPits();
        EXPECT_EQ(state().monsterList.size(), std::size_t(monsters)) << frames;
    }
    EXPECT_EQ(state().monsterPitList[0].count, 3);
}

TEST_F(ControlsTest, AWonBattleRemovesTheMonsterEventNotTheBoxOnItsTile) {
    room({"1,\"6,9\",box,key,tbox,1,0,0,0,0,0", "2,\"6,9\",slime,no,monster1,slime,0,0,0,5,0"});
    ASSERT_EQ(state().monsterList.size(), 1u);
    // Group 5 matches the slime's value column, and the position names the tile it shares with the
    // box; draw() then handles the return.
    kari->setBattleGroup(5);
    kari->setBattleMonsterPosition(6, 9);
    dungeon->draw();
    EXPECT_TRUE(state().monsterList.empty());
    ASSERT_EQ(state().eventList.size(), 1u);
    EXPECT_EQ(state().eventList[0].kind, "tbox");
    ASSERT_EQ(state().defeatedMap[1].size(), 1u);
    EXPECT_EQ(kari->getBattleGroup(), 0);
}

TEST_F(ControlsTest, AnEscapedMonsterStaysButIsKeptAwayUntilItRespawns) {
    room({"2,\"6,9\",slime,no,monster1,slime,0,0,0,5,0"});
    kari->setBattleGroup(5);
    kari->setBattleMonsterPosition(6, 9);
    kari->setEscaped(true);
    dungeon->draw();
    // The return itself leaves the monster in the list; it is the next refreshEvent() that holds
    // it back.
    EXPECT_EQ(state().monsterList.size(), 1u);
    dungeon->refreshEvent();
    EXPECT_TRUE(state().monsterList.empty());
    for (int i = 0; i < 4; ++i) kari->addDungeonCount(1);  // the demo forest respawns after 3 room moves
    dungeon->refreshEvent();
    EXPECT_EQ(state().monsterList.size(), 1u);
}

}  // namespace
