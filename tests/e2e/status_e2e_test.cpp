// The status menu in the real game under the virtual X server, driven by real
// key presses and clicks. A script of the test's own starts a battle: there
// the menu opens on its orders page, an order is switched and a potion drunk
// (the HP figure changes). The won battle's end script sends the party to the
// school hub, where saving is allowed: the menu opened from the hub's menu, a
// weapon taken off and worn again (the attack figure changes), a member moved
// in the formation, and the game saved from the system page. Each page is
// checked in the game's own captures by its border colour; the save file is
// read with the drivers' own reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/support/battle_screen.h"
#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/save_file.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"

namespace {

using namespace e2e;

// The tabs' border colours, in battle and outside.
constexpr std::uint32_t kOrdersColour = 0xFF914C, kBattleItemColour = 0x2CCF2C;
constexpr std::uint32_t kStatusColour = 0xFF7F7F, kEquipColour = 0xE9D716;
constexpr std::uint32_t kFormationColour = 0x7FBEFF, kSystemColour = 0xFF7FBF;

// The page's border in the tab's colour: the left edge, the right edge and the bottom.
bool border(const Capture& c, std::uint32_t rgb) {
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    return c.near(0, 300, 5, 420, r, g, b) > 500 && c.near(1275, 60, 1280, 140, r, g, b) > 300 &&
           c.near(600, 715, 680, 720, r, g, b) > 300;
}
// The pixels of a rectangle, to compare two captures.
std::vector<std::uint32_t> area(const Capture& c, int x0, int y0, int x1, int y1) {
    std::vector<std::uint32_t> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.push_back(c.at(x, y));
    return out;
}

// The hub: its menu window top left and the lawn in the bottom right corner.
bool navy(int r, int g, int b) { return b > r + 20 && b > g + 8 && r < 90; }
bool lawn(int r, int g, int b) { return std::abs(r - 123) < 14 && std::abs(g - 134) < 14 && std::abs(b - 107) < 14; }
bool showsHub(const Capture& c) {
    return c.count(45, 45, 255, 175, navy) > 15000 && c.count(1150, 560, 1280, 720, lawn) > 8000;
}
// The hub menu's rows, 24 pixels high from y 50; the fifth opens the status menu.
constexpr int hubRow(int i) { return 62 + 24 * i; }

// The test's scripts beside the game (the game reads a file its archives lack
// from its folder). The party is the new game's: the first adventurer in her
// short sword and breastplate, with the starting potions; a new level fills
// her HP without the breastplate's bonus, so a potion has 10 HP to heal.
constexpr const char* kBattleScript =
    "*start\r\n"
    "[setMenuEnable true]\r\n"
    "[setLevel no=1 level=8]\r\n"
    "[bg bg_classroom type=fade speed=100]\r\n"
    "Status menu check.<e>\r\n"
    "[goBattle dungeonNo=1 groupNo=1 endScript=status_e2e_hub.scr,status_e2e_hub.scr]\r\n";
constexpr const char* kHubScript =
    "*start\r\n"
    "[goGakuen]\r\n";

class StatusGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
        std::ofstream(folder / "status_e2e.scr", std::ios::binary) << kBattleScript;
        std::ofstream(folder / "status_e2e_hub.scr", std::ios::binary) << kHubScript;
    }

    GameFolder folder{"mireva-status",
                      "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n"};
};

// A key held for a few frames, as a person presses it.
void press(const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i) {
        holdKey(name, 120);
        GameWindow::latest().settle(150);
    }
}

