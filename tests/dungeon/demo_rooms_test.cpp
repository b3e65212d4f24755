// The demo forest's own rooms and events, played frame by frame: the ruins'
// switch, the clearing's push-stone that is the only step up to its high
// ledge, and the clearing's false floor over its pit.
#include <gtest/gtest.h>

#include "dungeon/dungeon_fixture.h"

namespace {

using dungeontest::DungeonWorld;
using namespace platform;

constexpr int kItemOnTheLedge = 3;
constexpr int kDoorFlag = 1202, kFalseFloorFlag = 1304;

class DemoRoomsTest : public DungeonWorld {
protected:
    void SetUp() override {
        DungeonWorld::SetUp();
        const std::string data = std::string(MIREVA_SOURCE_DIR) + "/content/data/";
        for (const char* name : {"dun1-2.tmx", "dun1-4.tmx", "dungeon_event.csv"})
            writeData(name, pack::toShiftJis(karitest::readText(data + name), name));
    }
    // The room without its roaming slimes, which would start battles on the way.
    void enterRoom(int room, int x, int y) {
        enter(room, x, y);
        state().monsterList.clear();
        frame(2);
        settle();
    }
    void standAt(int px, int py) {
        player().place(px, py, state().scrollX, state().scrollY);
        frame();
        settle();
    }
    const DungeonState::Stone& stone() { return state().stoneList.at(0); }
};

TEST_F(DemoRoomsTest, TheRuinsSwitchSetsTheDoorsFlagStartsItsScriptAndShowsPressed) {
    enterRoom(2, 3, 20);
    ASSERT_EQ(state().switchList.size(), 1u);
    EXPECT_FALSE(state().switchList[0].on);
    EXPECT_EQ(state().grid.wall(11, 19), 1);  // the door, until the script opens it
    standAt(7 * 32 + 16, 20 * 32);
    tap(DIK_UP);
    frame(3);
    EXPECT_TRUE(flags.getFlags().get(kDoorFlag));
    EXPECT_EQ(scene.scripts.back(), "dun1_switch.scr");
    EXPECT_TRUE(state().switchList[0].on);
}

TEST_F(DemoRoomsTest, TheClearingsHighLedgeIsReachedFromThePushedStone) {
    enterRoom(4, 3, 20);
    ASSERT_EQ(state().stoneList.size(), 1u);
    ASSERT_EQ(stone().x, 9 * 32);
    ASSERT_EQ(stone().y, 15 * 32);  // resting on the floor: its body fills rows 16 to 19
    // From the floor a jump falls short of the ledge (row 10).
    standAt(19 * 32 + 16, 20 * 32);
    tap(DIK_Z);
    settle();
    EXPECT_EQ(player().height, 20 * 32);
    // Pushed right one column per press of B, from just left of it, until it stands under the ledge.
    for (int i = 0; i < 20 && stone().x < 15 * 32; ++i) {
        standAt(stone().x - 16, 20 * 32);
        player().setFacing(false);
        tap(DIK_X);
        frame(30);
    }
    ASSERT_EQ(stone().x, 15 * 32);
    EXPECT_EQ(stone().y, 15 * 32);
    // Up onto the stone with a jump, then from its top up onto the ledge with the box.
    standAt(19 * 32 + 8, 20 * 32);
    tap(DIK_Z);
    settle();
    ASSERT_NEAR(player().height, 15 * 32 + 32, 1) << "not on the stone";
    tap(DIK_Z);
    settle();
    ASSERT_EQ(player().height, 10 * 32) << "not on the ledge";
    const int before = kari->getItemCount(kItemOnTheLedge);
    tap(DIK_UP);
    EXPECT_EQ(kari->getItemCount(kItemOnTheLedge), before + 1);
}

TEST_F(DemoRoomsTest, TheClearingsFalseFloorCrumblesUnderThePlayerIntoItsPit) {
    enterRoom(4, 43, 17);
    ASSERT_EQ(player().height, 17 * 32);  // on the terrace
    ASSERT_EQ(state().fakeList.size(), 1u);
    for (int y = 17; y <= 21; ++y) EXPECT_EQ(state().grid.wall(45, y), 1) << y;
    key(DIK_RIGHT, true);
    for (int i = 0; i < 60 && state().fakeList.size() == 1; ++i) frame();
    key(DIK_RIGHT, false);
    EXPECT_TRUE(state().fakeList.empty());
    EXPECT_TRUE(flags.getFlags().get(kFalseFloorFlag));
    frame(20);
    settle();
    for (int y = 16; y <= 21; ++y) EXPECT_EQ(state().grid.wall(45, y), 0) << y;
    EXPECT_EQ(player().height, 22 * 32) << "not at the bottom of the pit";
    EXPECT_GE(player().x / 32, 44);
    EXPECT_LE(player().x / 32, 47);
}

}  // namespace
