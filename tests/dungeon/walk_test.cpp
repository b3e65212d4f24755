// Scripted walks, moving floors and the overview map's pieces.
#include <gtest/gtest.h>

#include "dungeon/dungeon_fixture.h"
#include "kari/dungeon/AutoWalk.h"
#include "kari/dungeon/DungeonMap.h"
#include "kari/dungeon/MoveFloor.h"

namespace {

using dungeontest::DungeonWorld;

// Checks scripted walks at two levels: an AutoWalk stepped by hand on the character, where each
// step gives a result and a left and right input, and walks started through the dungeon, where
// whole frames run and the script's wait flag is watched. Moving floors and the overview map are
// tested on their own, without a dungeon. The last test brings walk and floor together: the
// floor's motion tells whether a frame ran to its end.
class WalkTest : public DungeonWorld {
protected:
    SpineChara& chara() { return *kari->getSpineChara(1); }
    // The results and inputs of n steps.
    std::vector<int> steps(AutoWalk& walk, int n, std::vector<std::pair<int, int>>* inputs = nullptr) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            // Cleared for every step, so a recorded pair holds only what that step asked for.
            int left = 0, right = 0;
            out.push_back(walk.step(chara(), left, right));
            if (inputs) inputs->emplace_back(left, right);
        }
        return out;
    }
};

TEST_F(WalkTest, CommandsRunForTheirFramesThenTheWalkReportsItsEndOnce) {
    AutoWalk walk;
    // The empty piece between the commas costs no frame: 30 to the right, 1 for the jump and 10 to
    // the left make 41 steps. The end is reported with the last of them, index 40, while its input
    // is still given; after that each step returns 1.
    walk.setCommand("r30,,j,l10");
    std::vector<std::pair<int, int>> inputs;
    const std::vector<int> results = steps(walk, 43, &inputs);
    const int speed = chara().moveSpeed;
    for (int i = 0; i < 30; ++i) EXPECT_EQ(inputs[std::size_t(i)], std::pair(0, speed)) << i;
    EXPECT_EQ(inputs[30], std::pair(0, 0));  // the jump
    for (int i = 31; i < 41; ++i) EXPECT_EQ(inputs[std::size_t(i)], std::pair(speed, 0)) << i;
    for (int i = 0; i < 40; ++i) EXPECT_EQ(results[std::size_t(i)], 0) << i;
    EXPECT_EQ(results[40], AutoWalk::kFinished);
    EXPECT_EQ(results[41], 1);
    EXPECT_EQ(results[42], 1);
}

TEST_F(WalkTest, PiecesWithoutOrWithZeroCountRunOneFrame) {
    for (const char* text : {"j", "r0", "a"}) {
        AutoWalk walk;
        walk.setCommand(text);
        EXPECT_EQ(steps(walk, 2), (std::vector<int>{AutoWalk::kFinished, 1})) << text;
    }
}

TEST_F(WalkTest, AFadeOutLowersTheAlphaAndEndsInRemoval) {
    AutoWalk walk;
    // The first step returns 1 and the fade shows from the second on. Each of the next four steps
    // takes 255 / 5 = 51 off the alpha, the top byte of the colour, and the step after them
    // reports kFadedOut.
    walk.setCommand("z5");
    chara().resetAction();
    EXPECT_EQ(steps(walk, 1), (std::vector<int>{1}));
    std::vector<unsigned> alphas;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps(walk, 1).front(), 0);
        alphas.push_back(chara().getColor() >> 24);
    }
    EXPECT_EQ(alphas, (std::vector<unsigned>{204, 153, 102, 51}));
    EXPECT_EQ(steps(walk, 1).front(), AutoWalk::kFadedOut);
}

TEST_F(WalkTest, AnimationPiecesPlayThenLieDown) {
    AutoWalk walk;
    chara().resetAction();
    // Each piece takes one step, so the two effects are checked after one step each.
    walk.setCommand(":useitem,:down");
    steps(walk, 1);
    EXPECT_EQ(chara().currentAnimation, "useitem");
    steps(walk, 1);
    EXPECT_EQ(chara().state, SpineChara::Fainted);
}

