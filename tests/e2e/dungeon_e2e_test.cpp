// The demo dungeon in the real game under the virtual X server, entered from
// the school hub and played with real key presses: a walk, a jump onto the
// ledge with the treasure box, the lever that opens the gate, a word with the
// NPC, a room change, the skit that waits since the entrance, the overview
// map and the switch that opens the ruins' door, then a save in the dungeon, a
// walk away and the load that brings the player, the opened box and the open
// gate back. Checked through the game's
// own captures and its log; the player's place is read from the log's "stands
// at" lines, so no step hangs on timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/input_log.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"

namespace {

using namespace e2e;

constexpr int kTile = 32;

// The navy of the windows and panels.
bool navy(int r, int g, int b) { return b > r + 20 && b > g + 8 && r < 90; }
// The hub: its menu window top left.
bool showsHub(const Capture& c) { return c.count(45, 45, 255, 175, navy) > 15000; }
// A manual page: its cream paper in the middle of the screen.
bool manualOpen(const Capture& c) { return c.near(300, 400, 1000, 550, 252, 244, 228) > 30000; }
// The forest: the moss on the stone floor along the bottom of the view.
bool moss(int r, int g, int b) { return g > r + 30 && g > b + 30 && g > 120; }
bool showsForest(const Capture& c) { return c.count(0, 600, 1280, 720, moss) > 4000; }
// The treasure box's golden latch on the ledge's row, between screen x0 and x1.
int boxLatch(const Capture& c, int x0, int x1) { return c.near(x0, 440, x1, 482, 250, 210, 90); }
// The archway the open gate shows.
int gateArch(const Capture& c) { return c.near(0, 440, 1280, 640, 50, 60, 70); }
// The passage where the ruins' stone door stood (tiles 11 and 12 with the view at the room's left edge).
int doorArch(const Capture& c) { return c.near(330, 440, 440, 630, 50, 60, 70); }
// The switch's green button, pressed down (tile 7).
int switchPressed(const Capture& c) { return c.near(215, 595, 265, 625, 110, 230, 140); }
// A message window over the dungeon: its navy in the middle of the view.
bool messageShown(const Capture& c) { return c.count(400, 250, 880, 470, navy) > 20000; }
// The text window over the dungeon: its navy buttons along the bottom and glyphs on its lines.
bool textShown(const Capture& c) {
    return c.count(730, 695, 880, 718, navy) > 1000 && c.dark(280, 585, 1000, 625) > 200;
}
// The overview map's room pieces: navy framed in light blue, top left.
int mapPieces(const Capture& c) {
    return c.count(0, 0, 400, 200, [](int r, int g, int b) { return r > 200 && g > 215 && b > 240; });
}
// The status menu's veil: its left border in the current tab's colour.
bool menuBorder(const Capture& c) {
    return c.count(0, 300, 5, 420, [](int r, int, int) { return r > 200; }) > 500;
}

class DungeonGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    }
    std::string log() const { return folder.mainLog(); }
    bool logHas(const std::string& text, int timeoutMs = 15000) const {
        return waitFor([&] { return contains(log(), text); }, timeoutMs);
    }
    // How often a line occurs in the log.
    int logCount(const std::string& text) const {
        const std::string all = log();
        int n = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    bool logCountReaches(const std::string& text, int count, int timeoutMs = 15000) const {
        return waitFor([&] { return logCount(text) >= count; }, timeoutMs);
    }
    // The tile the player last came to rest on, from the log; (-1, -1) before any.
    std::pair<int, int> standing() const {
        const std::string all = log();
        const std::string mark = "Dungeon2D: player stands at ";
        const std::size_t at = all.rfind(mark);
        std::pair<int, int> tile{-1, -1};
        if (at != std::string::npos) std::sscanf(all.c_str() + at + mark.size(), "%d,%d", &tile.first, &tile.second);
        return tile;
    }
    bool standsAt(int x, int y, int timeoutMs = 10000) const {
        return waitFor([&] { return standing() == std::pair(x, y); }, timeoutMs);
    }
    // Holds the key for that many of the game's frames, then waits for the frames after its
    // release: the log's resting place is then the one the hold ended at.
    static void hold(const std::string& key, long frames) {
        const GameWindow& window = GameWindow::latest();
        window.holdKeys({key}, frames);
        InputLog& input = *window.inputLog();
        input.waitForFrame(input.keyFrame(scanCode(key), false) + 2, "the frames after a hold");
    }
    // A hold that lasts at most that many of the game's frames. holdKeys pauses in wall time at
    // 30 frames a second, but play after the title runs at 60, and a machine too busy for that
    // drops the drawing of every other frame and runs the updates between without a pause: up
    // to 120 a second. A quarter of the frames asked for keeps any such hold within them.
    static void holdAtMost(const std::string& key, long frames) { hold(key, std::max(1L, frames / 4)); }
    // Walks along the floor until the player rests on tile column x. The walk is 6 pixels a
    // frame and breaks into a run of 12 after 14 frames, so a hold of (tiles - 1) * 8 / 3 frames
    // never passes the tile, even at a run; the last tile is crossed a frame at a time. Gives up
    // when the player stops coming nearer (a shut gate), or after so many holds that the walk
    // cannot be converging.
    bool walkTo(int x) const {
        int stuck = 0;
        for (int holds = 0; stuck < 8 && holds < 200; ++holds) {
            const std::pair<int, int> from = standing();
            if (from.first == x) return true;
            const int tiles = std::abs(x - from.first);
            holdAtMost(x > from.first ? "Right" : "Left", std::max(1, (tiles - 1) * 8 / 3));
            const int now = std::abs(x - standing().first);
            stuck = now < tiles ? 0 : stuck + 1;
        }
        return standing().first == x;
    }

    // Walks right until the player stands at x or beyond it: past a door, where the
    // tile after it does not matter, a run that overshoots is as good.
    bool walkPast(int x) const {
        for (int tries = 0; tries < 80; ++tries) {
            const int from = standing().first;
            if (from >= x) return true;
            holdAtMost("Right", std::max(1, (x - from - 1) * 8 / 3));
        }
        return standing().first >= x;
    }

    GameFolder folder{"mireva-dungeon",
                      "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n"
                      "[game]\r\nminimap=0\r\n"};
};

