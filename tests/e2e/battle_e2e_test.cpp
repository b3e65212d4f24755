// A battle started by the demo's script in the real game under the virtual X
// server, fought with real key presses: the party walks, jumps, swings a
// combo, guards and uses a skill while its ally fights on its own; the
// reward window after the victory; then a second battle left by running
// away; and the same from the dungeon: walking into a monster, winning,
// finding it gone, and running from the next one. Checked through the game's
// own captures and its log, every step waited on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "e2e/support/battle_screen.h"
#include "e2e/support/game_files.h"
#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"

namespace {

using namespace e2e;

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class BattleGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    }

    bool logHas(const std::string& text, int timeoutMs = 15000) const {
        return waitFor([&] { return contains(folder.mainLog(), text); }, timeoutMs);
    }

    // Acts until the log shows the line once more than before: the leader may be
    // reeling from a hit or busy with a swing when the key comes.
    bool actUntilLogged(const std::function<void()>& act, const std::string& line, int tries = 12) const {
        const int before = occurrences(folder.mainLog(), line);
        for (int i = 0; i < tries; ++i) {
            act();
            if (waitFor([&] { return occurrences(folder.mainLog(), line) > before; }, 1500)) return true;
        }
        return false;
    }

    // Walks, jumps, guards, uses the leader's skill and swings a combo, each seen in
    // the log; the gauges and the HP and MP figures seen mid-fight; an ally acting.
    void fightEveryWay(ScreenCaptures& captures) const {
        // Once the opening has faded.
        GameWindow::latest().settle(1500);
        holdKey("Right", 600);
        EXPECT_TRUE(actUntilLogged([] { tapKey("z"); }, "Battle2D: leader jumps")) << "no jump";
        EXPECT_TRUE(actUntilLogged([] { holdKey("v", 600); }, "Battle2D: leader guards")) << "no guard";
        EXPECT_TRUE(actUntilLogged([] { tapKey("c"); }, "Battle2D: fighter 1 uses skill")) << "no skill";
        const Capture mid = captures.take();
        EXPECT_GT(gaugePixels(mid), 800) << "no round gauges";
        EXPECT_GT(mid.bright(452, 620, 500, 660), 20) << "no HP and MP numbers";
        // Three swings inside each other's input windows.
        EXPECT_TRUE(actUntilLogged(
            [] {
                for (int i = 0; i < 3; ++i) tapKey("x");
            },
            "Battle2D: leader combo"))
            << "no combo";
        EXPECT_TRUE(logHas("Battle2D: ally ", 30000)) << "no ally acted";
        EXPECT_FALSE(battleLost(folder.mainLog(), 1)) << "the party lost the fight before it was won\n"
                                                      << folder.mainLog();
    }

    // The story's lines read on with RETURN until the battle of that number has begun: a key
    // that comes while a line is still being written only finishes the line.
    bool readUntilBattle(const GameWindow& window, int battle) const {
        return waitFor(
            [&] {
                if (occurrences(folder.mainLog(), "Battle2D::init end") >= battle) return true;
                window.key("Return", 800);
                return occurrences(folder.mainLog(), "Battle2D::init end") >= battle;
            },
            60000);
    }

    // Caught in the enemies' midst: guards until the ally has cleared one side of the leader,
    // and names the arrow key toward it.
    std::string clearSide() const {
        const std::string mark = "standing left of the leader ";
        std::string way;
        const bool clear = waitFor(
            [&] {
                holdKey("v", 500);
                const std::string log = folder.mainLog();
                const auto at = log.rfind(mark);
                int left = 1, right = 1;
                if (at != std::string::npos && at > log.rfind("Battle2D::init end"))
                    std::sscanf(log.c_str() + at + mark.size(), "%d, right %d", &left, &right);
                way = left == 0 ? "Left" : right == 0 ? "Right" : "";
                return !way.empty();
            },
            120000);
        EXPECT_TRUE(clear) << "no side came clear\n" << folder.mainLog();
        return clear ? way : "Left";
    }

    // Held without a break until the banner shows: a release starts the count again,
    // and a loaded machine runs fewer frames a second than the 200 the escape needs.
    void runAway(ScreenCaptures& captures, const std::string& way = "Left") const {
        GameWindow::latest().keyDown(way);
        const bool escaped = logHas("Battle2D: escaped", 90000);
        const Capture banner = captures.until([](const Capture& c) { return escapeBanner(c) > 300; }, 20000);
        GameWindow::latest().keyUp(way);
        EXPECT_TRUE(escaped) << "not escaped";
        EXPECT_GT(escapeBanner(banner), 300) << "no escape banner";
        tapKey("x");
        EXPECT_TRUE(logHas("Battle2D::dispose end"));
    }

    // After the victory: the reward window with its lines, as the log counts them.
    void checkRewards(ScreenCaptures& captures, const FightOutcome& outcome) const {
        ASSERT_FALSE(outcome.lost) << "the party lost the fight after " << outcome.rounds << " rounds\n"
                                   << folder.mainLog();
        ASSERT_TRUE(outcome.won || outcome.rewarded) << "the battle was not won in " << outcome.rounds << " rounds";
        if (!outcome.rewarded) {
            EXPECT_GT(victoryBanner(captures.until([](const Capture& c) { return victoryBanner(c) > 300; })), 300)
                << "no victory banner";
            tapKey("x");
        }
        const Capture rewards = captures.until(rewardShown);
        EXPECT_TRUE(rewardShown(rewards)) << "no reward window";
        ASSERT_TRUE(logHas("Battle2D: rewards exp:")) << folder.mainLog();
        const std::string log = folder.mainLog();
        int exp = 0, gold = 0, items = 0;
        std::sscanf(log.c_str() + log.rfind("Battle2D: rewards exp:"), "Battle2D: rewards exp:%d gold:%d items:%d",
                    &exp, &gold, &items);
        EXPECT_GT(exp, 0);
        EXPECT_GT(gold, 0);
        EXPECT_GT(rewards.bright(400, 220, 900, 300), 150) << "no reward text";
        // A drop is a chance of the enemies' (a quarter for the slimes' first item); one that
        // came has its line under the experience and the gold.
        std::printf("won in %d rounds; rewards: %d experience, %d gold, %d items\n", outcome.rounds, exp, gold, items);
        if (items > 0) {
            EXPECT_GT(rewards.bright(400, 258, 900, 276), 40) << "no line for the item found";
        }
    }

    // Battles replay from a fixed seed, so the enemies start where the test expects them.
    GameFolder folder{"mireva-battle",
                      "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n"
                      "[debug]\r\nbattleSeed=20261217\r\n"};
};