TEST_F(WalkTest, AWalkToATileEndsAtItsColumnOrFadesWhenAsked) {
    // Tiles are 32 pixels wide, so x = 100 lies in column 3 and the target column 2 starts at x =
    // 64.
    chara().place(100, 320, 0, 0);
    AutoWalk stay, leave;
    stay.walkTo(2, 9, false);
    std::vector<std::pair<int, int>> inputs;
    EXPECT_EQ(steps(stay, 1, &inputs).front(), 1);
    EXPECT_EQ(inputs.front(), std::pair(chara().moveSpeed, 0));  // the target column lies to the left
    // Put into the target column by hand, the character makes the next step report the end.
    chara().place(64, 320, 0, 0);
    EXPECT_EQ(steps(stay, 2), (std::vector<int>{AutoWalk::kFinished, 1}));
    // From the same spot, the walk that is to leave does not finish: it sets up a fade of 10 and
    // returns 1.
    leave.walkTo(2, 9, true);
    EXPECT_EQ(steps(leave, 1).front(), 1);
    EXPECT_EQ(leave.fade, 10);
}

// "waitNPC" holds the script until the NPCs' walks end; a walk whose NPC is
// gone, or never was, ends at once.
TEST_F(WalkTest, AWalkOfAMissingNpcEndsAtOnceAndReleasesTheScript) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below can capture nothing and get the dungeon
        // and its state as arguments.
        void (*walk)(Dungeon2D& d, DungeonState& s);
    };
    const Case cases[] = {
        {"the NPC deleted mid-walk",
         [](Dungeon2D& d, DungeonState&) {
             d.addNPC(1, "kaede", 20, 19);
             d.moveChara(1, "r300");
             d.delNPC(1);
         }},
        {"a walk to a tile, then the NPC deleted",
         [](Dungeon2D& d, DungeonState&) {
             d.addNPC(1, "kaede", 20, 19);
             d.moveCharaTo(1, 50, 19, false);
             d.delNPC(1);
         }},
        {"no NPC of that number", [](Dungeon2D& d, DungeonState&) { d.moveChara(7, "l300"); }},
        {"a walk to a tile with no NPC", [](Dungeon2D& d, DungeonState&) { d.moveCharaTo(7, 50, 19, true); }},
        {"a stray walk from a saved room",
         [](Dungeon2D&, DungeonState& s) {
             AutoWalk stray;
             stray.setCommand("r300");
             s.npcWalkMap[9] = stray;
         }},
    };
    // The cases share one room, so each must leave npcWalkMap empty for the next.
    enterFlatRoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.walk(*dungeon, state());
        dungeon->waitNpcWalks();
        // The wait has to be on before the frame, or finding it off afterwards would prove
        // nothing.
        ASSERT_TRUE(state().waitNPC);
        frame();
        EXPECT_FALSE(state().waitNPC);
        EXPECT_TRUE(state().npcWalkMap.empty());
    }
    // A walk of an NPC that is there still holds the script until it ends.
    dungeon->addNPC(2, "kaede", 20, 19);
    // Ten frames of walking: the wait still holds after 5 and is gone by 15.
    dungeon->moveChara(2, "r10");
    dungeon->waitNpcWalks();
    frame(5);
    EXPECT_TRUE(state().waitNPC);
    frame(10);
    EXPECT_FALSE(state().waitNPC);
}

TEST(MoveFloorTest, ASlantedFloorKeepsItsHorizontalSpeedAndTurnsAtBothEnds) {
    // Tile (2, 5) is pixel (64, 160) and tile (6, 3) is (192, 96). The speed of 2 is the
    // horizontal one, so the 64 pixels up over 128 across give -1 vertically, and one way takes
    // 128 / 2 = 64 updates.
    MoveFloor floor(2, 5, 6, 3, 2.0f);
    EXPECT_EQ(floor.velX, 2.0f);
    EXPECT_EQ(floor.velY, -1.0f);
    floor.update();
    EXPECT_EQ(std::pair(floor.curX, floor.curY), std::pair(66.0f, 159.0f));
    for (int i = 1; i < 64; ++i) floor.update();
    EXPECT_EQ(std::pair(floor.curX, floor.curY), std::pair(192.0f, 96.0f));
    // The direction turns in the update that arrives, so the next one already moves back, to 190.
    EXPECT_FALSE(floor.forward);
    floor.update();
    EXPECT_EQ(floor.curX, 190.0f);
    for (int i = 1; i < 64; ++i) floor.update();
    EXPECT_EQ(std::pair(floor.curX, floor.curY), std::pair(64.0f, 160.0f));
    EXPECT_TRUE(floor.forward);
    // With no horizontal distance the speed goes to the vertical axis, negative for up.
    MoveFloor up(3, 8, 3, 2, 4.0f);
    EXPECT_EQ(std::pair(up.velX, up.velY), std::pair(0.0f, -4.0f));
}