TEST_F(StatusGame, OrdersAndItemsInBattleThenEquipsMovesAndSavesFromTheHub) {
    auto game = folder.start({"status_e2e.scr"});
    ASSERT_GT(game->pid(), 0);
    const GameWindow window = GameWindow::find(*game);
    ASSERT_TRUE(window) << folder.output();
    window.focus(640, 300);
    ScreenCaptures captures(folder.path(), window);
    auto page = [&](std::uint32_t colour) {
        return captures.until([colour](const Capture& c) { return border(c, colour); });
    };

    // The script's line, then the battle.
    captures.until(textLineShown, 30000);
    window.key("Return", 800);
    ASSERT_TRUE(battleShown(captures.until(battleShown))) << "no battle";
    window.settle(1500);

    // The battle's menu key opens the menu on the orders page: the leader's first order switched.
    press("Next");
    const Capture orders = page(kOrdersColour);
    ASSERT_TRUE(border(orders, kOrdersColour)) << "no orders page";
    const auto firstOrder = [](const Capture& c) { return area(c, 272, 272, 345, 296); };
    press("z");
    const Capture switched = captures.until([&](const Capture& c) { return firstOrder(c) != firstOrder(orders); });
    EXPECT_NE(firstOrder(switched), firstOrder(orders)) << "the order's state word did not change";

    // The item page (two pages on in battle): a potion for the leader, 10 HP short of full.
    press("c", 2);
    const Capture items = page(kBattleItemColour);
    ASSERT_TRUE(border(items, kBattleItemColour)) << "no item page";
    const auto hp = [](const Capture& c) { return area(c, 590, 62, 700, 84); };
    press("z");
    press("z");
    const Capture healed = captures.until([&](const Capture& c) { return hp(c) != hp(items); });
    EXPECT_NE(hp(healed), hp(items)) << "the HP figure did not change";
    press("x", 2);  // back to the list, then the menu closes
    const Capture fighting = captures.until([](const Capture& c) { return !border(c, kBattleItemColour); });
    ASSERT_FALSE(border(fighting, kBattleItemColour)) << "the menu did not close";

    // The fight, until it is won; the rewards; the end script sends the party to the hub.
    const FightOutcome outcome = fightUntilWon(
        captures, [&] { return folder.mainLog(); },
        [](int round) { return std::string(round % 5 == 4 ? "Left" : "Right"); });
    ASSERT_FALSE(outcome.lost) << "the party lost the fight after " << outcome.rounds << " rounds\n"
                               << folder.mainLog();
    ASSERT_TRUE(outcome.won || outcome.rewarded) << "the battle was not won in " << outcome.rounds << " rounds";
    if (!outcome.rewarded) press("x");
    captures.until(rewardShown);
    press("x");
    const Capture hub = captures.until(showsHub, 30000);
    ASSERT_TRUE(showsHub(hub)) << "not in the hub\n" << folder.mainLog();

    // The hub's fifth entry opens the menu on the status page.
    window.click(100, hubRow(4), 1, 500);
    ASSERT_TRUE(border(page(kStatusColour), kStatusColour)) << "no status page";

    // The equipment page: the short sword taken off (the attack figure drops),
    // then worn again from the inventory (it comes back).
    press("c", 3);
    const Capture before = page(kEquipColour);
    ASSERT_TRUE(border(before, kEquipColour)) << "no equipment page";
    const auto attack = [](const Capture& c) { return area(c, 460, 132, 540, 156); };
    press("z");
    press("z");  // "装備を外す", the list's first line
    const Capture bare = captures.until([&](const Capture& c) { return attack(c) != attack(before); });
    EXPECT_NE(attack(bare), attack(before)) << "the attack figure did not change";
    press("Down");
    press("z");
    const Capture armed = captures.until([&](const Capture& c) { return attack(c) == attack(before); });
    EXPECT_EQ(attack(armed), attack(before)) << "the sword did not go back on";
    press("x");  // leave the list

    // The formation: the leader picked up from her cell (1, 1) and put down one row lower.
    press("c", 3);
    const Capture grid = page(kFormationColour);
    ASSERT_TRUE(border(grid, kFormationColour)) << "no formation page";
    press("Left", 3);
    press("Up");
    press("z");
    press("Down");
    press("z");
    const auto oldCell = [](const Capture& c) { return area(c, 152, 252, 162, 262); };
    const Capture moved = captures.until([&](const Capture& c) { return oldCell(c) != oldCell(grid); });
    EXPECT_NE(oldCell(moved), oldCell(grid)) << "the old cell did not change";
    EXPECT_NE(area(moved, 152, 302, 162, 312), area(grid, 152, 302, 162, 312)) << "the new cell did not change";

    // The system page: the hub allows saving, so its first line opens the save
    // screen over the menu; the first slot is chosen and the question answered.
    press("c", 2);
    const Capture system = page(kSystemColour);
    ASSERT_TRUE(border(system, kSystemColour)) << "no system page";
    press("z");
    const Capture saveScreen = captures.until([](const Capture& c) { return !border(c, kSystemColour); });
    ASSERT_FALSE(border(saveScreen, kSystemColour)) << "the save screen did not open";
    window.click(320, 137, 1, 800);
    window.key("Return", 800);
    ASSERT_TRUE(waitFor([&] { return !folder.read("savedata/save_0.dat").empty(); }, 15000)) << "no save_0.dat\n"
                                                                                             << folder.mainLog();
    const SaveFileLayout save = readSaveFile(folder.read("savedata/save_0.dat"));
    EXPECT_EQ(save.error, "");
    EXPECT_EQ(save.blockNames(), (std::vector<std::string>{"save", "music", "image", "game", "scene"}));

    // The save screen closes onto the menu, which stays open beneath; the cancel key closes the menu: the hub again.
    if (!border(captures.take(), kSystemColour)) window.click(640, 360, 3, 800);
    EXPECT_TRUE(border(page(kSystemColour), kSystemColour)) << "the menu did not stay open under the save screen";
    press("x");
    EXPECT_TRUE(showsHub(captures.until(showsHub))) << "the menu did not close onto the hub";

    window.requestClose();
    EXPECT_EQ(game->wait(30000), 0) << folder.output();
    const std::string log = folder.mainLog();
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

}  // namespace
