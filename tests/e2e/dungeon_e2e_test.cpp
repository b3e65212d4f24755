// The demo dungeon in the real game under the virtual X server, entered from
// the school hub and walked with real key presses. Checked through the game's
// own captures and its log.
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

class DungeonGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    }
    bool logHas(const std::string& text, int timeoutMs = 15000) const {
        return waitFor([&] { return contains(folder.mainLog(), text); }, timeoutMs);
    }

    GameFolder folder{"mireva-dungeon",
                      "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n"};
};

// The navy of the windows and panels.
bool navy(int r, int g, int b) { return b > r + 20 && b > g + 8 && r < 90; }
// The hub: its menu window top left.
bool showsHub(const Capture& c) { return c.count(45, 45, 255, 175, navy) > 15000; }
// The forest entrance: the moss on the stone floor along the bottom of the view.
bool moss(int r, int g, int b) { return g > r + 30 && g > b + 30 && g > 120; }
bool showsForest(const Capture& c) { return c.count(0, 600, 1280, 720, moss) > 4000; }

// A manual page: its cream paper in the middle of the screen.
bool manualOpen(const Capture& c) { return c.near(300, 400, 1000, 550, 252, 244, 228) > 30000; }

// The hub's menu rows are 24 pixels high from y 50.
constexpr int hubRow(int i) { return 62 + 24 * i; }

TEST_F(DungeonGame, EntersFromTheHub) {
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
            if (contains(folder.mainLog(), "game command: gakuen")) return true;
            click(640, 400);
            return false;
        },
        60000))
        << folder.mainLog();
    ASSERT_TRUE(showsHub(captures.until(showsHub))) << "no hub menu";

    // The sortie: the forest, the only open dungeon.
    click(100, hubRow(0));
    click(400, hubRow(0));
    ASSERT_TRUE(logHas("Dungeon2D: room 1-1 entered at 3,20")) << folder.mainLog();
    // The dungeon's manual page greets the party; B closes it.
    EXPECT_TRUE(manualOpen(captures.until(manualOpen))) << "no manual";
    window.key("x", 500);
    const Capture forest = captures.until(showsForest);
    EXPECT_TRUE(showsForest(forest)) << "no forest";
    EXPECT_TRUE(game->running());
}

}  // namespace
