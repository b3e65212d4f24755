// The title's other screens in the real game under the virtual X server,
// driven with real clicks and key presses: the option screen's three tabs and
// the "config.ini" they leave, the manual's pages, the gallery's unlocked and
// locked pictures, and the staff roll that ends at the title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"
#include "e2e/support/system_game.h"

namespace {

using namespace e2e;

class TitleScreens : public SystemGameTest {
protected:
    TitleScreens() : SystemGameTest("mireva-system2", "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n") {}
};

// The option screen's places: the tab buttons along the top, the rows of the
// game and system tabs with their choices spread over 800 pixels from x 310,
// and the sound tab's volume bars from x 210, 400 pixels wide.
constexpr int kTabY = 25;
int tabX(int tab) { return 5 + 135 * tab + 60; }
int rowY(int row) { return 50 + 23 * row + 11; }
int choiceX(int choice, int choices) { return 310 + 800 / choices * choice + 800 / choices / 2; }
constexpr int kVolumeLeft = 210, kVolumeWidth = 400, kSoundRowY = 70 + 9;

TEST_F(TitleScreens, OptionTabsChangeTheConfigAndTheScreen) {
    ASSERT_NO_FATAL_FAILURE(startAtTitle());
    const Capture title = captures->take();
    click(kMenuX, kOptionY);
    const Capture gameTab = changedFrom(title, 0, 0, 1280, 400, 100000);
    ASSERT_FALSE(titleShown(gameTab)) << "no option screen";

    // Game tab: the difficulty row set to its last choice.
    click(choiceX(2, 3), rowY(0));
    const Capture hard = changedFrom(gameTab, 300, rowY(0) - 11, 1110, rowY(0) + 12, 50);
    EXPECT_GT(changed(hard, gameTab, 300, rowY(0) - 11, 1110, rowY(0) + 12), 50) << "the difficulty row did not move";

    // System tab: the text speed row set to its slowest.
    click(tabX(1), kTabY);
    const Capture systemTab = changedFrom(hard, 0, 40, 1280, 500, 2000);
    click(choiceX(0, 4), rowY(2));
    const Capture slow = changedFrom(systemTab, 300, rowY(2) - 11, 1110, rowY(2) + 12, 50);
    EXPECT_GT(changed(slow, systemTab, 300, rowY(2) - 11, 1110, rowY(2) + 12), 50) << "the speed row did not move";

    // Sound tab: the music's volume bar clicked at a quarter.
    click(tabX(2), kTabY);
    const Capture soundTab = changedFrom(slow, 0, 40, 1280, 500, 2000);
    click(kVolumeLeft + kVolumeWidth / 4, kSoundRowY);
    const Capture quarter =
        changedFrom(soundTab, kVolumeLeft, kSoundRowY - 9, kVolumeLeft + kVolumeWidth, kSoundRowY + 9, 50);
    EXPECT_GT(changed(quarter, soundTab, kVolumeLeft, kSoundRowY - 9, kVolumeLeft + kVolumeWidth, kSoundRowY + 9), 50)
        << "the volume bar did not move";

    // Closed with the right button: the title again.
    window.click(640, 600, 3);
    EXPECT_TRUE(titleShown(captures->until(titleShown))) << "the option screen did not close";
    quit();

    const std::string config = folder.config();
    EXPECT_EQ(iniValue(config, "game", "difficulty"), "2") << config;
    EXPECT_EQ(iniValue(config, "text", "speed"), "0") << config;
    EXPECT_EQ(iniValue(config, "music", "volume_bgm"), "25") << config;
}

// A click on the story with a capture straight after it: how far the next
// line has come a few frames into its reveal.
Capture clickAndCapture(const GameWindow& window, ScreenCaptures& captures) {
    // One xdotool command for both: separate ones leave a gap of a few hundred milliseconds
    // on a busy machine, in which even the slowest speed shows a short line whole.
    return captures.takeRightAfter("mousemove --window " + std::to_string(window.window()) +
                                   " 640 300 sleep 0.1 mousedown 1 sleep 0.05 mouseup 1");
}

// A story of long lines that ends at the title, started from the command line.
void writeLongLines(const GameFolder& folder) {
    std::string text = "*start\r\n[bg bg_classroom]\r\n";
    for (const char* line : {"The first line runs on and on across the text window.",
                             "Quiet evening light falls over empty desks and chairs.",
                             "Somewhere far below, a door closes; then all is still."})
        text += std::string(line) + "<e>\r\n";
    text += "[changeScene name=title]\r\n";
    std::ofstream(folder / "speed_e2e.scr", std::ios::binary) << text;
}

TEST_F(TitleScreens, OptionsChangeTheRunningGame) {
    // Lines shown at once to begin with.
    std::ofstream(folder / "savedata/config.ini", std::ios::binary)
        << "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\nwindowMode=1\r\n[text]\r\nspeed=3\r\n";
    writeLongLines(folder);
    ASSERT_NO_FATAL_FAILURE(startGame({"speed_e2e.scr"}));
    // The dark stage before the first picture would pass for glyphs: the line's light fill is waited for.
    ASSERT_GT(glyphs(captures->until([](const Capture& c) { return textLineShown(c) && glyphs(c) > 200; }, 30000)), 200)
        << "no text from the script";
    const Capture first = settled();
    const Capture instant = clickAndCapture(window, *captures);
    const Capture second = settled();
    ASSERT_LT(sameText(second, first), 0.97) << "the click did not move the story on";
    EXPECT_GT(sameText(instant, second), 0.97) << "at the fastest speed the line is not shown whole at once";
    nextLine(second);
    click(640, 300);
    ASSERT_TRUE(titleShown(captures->until(titleShown, 30000))) << "the script did not end at the title";

    // The option screen's system tab.
    const Capture title = captures->take();
    click(kMenuX, kOptionY);
    const Capture options = changedFrom(title, 0, 0, 1280, 400, 100000);
    click(tabX(1), kTabY);
    changedFrom(options, 0, 40, 1280, 500, 2000);

    // The screen mode row: full screen fills the display, the window comes back at its size.
    click(choiceX(0, 2), rowY(0));
    const Geometry display = displayGeometry();
    EXPECT_TRUE(waitFor(
        [&] {
            const Geometry g = window.geometry();
            return g.width == display.width && g.height == display.height;
        },
        15000))
        << "full screen did not fill the display";
    // Without a window manager the changed window loses the keyboard focus;
    // the screen is scaled to the display, and so are the clicks on it.
    window.focus(640, 300);
    window.settle(500);
    const double scale = double(display.width) / 1280;
    click(int(choiceX(1, 2) * scale), int(rowY(0) * scale));
    EXPECT_TRUE(waitFor(
        [&] {
            const Geometry g = window.geometry();
            return g.width == 1280 && g.height == 720;
        },
        15000))
        << "the window did not come back";
    window.focus(640, 300);
    window.settle(500);

    // The slowest text speed, then the music's volume at a quarter on the sound tab.
    click(choiceX(0, 4), rowY(2));
    click(tabX(2), kTabY);
    click(kVolumeLeft + kVolumeWidth / 4, kSoundRowY);
    EXPECT_TRUE(waitFor([&] { return contains(folder.mainLog(), "OptionPart volume bgm:25"); }, 15000))
        << "the music channel's volume did not change";
    window.click(640, 600, 3);
    ASSERT_TRUE(titleShown(captures->until(titleShown))) << "the option screen did not close";

    // A new game: its lines now come a few glyphs at a time.
    click(kMenuX, kStartY);
    // The title's own menu is bright where the text goes, and the black between the title
    // and the story is dark there: the story's first line is waited for once the title has
    // gone and the line's light fill shows.
    ASSERT_GT(glyphs(captures->until(
                  [](const Capture& c) { return !titleShown(c) && textLineShown(c) && glyphs(c) > 200; }, 30000)),
              200)
        << "no text from the new game";
    const Capture opening = settled();
    const Capture slow = clickAndCapture(window, *captures);
    const Capture next = settled();
    ASSERT_LT(sameText(next, opening), 0.97) << "the click did not move the story on";
    EXPECT_LT(sameText(slow, opening), 0.97) << "the capture came before the click";
    EXPECT_LT(glyphs(slow), glyphs(next) * 3 / 4) << "at the slowest speed the line is shown whole at once";
    quit();

    const std::string config = folder.config();
    EXPECT_EQ(iniValue(config, "text", "speed"), "0") << config;
    EXPECT_EQ(iniValue(config, "window", "windowMode"), "1") << config;
    EXPECT_EQ(iniValue(config, "music", "volume_bgm"), "25") << config;
}

// A "sys.dat" holding only named entries set to "1": the way the game marks a picture as seen.
std::string sysDatSeen(const std::vector<std::string>& names) {
    auto int32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
    };
    std::string bytes = "KORVENBIN00" + int32(0) + int32(std::uint32_t(names.size()));
    for (const std::string& name : names) bytes += name + '\0' + "1" + '\0';
    return bytes;
}