// Keys of the default binding: Z jump, X attack, C skill, V guard.

TEST_F(BattleGame, FightsWinsAndEscapesWithRealKeys) {
    auto game = folder.start({"battle_demo.scr"});
    ASSERT_GT(game->pid(), 0);
    const GameWindow window = GameWindow::find(*game);
    ASSERT_TRUE(window) << folder.output();
    window.focus(640, 300);
    ScreenCaptures captures(folder.path(), window);

    // The two lines before the battle.
    captures.until(textLineShown);
    ASSERT_TRUE(readUntilBattle(window, 1)) << folder.mainLog();
    const Capture start = captures.until(battleShown);
    EXPECT_TRUE(partyShown(start)) << "no party display";
    EXPECT_GT(enemyBars(start), 200) << "no enemy list";

    fightEveryWay(captures);
    // Mostly toward the slimes' side, now and then back: they come from either side once it is close.
    const FightOutcome outcome = fightUntilWon(
        captures, [&] { return folder.mainLog(); },
        [](int round) { return std::string(round % 5 == 4 ? "Left" : "Right"); });
    checkRewards(captures, outcome);

    // Back to the story.
    tapKey("x");
    captures.until(textLineShown);
    ASSERT_TRUE(readUntilBattle(window, 2)) << folder.mainLog();

    // The second battle: held against the left end of the stage, the party runs away.
    captures.until(battleShown);
    runAway(captures);

    window.requestClose();
    EXPECT_EQ(game->wait(30000), 0) << folder.output();
    const std::string log = folder.mainLog();
    EXPECT_TRUE(linesInOrder(
        log, {"commandLine:battle_demo.scr", "Battle2D::init", "addEnemy no:1", "item end", "Battle2D::dispose",
              "Battle2D::init", "addEnemy no:2", "Battle2D: escaped", "Battle2D::dispose"}));
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

// The fight loop's reading of the log: a battle that ends neither won nor escaped was lost,
// whether the game started it again or went on to the defeat script.
TEST(BattleLog, TellsALostBattleFromTheLog) {
    const std::string begun = "Battle2D::init\naddEnemy no:1\nBattle2D::init end\nBattle2D: leader swings\n";
    const std::string disposed = "Battle2D::dispose\nBattle2D::dispose end\n";
    const struct {
        std::string log;
        int battle;
        bool lost;
    } cases[] = {
        {"", 1, false},
        {begun, 1, false},
        {begun + "Battle2D: won\nBattle2D::giveRewards\nitem end\n" + disposed, 1, false},
        {begun + "Battle2D: escaped\n" + disposed, 1, false},
        // Started again: the same battle's second beginning follows.
        {begun + disposed + begun, 1, true},
        {begun + disposed + "commandLine:battle_demo_lose.scr\n", 1, true},
        // A second battle is judged on its own: the first was won, the second is still on.
        {begun + "Battle2D: won\n" + disposed + begun, 2, false},
        {begun + "Battle2D: won\n" + disposed + begun + disposed, 2, true},
        {begun, 2, false},
    };
    for (const auto& c : cases) EXPECT_EQ(battleLost(c.log, c.battle), c.lost) << c.log << "battle " << c.battle;
}

// The forest's moss along the bottom of the dungeon view.
bool showsForest(const Capture& c) {
    return c.count(0, 600, 1280, 720, [](int r, int g, int b) { return g > r + 30 && g > b + 30 && g > 120; }) > 4000;
}
// A manual page: its cream paper in the middle of the screen.
bool manualOpen(const Capture& c) { return c.near(300, 400, 1000, 550, 252, 244, 228) > 30000; }

TEST_F(BattleGame, WalksIntoAForestMonsterWinsFindsItGoneAndRunsFromTheNext) {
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

    // Right into the first of the two monsters that roam the clearing.
    const std::string touched = "dungeon2d checkAtariHantei battle";
    const auto walkInto = [&](int contacts, int timeoutMs) {
        return waitFor(
            [&] {
                holdKey("Right", 300);
                return occurrences(folder.mainLog(), touched) >= contacts;
            },
            timeoutMs);
    };
    ASSERT_TRUE(walkInto(1, 30000)) << folder.mainLog();
    const Capture start = captures.until(battleShown);
    EXPECT_TRUE(partyShown(start)) << "no party display";
    EXPECT_GT(enemyBars(start), 200) << "no enemy list";

    // The fight; then sweeps right and left around the party: the touch puts it in the enemies' midst.
    fightEveryWay(captures);
    const FightOutcome outcome = fightUntilWon(
        captures, [&] { return folder.mainLog(); },
        [](int round) { return std::string(round / 6 % 2 == 0 ? "Right" : "Left"); });
    checkRewards(captures, outcome);
    tapKey("x");

    // Back in the clearing, the beaten monster gone: walking on, the party meets the other one.
    // The touch puts the party in the enemies' midst: it guards until its ally has cleared one
    // side, then runs off that end of the stage.
    ASSERT_TRUE(showsForest(captures.until(showsForest))) << "not back in the forest";
    EXPECT_TRUE(logHas("Battle2D::dispose end"));
    ASSERT_TRUE(walkInto(2, 60000)) << folder.mainLog();
    ASSERT_TRUE(waitFor([&] { return occurrences(folder.mainLog(), "Battle2D::init end") >= 2; }, 20000));
    EXPECT_TRUE(battleShown(captures.until(battleShown))) << "no second battle";
    runAway(captures, clearSide());

    window.requestClose();
    EXPECT_EQ(game->wait(30000), 0) << folder.output();
    const std::string log = folder.mainLog();
    EXPECT_TRUE(linesInOrder(log, {"commandLine:dungeon_demo.scr", "Dungeon2D: room 1-4 entered at 3,20", touched,
                                   "Battle2D::init", "Battle2D: rewards exp:", "item end", "Battle2D::dispose",
                                   "Battle2D::init", "Battle2D: escaped", "Battle2D::dispose"}));
    // The beaten monster did not come back: the two battles were the two monsters' (whichever
    // roamed to the party first), and of their groups only one brings the wolf.
    EXPECT_EQ(occurrences(log, "addEnemy no:2"), 1) << log;
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

}  // namespace
