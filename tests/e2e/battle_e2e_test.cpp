// A battle started by the demo's script in the real game under the virtual X
// server, fought with real key presses: the party walks, jumps, swings a
// combo, guards and uses a skill while its ally fights on its own; the
// reward window after the victory; then a second battle left by running
// away; and the same from the dungeon: walking into a monster, winning, and
// finding it gone. Checked through the game's own captures and its log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "e2e/support/game_files.h"
#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"

namespace {

using namespace e2e;

class BattleGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    }

    // A swing can land on the victory banner or the reward window before a capture shows
    // either, so the log is read before every swing: no swing is ever made past the victory.
    bool battleOver(bool& won, bool& rewarded) const {
        const std::string log = folder.mainLog();
        const auto battle = log.rfind("Battle2D::init end");
        if (battle == std::string::npos) return false;
        won = won || log.find("Battle2D: won", battle) != std::string::npos;
        rewarded = rewarded || log.find("Battle2D::giveRewards", battle) != std::string::npos;
        return won || rewarded;
    }

    bool logHas(const std::string& text, int timeoutMs = 15000) const {
        return waitFor([&] { return contains(folder.mainLog(), text); }, timeoutMs);
    }

    // Battles replay from a fixed seed, so the enemies start where the test expects them.
    GameFolder folder{"mireva-battle",
                      "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n"
                      "[debug]\r\nbattleSeed=20261217\r\n"};
};

// Keys of the default binding: Z jump, X attack, C skill, V guard.
void hold(const std::string& key, int ms) {
    run("xdotool keydown " + key + " sleep " + std::to_string(ms / 1000.0) + " keyup " + key);
}
void tap(const std::string& key) { run("xdotool keydown " + key + " sleep 0.09 keyup " + key + " sleep 0.06"); }

// The party display: the navy face panel left of the round gauges.
bool partyShown(const Capture& c) {
    return c.count(305, 575, 420, 690, [](int r, int g, int b) { return b > r + 20 && r < 70; }) > 1500;
}
// The gauges' strong ramp colours right of the first member's face, where the grass is pale.
int gaugePixels(const Capture& c) {
    return c.count(430, 569, 527, 718, [](int r, int g, int b) {
        return std::max({r, g, b}) - std::min({r, g, b}) > 120;
    });
}
// The enemies' teal HP bars in the top left corner.
int enemyBars(const Capture& c) {
    return c.count(0, 60, 200, 90, [](int r, int g, int b) { return r < 110 && g > 130 && b > 140; });
}
// The banners' glyph colours: gold for the victory, mint for the escape.
int victoryBanner(const Capture& c) { return c.near(500, 100, 800, 200, 255, 236, 150); }
int escapeBanner(const Capture& c) { return c.near(500, 100, 900, 200, 200, 255, 230); }
// The reward window's navy over the forest.
int rewardWindow(const Capture& c) {
    return c.count(420, 260, 1100, 520, [](int r, int g, int b) { return b > r + 20 && r < 70 && g < 80; });
}