// The hub's menu rows are 24 pixels high from y 50.
constexpr int hubRow(int i) { return 62 + 24 * i; }
// The status menu: the system tab's icon, and the rows of its list.
constexpr int kSystemIconX = 37, kSystemIconY = 10 + 70 * 8 + 30;
constexpr int systemRow(int i) { return 27 + 24 * i; }
// The save screen's first slot.
constexpr int kSlotX = 320, kSlotY = 137;

TEST_F(DungeonGame, WalksWorksTheRoomSavesAndLoadsInTheDungeon) {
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

    // The sortie: the forest, the only open dungeon. Its manual greets the party once; B closes it.
    click(100, hubRow(0));
    click(400, hubRow(0));
    ASSERT_TRUE(logHas("Dungeon2D: room 1-1 entered at 3,20")) << log();
    EXPECT_TRUE(manualOpen(captures.until(manualOpen))) << "no dungeon manual";
    window.key("x", 500);
    const Capture entrance = captures.until(showsForest);
    ASSERT_TRUE(showsForest(entrance)) << "no forest";
    ASSERT_TRUE(standsAt(3, 19)) << log();

    // Under the ledge, a jump up onto it, and the treasure box: two of item 1 arrive.
    ASSERT_TRUE(walkTo(11)) << log();
    hold("z", 5);
    ASSERT_TRUE(standsAt(11, 14)) << "not on the ledge\n" << log();
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: event tbox 1,2 at 11,14")) << log();
    EXPECT_TRUE(logHas("Dungeon2D: item 1 x2")) << log();
    EXPECT_TRUE(messageShown(captures.until(messageShown))) << "no message of the box";
    window.key("Return", 800);
    captures.until([](const Capture& c) { return !messageShown(c); });
    // The box (tile 11, the view at the room's left edge) is gone.
    EXPECT_GT(boxLatch(entrance, 11 * kTile - 20, 11 * kTile + 80), 25) << "no box on the ledge";

    // Down through the ledge with DOWN and jump.
    window.keyDown("Down");
    window.key("z", 150);
    window.keyUp("Down");
    ASSERT_TRUE(standsAt(11, 19)) << "did not drop through the ledge\n" << log();
    EXPECT_EQ(boxLatch(captures.take(), 11 * kTile - 20, 11 * kTile + 80), 0) << "the box is still there";

    // The NPC: her script runs and the dungeon waits under it (a held key does not move the player).
    ASSERT_TRUE(walkTo(20)) << log();
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: event script dun1_npc.scr")) << log();
    EXPECT_TRUE(textShown(captures.until(textShown))) << "no words";
    hold("Right", 18);
    EXPECT_EQ(standing(), std::pair(20, 19)) << "the dungeon did not wait";
    // Her two lines, clicked through; then the player walks again.
    for (int i = 0; i < 6 && standing().first == 20; ++i) {
        click(640, 400);
        hold("Right", 6);
    }
    EXPECT_NE(standing().first, 20) << "the script never ended";

    // The lever opens the gate: the picture shows the archway, and the way through is free.
    ASSERT_TRUE(walkTo(28)) << log();
    EXPECT_LT(gateArch(captures.take()), 1000) << "the gate is open before the lever";
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: event lever dun1_lever.scr")) << log();
    ASSERT_TRUE(logHas("game command: dungeon setMap no=0")) << log();
    EXPECT_GT(gateArch(captures.until([](const Capture& c) { return gateArch(c) > 8000; })), 8000)
        << "the gate is still drawn";
    ASSERT_TRUE(walkTo(40)) << "the gate did not let the player through\n" << log();

    // On to the ruins, and the overview map opened with C.
    ASSERT_TRUE(walkTo(57)) << log();
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: room 1-2 entered at 3,20")) << log();
    // C first plays the skit that has waited since the forest's entrance; its two lines are read on.
    window.key("c", 500);
    ASSERT_TRUE(logHas("Dungeon2D: skit skit_forest01.scr")) << log();
    EXPECT_TRUE(textShown(captures.until(textShown))) << "no skit";
    for (int i = 0; i < 8 && textShown(captures.take()); ++i) click(640, 400);
    ASSERT_FALSE(textShown(captures.until([](const Capture& c) { return !textShown(c); }))) << "the skit never ended";
    const Capture ruins = captures.until(showsForest);
    const int mapBefore = mapPieces(ruins);
    window.key("c", 500);
    const Capture mapShown = captures.until([&](const Capture& c) { return mapPieces(c) > mapBefore + 300; });
    EXPECT_GT(mapPieces(mapShown), mapBefore + 300) << "no overview map";

    // The switch by the ruins' entrance opens the stone door beside it: the button shows pressed, the
    // passage shows where the door stood, and the way through is free.
    ASSERT_TRUE(standsAt(3, 19)) << log();
    EXPECT_LT(doorArch(mapShown), 1000) << "the door is open before the switch";
    const int setMapsBefore = logCount("game command: dungeon setMap no=0");
    ASSERT_TRUE(walkTo(7)) << log();
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: event switch dun1_switch.scr")) << log();
    ASSERT_TRUE(logCountReaches("game command: dungeon setMap no=0", setMapsBefore + 1)) << log();
    ASSERT_TRUE(walkPast(13)) << "the door did not let the player through\n" << log();
    // Seen from beyond the door, with the player off the switch.
    const Capture opened = captures.until([](const Capture& c) { return doorArch(c) > 5000 && switchPressed(c) > 20; });
    EXPECT_GT(doorArch(opened), 5000) << "the door is still drawn";
    EXPECT_GT(switchPressed(opened), 20) << "the switch is not drawn pressed";

    // Back to the entrance, a few steps left of the open gate.
    ASSERT_TRUE(walkTo(1)) << log();
    window.key("Up", 500);
    ASSERT_TRUE(logHas("Dungeon2D: room 1-1 entered at 55,20")) << log();
    ASSERT_TRUE(walkTo(30)) << log();

    // Saved through the status menu's system tab into the first slot.
    window.key("v", 500);
    ASSERT_TRUE(menuBorder(captures.until(menuBorder))) << "no status menu";
    click(kSystemIconX, kSystemIconY);
    click(150, systemRow(0));
    captures.until([](const Capture& c) {
        return c.count(10, 60, 630, 215, [](int r, int g, int b) { return b > r + 12 && r < 130; }) > 40000;
    });
    click(kSlotX, kSlotY);
    window.key("Return", 800);
    ASSERT_TRUE(waitFor([&] { return !folder.read("savedata/save_0.dat").empty(); }, 15000)) << "no save_0.dat";
    // Out of the save screen and the menu, with the place and the room as they were saved.
    click(640, 300, 3);
    click(640, 300, 3);
    const Capture beforeLoad = captures.until([](const Capture& c) { return !menuBorder(c) && showsForest(c); });
    ASSERT_TRUE(showsForest(beforeLoad)) << "the menu did not close";

    // Away through the gate, then the save loaded through the same tab.
    ASSERT_TRUE(walkTo(45)) << log();
    window.key("v", 500);
    ASSERT_TRUE(menuBorder(captures.until(menuBorder))) << "no status menu";
    click(kSystemIconX, kSystemIconY);
    click(150, systemRow(1));
    captures.until([](const Capture& c) {
        return c.count(10, 60, 630, 215, [](int r, int g, int b) { return b > r + 12 && r < 130; }) > 40000;
    });
    click(kSlotX, kSlotY);
    window.key("Return", 800);
    ASSERT_TRUE(logHas("Dungeon2D: room 1-1 entered at 30,20")) << log();
    // The scene's word that the game was loaded, closed with the decide key; then the menu, if still open.
    EXPECT_TRUE(messageShown(captures.until(messageShown))) << "no word of the load";
    window.key("Return", 800);
    if (menuBorder(captures.take())) click(640, 300, 3);
    ASSERT_TRUE(standsAt(30, 19)) << log();
    const Capture loaded = captures.until([](const Capture& c) { return !menuBorder(c) && showsForest(c); });
    EXPECT_TRUE(showsForest(loaded)) << "no dungeon after the load";
    // The view is where it was, with the gate open; the way through it is free, and the box stays opened.
    EXPECT_GT(gateArch(loaded), 8000) << "the gate is shut again";
    EXPECT_LT(std::abs(gateArch(loaded) - gateArch(beforeLoad)), 2000) << "the view moved";
    ASSERT_TRUE(walkTo(38)) << "the gate is closed after the load\n" << log();
    ASSERT_TRUE(walkTo(20)) << log();
    EXPECT_LT(boxLatch(captures.take(), 0, 1280), 10) << "the box is back";
    EXPECT_TRUE(game->running());
}

}  // namespace
