// The school hub in the real game under the virtual X server, reached from
// the scenario and driven by real clicks and keys: a quest accepted on the
// board, two items bought and one sold in the shop with the gold changing as
// the prices say, checked through the game's captures and its log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"

namespace {

using namespace e2e;

class TownGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    }
    bool logHas(const std::string& text, int timeoutMs = 10000) const {
        return waitFor([&] { return contains(folder.mainLog(), text); }, timeoutMs);
    }

    GameFolder folder{"mireva-town",
                      "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n"};
};

// The navy of the windows and panels.
bool navy(int r, int g, int b) { return b > r + 20 && b > g + 8 && r < 90; }
// The hub's lawn under its grey tint, which the shop's panels cover.
bool lawn(int r, int g, int b) { return std::abs(r - 123) < 14 && std::abs(g - 134) < 14 && std::abs(b - 107) < 14; }

// The hub: its menu window top left and the lawn in the bottom right corner.
bool showsHub(const Capture& c) {
    return c.count(45, 45, 255, 175, navy) > 15000 && c.count(1150, 560, 1280, 720, lawn) > 8000;
}
// The shop: its category panel and the comparison panel, which covers that corner of the lawn.
bool showsShop(const Capture& c) {
    return c.count(14, 46, 220, 212, navy) > 20000 && c.count(840, 30, 1260, 690, navy) > 100000 &&
           c.count(1150, 560, 1280, 720, lawn) < 5000;
}
// The glyphs' dark outline in a rectangle: a list with rows.
int glyphs(const Capture& c, int x0, int y0, int x1, int y1) { return c.dark(x0, y0, x1, y1); }

// Menu rows: the hub's are 24 pixels high from y 50, the shop's 21 from y 60.
constexpr int hubRow(int i) { return 62 + 24 * i; }
constexpr int shopRow(int i) { return 70 + 21 * i; }

TEST_F(TownGame, AcceptsAQuestAndBuysAndSellsInTheShop) {
    auto game = folder.start({"game_start.scr"});
    ASSERT_GT(game->pid(), 0);
    const GameWindow window = GameWindow::find(*game);
    ASSERT_TRUE(window) << folder.output();
    window.focus(640, 300);
    ScreenCaptures captures(folder.path(), window);
    auto click = [&](int x, int y, int button = 1) { window.click(x, y, button, 500); };
    auto captureUntil = [&](const std::function<bool(const Capture&)>& ready) { return captures.until(ready); };

    // The scenario's lines, clicked on until the script sends the party to the hub.
    ASSERT_TRUE(waitFor(
        [&] {
            if (contains(folder.mainLog(), "game command: gakuen")) return true;
            click(640, 400);
            return false;
        },
        60000))
        << folder.mainLog();
    Capture hub = captureUntil(showsHub);
    ASSERT_TRUE(showsHub(hub)) << "no hub menu";
    EXPECT_GT(glyphs(hub, 50, 50, 250, 175), 300) << "the menu's five entries";

    // The quest board: the second quest is accepted.
    click(100, hubRow(1));
    Capture board = captureUntil([](const Capture& c) { return c.count(300, 50, 900, 120, navy) > 10000; });
    EXPECT_GT(board.count(300, 50, 900, 120, navy), 10000) << "no quest board";
    click(400, hubRow(1));
    EXPECT_TRUE(logHas("Gakuen: quest 2 accepted")) << folder.mainLog();
    click(400, hubRow(1), 3);  // a right click leaves the board
    // and does nothing else: the main menu beneath does not open the status
    // menu (its border in the status page's colour).
    const auto statusMenu = [](const Capture& c) {
        return c.count(0, 300, 5, 420,
                       [](int r, int g, int b) { return r > 245 && g > 117 && g < 137 && b > 117 && b < 137; }) > 500;
    };
    const Capture back = captureUntil(showsHub);
    EXPECT_TRUE(showsHub(back));
    EXPECT_FALSE(statusMenu(back)) << "the right click also opened the status menu";

    // The shop: the first category, a potion (30) and a high potion (120), settled with the decide key.
    click(100, hubRow(2));
    Capture shop = captureUntil(showsShop);
    ASSERT_TRUE(showsShop(shop)) << "no shop";
    click(100, shopRow(0));
    Capture list = captureUntil([](const Capture& c) { return glyphs(c, 250, 60, 650, 200) > 800; });
    EXPECT_GT(glyphs(list, 250, 60, 650, 200), 800) << "the buy list's rows";
    click(350, shopRow(0));
    click(350, shopRow(1));
    click(350, shopRow(1), 3);  // cancel asks to settle the cart
    Capture question = captureUntil([](const Capture& c) { return c.count(400, 250, 880, 470, navy) > 30000; });
    EXPECT_GT(question.count(400, 250, 880, 470, navy), 30000) << "no checkout question";
    window.key("Return", 500);
    EXPECT_TRUE(logHas("RPGShopPart: bought for 150 gold, 650 left")) << folder.mainLog();

    // Back to the categories with the empty cart, then the sell list: one potion sells for 15.
    click(350, shopRow(0), 3);
    click(60, shopRow(2));
    click(350, shopRow(0));
    click(350, shopRow(0), 3);
    captureUntil([](const Capture& c) { return c.count(400, 250, 880, 470, navy) > 30000; });
    window.key("Return", 500);
    EXPECT_TRUE(logHas("RPGShopPart: sold for 15 gold, 665 left")) << folder.mainLog();

    // Leaving: the categories, then the hub again.
    click(350, shopRow(0), 3);
    click(60, shopRow(0), 3);
    EXPECT_TRUE(showsHub(captureUntil(showsHub))) << "not back in the hub";
    EXPECT_TRUE(game->running());
}

}  // namespace