TEST_F(BattleGame, FightsWinsAndEscapesWithRealKeys) {
    auto game = folder.start({"battle_demo.scr"});
    ASSERT_GT(game->pid(), 0);
    const GameWindow window = GameWindow::find(*game);
    ASSERT_TRUE(window) << folder.output();
    window.focus(640, 300);
    ScreenCaptures captures(folder.path(), window);

    // The two lines before the battle.
    captures.until(textLineShown);
    window.key("Return", 800);
    window.key("Return", 800);
    const Capture start = captures.until([](const Capture& c) { return partyShown(c) && enemyBars(c) > 200; });
    EXPECT_TRUE(partyShown(start)) << "no party display";
    EXPECT_GT(enemyBars(start), 200) << "no enemy list";

    // Into the fight, once the opening has faded: walk, jump, guard, a skill, then combos until it is won.
    sleepMs(1500);
    hold("Right", 1500);
    tap("z");
    sleepMs(1200);
    hold("v", 600);
    tap("c");
    sleepMs(1000);
    Capture mid = captures.take();
    EXPECT_GT(gaugePixels(mid), 800) << "no round gauges";
    EXPECT_GT(mid.bright(452, 620, 500, 660), 20) << "no HP and MP numbers";
    // A combo: three swings inside each other's input windows.
    for (int i = 0; i < 3; ++i) tap("x");
    Capture fight = captures.take();
    bool won = false, rewarded = false;
    // Rounds are many so that a slow machine still gets there; a win ends the loop at once.
    for (int round = 0; round < 400 && !won && !rewarded; ++round) {
        // Mostly toward the slimes' side, now and then back: they come from either side once it is close.
        hold(round % 5 == 4 ? "Left" : "Right", 250);
        if (battleOver(won, rewarded)) break;
        tap("x");
        // Look before every next swing: a swing on the victory banner goes on to the rewards.
        fight = captures.take();
        won = won || victoryBanner(fight) > 300;
        rewarded = rewarded || rewardWindow(fight) > 60000;
    }
    ASSERT_TRUE(won || rewarded) << "the battle was not won";
    if (won && !rewarded) {
        fight = captures.until([](const Capture& c) { return victoryBanner(c) > 300; });
        EXPECT_GT(victoryBanner(fight), 300) << "no victory banner";
    }

    // The rewards: a window over the stage, then back to the story.
    if (!rewarded) tap("x");
    const Capture rewards = captures.until([](const Capture& c) { return rewardWindow(c) > 60000; });
    EXPECT_GT(rewardWindow(rewards), 60000) << "no reward window";
    EXPECT_GT(rewards.bright(400, 220, 900, 300), 150) << "no reward text";
    tap("x");
    captures.until(textLineShown);
    window.key("Return", 800);
    window.key("Return", 800);

    // The second battle: held against the left end of the stage, the party runs away.
    captures.until([](const Capture& c) { return partyShown(c) && enemyBars(c) > 200; });
    // Held without a break until the banner shows: a release starts the count again, and a
    // loaded machine runs fewer frames a second than the 200 the escape needs.
    run("xdotool keydown Left");
    const Capture escaped = captures.until([](const Capture& c) { return escapeBanner(c) > 300; }, 90000);
    run("xdotool keyup Left");
    EXPECT_GT(escapeBanner(escaped), 300) << "no escape banner";
    tap("x");
    sleepMs(1000);

    window.requestClose();
    EXPECT_EQ(game->wait(30000), 0) << folder.output();
    const std::string log = folder.mainLog();
    EXPECT_TRUE(linesInOrder(log, {"commandLine:battle_demo.scr", "Battle2D::init", "addEnemy no:1", "item end",
                                   "Battle2D::dispose", "Battle2D::init", "addEnemy no:2", "Battle2D::dispose"}));
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

// The forest's moss along the bottom of the dungeon view.
bool showsForest(const Capture& c) {
    return c.count(0, 600, 1280, 720, [](int r, int g, int b) { return g > r + 30 && g > b + 30 && g > 120; }) > 4000;
}
// A manual page: its cream paper in the middle of the screen.
bool manualOpen(const Capture& c) { return c.near(300, 400, 1000, 550, 252, 244, 228) > 30000; }

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(BattleGame, WalksIntoAForestMonsterWinsAndFindsItGone) {
    auto game = folder.start({"dungeon_demo.scr"});
    ASSERT_GT(game->pid(), 0);
    const GameWindow window = GameWindow::find(*game);
    ASSERT_TRUE(window) << folder.output();
    window.focus(640, 300);
    ScreenCaptures captures(folder.path(), window);

    // One line, then the clearing of the forest; the dungeon's manual page greets the party first.
    captures.until(textLineShown);
    window.key("Return", 800);
    ASSERT_TRUE(logHas("Dungeon2D: room 1-4 entered at 3,20")) << folder.mainLog();
    if (manualOpen(captures.until(manualOpen, 5000))) window.key("x", 500);
    ASSERT_TRUE(showsForest(captures.until(showsForest))) << "no forest";

    // Right into the slime that roams the clearing.
    const std::string touched = "dungeon2d checkAtariHantei battle";
    ASSERT_TRUE(waitFor(
        [&] {
            hold("Right", 300);
            return contains(folder.mainLog(), touched);
        },
        30000))
        << folder.mainLog();
    const Capture start = captures.until([](const Capture& c) { return partyShown(c) && enemyBars(c) > 200; });
    EXPECT_TRUE(partyShown(start)) << "no party display";
    EXPECT_GT(enemyBars(start), 200) << "no enemy list";

    // The fight: walk, jump, guard, a skill, a combo; the ally fights on its own.
    sleepMs(1500);
    hold("Right", 600);
    tap("z");
    sleepMs(1200);
    hold("v", 600);
    tap("c");
    sleepMs(1000);
    const Capture mid = captures.take();
    EXPECT_GT(gaugePixels(mid), 800) << "no round gauges";
    EXPECT_GT(mid.bright(452, 620, 500, 660), 20) << "no HP and MP numbers";
    for (int i = 0; i < 3; ++i) tap("x");
    bool won = false, rewarded = false;
    Capture fight = captures.take();
    // Sweeps right and left around the party: the touch puts it in the slimes' midst.
    for (int round = 0; round < 400 && !won && !rewarded; ++round) {
        hold(round / 6 % 2 == 0 ? "Right" : "Left", 250);
        if (battleOver(won, rewarded)) break;
        tap("x");
        fight = captures.take();
        won = won || victoryBanner(fight) > 300;
        rewarded = rewarded || rewardWindow(fight) > 60000;
    }
    ASSERT_TRUE(won || rewarded) << "the battle was not won";
    if (!rewarded) tap("x");
    const Capture rewards = captures.until([](const Capture& c) { return rewardWindow(c) > 60000; });
    EXPECT_GT(rewardWindow(rewards), 60000) << "no reward window";
    EXPECT_GT(rewards.bright(400, 220, 900, 300), 150) << "no reward text";
    tap("x");

    // Back in the clearing, the beaten slime gone: walking on over its place starts nothing until the next one.
    ASSERT_TRUE(showsForest(captures.until(showsForest))) << "not back in the forest";
    EXPECT_TRUE(logHas("Battle2D::dispose end"));
    ASSERT_TRUE(waitFor(
        [&] {
            hold("Right", 300);
            return occurrences(folder.mainLog(), touched) >= 2;
        },
        40000))
        << folder.mainLog();
    // The next battle is the other monster's: its group brings the wolf.
    const Capture next = captures.until([](const Capture& c) { return partyShown(c) && enemyBars(c) > 200; });
    EXPECT_GT(enemyBars(next), 200) << "no second battle";

    window.requestClose();
    EXPECT_EQ(game->wait(30000), 0) << folder.output();
    const std::string log = folder.mainLog();
    EXPECT_TRUE(linesInOrder(
        log, {"commandLine:dungeon_demo.scr", "Dungeon2D: room 1-4 entered at 3,20", touched, "Battle2D::init",
              "item end", "Battle2D::dispose", touched, "Battle2D::init", "Battle2D::dispose"}));
    // The beaten monster did not come back: of the two groups only one brings the wolf.
    EXPECT_EQ(occurrences(log, "addEnemy no:2"), 1) << log;
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

}  // namespace