// The gallery's grid: four columns of 230 x 130 cells from (60, 30), 240 and 150 apart.
int cellX(int key) { return 60 + 240 * (key % 4); }
int cellY(int key) { return 30 + 150 * (key / 4); }
// Pixels of a cell that are not the gallery's dark navy ground.
int cellPictured(const Capture& c, int key) {
    return c.count(cellX(key), cellY(key), cellX(key) + 230, cellY(key) + 130,
                   [](int r, int g, int b) { return r > 120 || g > 120 || b > 160; });
}

// The light lock mark in the middle of a cell.
int lockMark(const Capture& c, int key) {
    return c.count(cellX(key) + 85, cellY(key) + 30, cellX(key) + 145, cellY(key) + 95,
                   [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
}

TEST_F(TitleScreens, GalleryShowsSeenPicturesAndLocksTheRest) {
    // The first two pictures seen in an earlier play.
    {
        std::ofstream out(folder / "savedata/sys.dat", std::ios::binary);
        out << sysDatSeen({"301", "302"});
    }
    ASSERT_NO_FATAL_FAILURE(startAtTitle());
    click(kMenuX, kExtrasY);
    const Capture gallery =
        captures->until([](const Capture& c) { return !titleShown(c) && cellPictured(c, 0) > 5000; });
    ASSERT_FALSE(titleShown(gallery)) << "no gallery";
    // Seen: the thumbnail in full colour. Not seen: darkened, with the lock mark over it.
    for (int key : {0, 1}) EXPECT_GT(cellPictured(gallery, key), 15000) << "picture " << key << " not shown";
    for (int key : {2, 3, 4, 5}) {
        EXPECT_LT(cellPictured(gallery, key), 8000) << "picture " << key << " not locked";
        EXPECT_GT(lockMark(gallery, key), 300) << "no lock mark on picture " << key;
    }
    window.click(640, 600, 3);
    EXPECT_TRUE(titleShown(captures->until(titleShown))) << "the gallery did not close";
    quit();
}

// A script the test writes beside the game (it reads scripts from its folder first) and starts with.
void writeScript(const GameFolder& folder, const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
}

// The manual's page: its cream panel, over which nothing else moves.
constexpr int kPageLeft = 170, kPageTop = 100, kPageRight = 1110, kPageBottom = 620;
int pageChanged(const Capture& a, const Capture& b) {
    return changed(a, b, kPageLeft, kPageTop, kPageRight, kPageBottom);
}

TEST_F(TitleScreens, ManualPagesTurnWithTheArrowAndTheKey) {
    writeScript(folder, "manual_e2e.scr", "*start\r\n[showManual no=0]\r\nManual check.<e>\r\n");
    ASSERT_NO_FATAL_FAILURE(startGame({"manual_e2e.scr"}));
    // The first manual has three pages; the right arrow sits at the lower right.
    const Capture blank = captures->take();
    captures->until([&](const Capture& c) { return pageChanged(c, blank) > 200000; });
    window.settle(800);  // the page's fade in
    const Capture page1 = captures->take();
    click(1080, 680);
    const Capture page2 = captures->until([&](const Capture& c) { return pageChanged(c, page1) > 3000; });
    EXPECT_GT(pageChanged(page2, page1), 3000) << "the arrow did not turn the page";
    window.key("Right");
    const Capture page3 = captures->until([&](const Capture& c) { return pageChanged(c, page2) > 3000; });
    EXPECT_GT(pageChanged(page3, page2), 3000) << "the key did not turn the page";
    window.key("Left");
    const Capture back = captures->until([&](const Capture& c) { return pageChanged(c, page2) < 100; });
    EXPECT_LT(pageChanged(back, page2), 100) << "the left key did not bring the second page back";
    quit();
}

// A script named on the command line starts the story at once: the title
// gives way to it rather than staying drawn behind its lines.
TEST_F(TitleScreens, AScriptFromTheCommandLineTakesTheScreenFromTheTitle) {
    writeScript(folder, "stage_e2e.scr", "*start\r\nA line over the empty stage.<e>\r\nThe next line.<e>\r\n");
    ASSERT_NO_FATAL_FAILURE(startGame({"stage_e2e.scr"}));
    // The line's light glyphs in the text window.
    const auto lineShown = [](const Capture& c) { return c.bright(280, 585, 1000, 625) > 200; };
    const Capture line = captures->until(lineShown);
    ASSERT_TRUE(lineShown(line)) << "no line in the text window";
    // Above the text window the stage is empty: no title picture behind the line.
    EXPECT_LT(line.count(0, 0, 1280, 480, [](int r, int g, int b) { return r > 40 || g > 40 || b > 40; }), 500)
        << "the title is drawn behind the story";
    quit();
}

TEST_F(TitleScreens, StaffRollEndsAtTheTitle) {
    writeScript(folder, "staff_e2e.scr", "*start\r\n[changeScene name=staff]\r\n");
    ASSERT_NO_FATAL_FAILURE(startGame({"staff_e2e.scr"}));
    const Capture roll =
        captures->until([](const Capture& c) { return !titleShown(c) && c.bright(0, 0, 1280, 720) > 500; });
    ASSERT_FALSE(titleShown(roll)) << "the staff roll did not start";
    // The roll scrolls to its end picture on the black ground, which waits for a click.
    const auto endPicture = [](const Capture& c) {
        return c.bright(500, 320, 780, 400) > 300 && c.dark(0, 0, 1280, 300) > 1280 * 300 - 100;
    };
    ASSERT_TRUE(endPicture(captures->until(endPicture, 240000))) << "the staff roll did not reach its end picture";
    click(640, 360);
    EXPECT_TRUE(titleShown(captures->until(titleShown, 30000))) << "the staff roll did not end at the title";
    quit();
}

}  // namespace