TEST(DungeonMapTest, PiecesShowOnceVisitedAndTheCurrentRoomIsOpaque) {
    FlagValue flags;
    DungeonMap map(flags, 1, nullptr, nullptr);
    // The row without a name and the row with only four columns are skipped, which leaves three
    // pieces.
    map.loadRows({{"h1", "10", "20", "0", "0"},
                  {"h2", "70", "20", "0", "0"},
                  {"y1-2", "60", "30", "0", "0"},
                  {"", "1", "1", "0", "0"},
                  {"h3", "1", "1", "0"}});
    ASSERT_EQ(map.getPieces().size(), 3u);
    const auto items = [&] {
        std::vector<std::pair<std::string, std::uint32_t>> out;
        for (const auto& i : map.getDrawItems()) out.emplace_back(i.name, i.colour);
        return out;
    };
    // The current room's piece is listed twice, both times opaque. The passage y1-2 is missing
    // while only room 1 has been visited and appears, at half strength, once room 2 has been too.
    flags.getFlags().set(DungeonMap::visitedFlag(1, 1), true);
    map.setRoom(1);
    EXPECT_EQ(items(), (std::vector<std::pair<std::string, std::uint32_t>>{{"h1", DungeonMap::kOpaque},
                                                                           {"h1", DungeonMap::kOpaque}}));
    flags.getFlags().set(DungeonMap::visitedFlag(1, 2), true);
    map.setRoom(2);
    EXPECT_EQ(items(), (std::vector<std::pair<std::string, std::uint32_t>>{{"h1", DungeonMap::kHalf},
                                                                           {"h2", DungeonMap::kOpaque},
                                                                           {"h2", DungeonMap::kOpaque},
                                                                           {"y1-2", DungeonMap::kHalf}}));
    // A bad name ends the process: y3 lacks its second room number, and x3 starts with an unknown
    // letter. The death test runs the call in a child process, so this map stays as it was.
    EXPECT_DEATH(map.loadRows({{"y3", "0", "0", "0", "0"}}), "DungeonMap::loadFile error2:y3");
    EXPECT_DEATH(map.loadRows({{"x3", "0", "0", "0", "0"}}), "DungeonMap::loadFile error1:x3");
}

}  // namespace

namespace {

class ScriptedEndTest : public DungeonWorld {};

}  // namespace

TEST_F(ScriptedEndTest, TheFrameInWhichAScriptedWalkOrScrollEndsGoesNoFurther) {
    enterFlatRoom();
    dungeon->addMoveFloor(10, 15, 20, 15, 2.0f);
    // Notes for each frame whether the floor moved. The floor runs level, so comparing curX is
    // enough, and a frame cut short before the floors are updated shows as false.
    const auto moves = [&](int frames) {
        std::vector<bool> moved;
        for (int i = 0; i < frames; ++i) {
            const float before = state().moveFloorList.front().curX;
            frame();
            moved.push_back(state().moveFloorList.front().curX != before);
        }
        return moved;
    };
    // Two frames of walking, then the walk's last frame, which reports its end, then the room as ever.
    dungeon->movePlayer("r3");
    EXPECT_EQ(moves(6), (std::vector<bool>{true, true, false, true, true, true}));
    // A scroll of 20 pixels at 10 a frame arrives in its second frame.
    dungeon->scrollMap(state().scrollX + 20, state().scrollY, 10);
    EXPECT_EQ(moves(3), (std::vector<bool>{true, false, true}));
    // -1 means that no scroll is under way.
    EXPECT_EQ(state().scrollTargetX, -1);
}
