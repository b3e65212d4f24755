// A quest of the demo played in the real game under the virtual X server, from
// the hub's quest board to the quest-clear screen, with real clicks and keys:
// the dungeon quest "遺跡の扉の奥" accepted on the board, the sortie into the
// forest, the lever and the ruins' switch that open the way, the quest's event
// beyond the door, and the clear screen that pays the quest's gold and
// experience. Checked through the game's captures and its log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/support/dungeon_walker.h"
#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"

namespace {

using namespace e2e;

// The quest of "quest.csv" this test plays, and its reward.
constexpr int kQuest = 4, kRewardGold = 250, kRewardExperience = 100;

// The navy of the windows and panels.
bool navy(int r, int g, int b) { return b > r + 20 && b > g + 8 && r < 90; }
bool showsHub(const Capture& c) { return c.count(45, 45, 255, 175, navy) > 15000; }
bool manualOpen(const Capture& c) { return c.near(300, 400, 1000, 550, 252, 244, 228) > 30000; }
bool moss(int r, int g, int b) { return g > r + 30 && g > b + 30 && g > 120; }
bool showsForest(const Capture& c) { return c.count(0, 600, 1280, 720, moss) > 4000; }
// The status menu's border in its page's colour, which a cancelled hub menu opens.
bool statusMenu(const Capture& c) {
    return c.count(0, 300, 5, 420,
                   [](int r, int g, int b) { return r > 245 && g > 117 && g < 137 && b > 117 && b < 137; }) > 500;
}
// The quest-clear screen: the pink banner of "clearquest.png" (drawn at 298, 200) over its navy panel.
bool clearScreen(const Capture& c) {
    const auto pink = [](int r, int g, int b) { return r > 190 && g > 60 && g < 130 && b > 80 && b < 150; };
    return c.count(460, 208, 820, 272, pink) > 5000 && c.count(320, 330, 960, 470, navy) > 50000;
}

// The hub's menu rows are 24 pixels high from y 50.
constexpr int hubRow(int i) { return 62 + 24 * i; }

class QuestGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    }
    std::string log() const { return folder.mainLog(); }
    bool logHas(const std::string& text, int timeoutMs = 15000) const {
        return waitFor([&] { return contains(log(), text); }, timeoutMs);
    }

    GameFolder folder{"mireva-quest",
                      "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n"
                      "[game]\r\nminimap=0\r\n"};
    DungeonWalker walker{folder};
};

TEST_F(QuestGame, ADungeonQuestFromTheBoardToItsClearScreenPaysItsReward) {
    auto game = folder.start({"game_start.scr"});
    ASSERT_GT(game->pid(), 0);
    const GameWindow window = GameWindow::find(*game);
    ASSERT_TRUE(window) << folder.output();
    window.focus(640, 300);
    ScreenCaptures captures(folder.path(), window);
    auto click = [&](int x, int y, int button = 1) { window.click(x, y, button, 500); };

    // The scenario's lines, clicked on until the script sends the party to the hub.
    ASSERT_TRUE(waitFor(
        [&] {
            if (contains(log(), "game command: gakuen")) return true;
            click(640, 400);
            return false;
        },
        60000))
        << log();
    ASSERT_TRUE(showsHub(captures.until(showsHub))) << "no hub menu";

    // The board lists the quests in id order: the fourth row is the dungeon quest.
    click(100, hubRow(1));
    captures.until([](const Capture& c) { return c.count(300, 50, 900, 120, navy) > 10000; });
    click(400, hubRow(kQuest - 1));
    ASSERT_TRUE(logHas("Gakuen: quest " + std::to_string(kQuest) + " accepted")) << log();
    // Off the board; should the cancel reach the main menu beneath, it opens the status menu.
    click(400, hubRow(1), 3);
    if (statusMenu(captures.until(statusMenu, 5000))) click(640, 360, 3);
    ASSERT_TRUE(showsHub(captures.until(showsHub))) << "not back in the hub";

    // The sortie: the forest's row carries the accepted quest.
    click(100, hubRow(0));
    click(400, hubRow(0));
    ASSERT_TRUE(logHas("Dungeon2D: room 1-1 entered at 3,20")) << log();
    EXPECT_TRUE(manualOpen(captures.until(manualOpen))) << "no dungeon manual";
    window.key("x", 500);
    ASSERT_TRUE(showsForest(captures.until(showsForest))) << "no forest";
    ASSERT_TRUE(walker.standsAt(3, 19)) << log();

    // The lever opens the gate; on to the ruins.
    ASSERT_TRUE(walker.walkTo(28)) << log();
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: event lever dun1_lever.scr")) << log();
    ASSERT_TRUE(logHas("game command: dungeon setMap no=0")) << log();
    ASSERT_TRUE(walker.walkTo(57)) << log();
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: room 1-2 entered at 3,20")) << log();
    ASSERT_TRUE(walker.standsAt(3, 19)) << log();

    // The switch opens the ruins' door; the quest's event waits just beyond it.
    ASSERT_TRUE(walker.walkTo(7)) << log();
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: event switch dun1_switch.scr")) << log();
    const std::string questEvent = "Dungeon2D: event script quest04_clear.scr";
    ASSERT_TRUE(waitFor(
        [&] {
            if (contains(log(), questEvent)) return true;
            walker.walkTo(13);
            return contains(log(), questEvent);
        },
        60000))
        << "the quest's event did not start\n"
        << log();

    // The party's two lines, clicked on until the script opens the quest-clear screen.
    ASSERT_TRUE(waitFor(
        [&] {
            if (contains(log(), "ClearQuestPart: quest ")) return true;
            click(640, 400);
            return false;
        },
        60000))
        << log();
    const Capture cleared = captures.until(clearScreen);
    EXPECT_TRUE(clearScreen(cleared)) << "no quest-clear screen";

    // The reward of "quest.csv": the gold added once, the experience to every member.
    const std::string all = log();
    int quest = 0, gold = 0, experience = 0, goldBefore = 0, goldAfter = 0;
    ASSERT_EQ(std::sscanf(all.c_str() + all.find("ClearQuestPart: quest "),
                          "ClearQuestPart: quest %d paid %d gold and %d experience; gold %d -> %d", &quest, &gold,
                          &experience, &goldBefore, &goldAfter),
              5)
        << all;
    EXPECT_EQ(quest, kQuest);
    EXPECT_EQ(gold, kRewardGold);
    EXPECT_EQ(experience, kRewardExperience);
    EXPECT_EQ(goldAfter - goldBefore, kRewardGold);
    int members = 0;
    const std::string mark = "ClearQuestPart: member ";
    for (std::size_t at = all.find(mark); at != std::string::npos; at = all.find(mark, at + 1)) {
        int id = 0, levelBefore = 0, levelAfter = 0, expBefore = 0, expAfter = 0;
        ASSERT_EQ(std::sscanf(all.c_str() + at, "ClearQuestPart: member %d level %d -> %d, experience %d -> %d", &id,
                              &levelBefore, &levelAfter, &expBefore, &expAfter),
                  5);
        ++members;
        // A level's threshold is level³ × 10; one level at most, the rest stays as experience.
        const int threshold = levelBefore * levelBefore * levelBefore * 10;
        if (expBefore + kRewardExperience >= threshold) {
            EXPECT_EQ(levelAfter, levelBefore + 1) << "member " << id;
            EXPECT_EQ(expAfter, expBefore + kRewardExperience - threshold) << "member " << id;
        } else {
            EXPECT_EQ(levelAfter, levelBefore) << "member " << id;
            EXPECT_EQ(expAfter, expBefore + kRewardExperience) << "member " << id;
        }
    }
    EXPECT_EQ(members, 3) << "the party of the demo's start is three";

    // Any button closes the screen; the dungeon goes on.
    click(640, 400);
    EXPECT_TRUE(waitFor([&] { return !clearScreen(captures.take()); }, 15000)) << "the quest-clear screen stays";
    EXPECT_TRUE(game->running());
}

}  // namespace
