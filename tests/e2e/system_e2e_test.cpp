// The system screens of the real game under the virtual X server, driven with
// real clicks and key presses: the title, a new game, saving into the first
// slot with its thumbnail, quick save and quick load, the quit question
// answered no and yes, and the load screen from the title of the next start.
// The save files it leaves are read block by block with the drivers' own
// reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/support/game_files.h"
#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/save_file.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"
#include "e2e/support/system_game.h"
#include "platform/gfx/Image.h"

namespace {

using namespace e2e;

// Screen places: the text window's buttons and the save screen's first slot.
constexpr int kButtonY = 706, kLoadX = 952, kQuickLoadX = 1002, kSaveX = 1102, kQuickSaveX = 1152;
constexpr int kSlotX = 320, kSlotY = 137;
constexpr int kThumbLeft = 20, kThumbTop = 67;  // the first slot's thumbnail

// Pixels of a 256 x 144 picture that are not the slot's own navy.
int pictured(const Capture& c, int left, int top) {
    return c.count(left, top, left + 256, top + 144, [](int r, int g, int b) { return r > 120 || g > 120; });
}

class SystemScreens : public SystemGameTest {
protected:
    SystemScreens()
        : SystemGameTest("mireva-system",
                         "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n") {}
    // The save screen opened from the text window's button, once it shows.
    void openSaveScreen() {
        click(kSaveX, kButtonY);
        captures->until([](const Capture& c) {
            return c.count(10, 60, 630, 215, [](int r, int g, int b) { return b > r + 12 && r < 130; }) > 40000;
        });
    }
};

// The file layout every save of the game follows, read with the drivers' reader.
void expectSaveFile(const std::string& bytes, const char* what) {
    ASSERT_FALSE(bytes.empty()) << what;
    const SaveFileLayout file = readSaveFile(bytes);
    EXPECT_EQ(file.error, "") << what;
    EXPECT_EQ(file.headerSize, 8232u) << what;
    EXPECT_EQ(file.thumbnailOffset, 8244u) << what;
    EXPECT_EQ(file.version, 27u) << what;
    EXPECT_GE(file.year, 2024) << what;
    EXPECT_TRUE(file.month >= 1 && file.month <= 12 && file.day >= 1 && file.day <= 31) << what;
    EXPECT_EQ(file.blockNames(), (std::vector<std::string>{"save", "music", "image", "game", "scene"})) << what;
    gfx::DecodedImage thumbnail;
    ASSERT_TRUE(gfx::succeeded(gfx::decodeImage(file.thumbnail.data(), file.thumbnail.size(), thumbnail))) << what;
    EXPECT_EQ(thumbnail.width, 256u) << what;
    EXPECT_EQ(thumbnail.height, 144u) << what;
    // The game's description: the episode, the first adventurer's level and the gold.
    EXPECT_NE(file.description.find('\n'), std::string::npos) << what;
}

TEST_F(SystemScreens, NewGameSavesQuickSavesAndQuitsThroughTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(titleShown(captures->until(titleShown))) << "no title menu";

    // New game: the demo's opening plays; a few lines on.
    click(kMenuX, kStartY);
    ASSERT_GT(glyphs(captures->until([](const Capture& c) { return glyphs(c) > 200; }, 30000)), 200)
        << "no text after New Game";
    Capture line = settled();
    for (int i = 0; i < 2; ++i) line = nextLine(line);

    // Save into the first slot: the screen opens over the story and the empty
    // slot is written at once; the story stays on its line.
    openSaveScreen();
    click(kSlotX, kSlotY);
    ASSERT_TRUE(waitFor([&] { return !folder.read("savedata/save_0.dat").empty(); }, 15000)) << "no save_0.dat";
    EXPECT_GT(sameText(settled(), line), 0.97) << "the save moved the story on";
    // Saved over: the question answered with the decide key, which does not
    // reach the story either.
    const std::string first = folder.read("savedata/save_0.dat");
    openSaveScreen();
    click(kSlotX, kSlotY);
    window.key("Return", 800);
    ASSERT_TRUE(waitFor([&] { return folder.read("savedata/save_0.dat") != first; }, 15000)) << "not saved over";
    const Capture saved = settled();
    EXPECT_GT(sameText(saved, line), 0.97) << "saving over moved the story on";
    // The load screen shows the slot with its thumbnail; the right button closes it.
    click(kLoadX, kButtonY);
    const Capture loadScreen =
        captures->until([](const Capture& c) { return pictured(c, kThumbLeft, kThumbTop) > 20000; });
    EXPECT_GT(pictured(loadScreen, kThumbLeft, kThumbTop), 20000) << "no thumbnail in the first slot";
    window.click(640, 300, 3);
    const Capture story = settled();

    // Quick save, one line on, quick load: the saved line again.
    click(kQuickSaveX, kButtonY, 1500);
    ASSERT_TRUE(waitFor([&] { return !folder.read("savedata/save_q0.dat").empty(); }, 15000)) << "no quick save";
    const Capture later = nextLine(story);
    EXPECT_LT(sameText(later, story), 0.97);
    click(kQuickLoadX, kButtonY, 1500);
    const Capture quickLoaded = captures->until([&](const Capture& c) { return sameText(c, story) > 0.97; }, 30000);
    EXPECT_GT(sameText(quickLoaded, story), 0.97) << "quick load did not bring the line back";
    const Capture current = settled();

    // The quit short-cut asks first: "no" keeps the game, "yes" ends it.
    window.keyWithAlt("q");
    window.settle(800);
    window.key("Right");
    window.key("Return", 1000);
    ASSERT_TRUE(game->running()) << "\"no\" ended the game";
    EXPECT_GT(sameText(settled(), current), 0.97) << "\"no\" changed the story";
    // The pointer rests on the "no" the last answer moved it to, and a hovered
    // button takes the focus: away with it first.
    window.moveTo(640, 150);
    window.keyWithAlt("q");
    window.settle(800);
    window.key("Return");
    ASSERT_EQ(game->wait(30000), 0) << folder.output();
    expectCleanLog();

    // The files, block by block.
    expectSaveFile(folder.read("savedata/save_0.dat"), "save_0.dat");
    expectSaveFile(folder.read("savedata/save_q0.dat"), "save_q0.dat");

    // Started again: the title's continue opens the load screen with the slot's thumbnail.
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(titleShown(captures->until(titleShown, 30000))) << "no title after the restart";
    click(kMenuX, kContinueY);
    const Capture loadFromTitle =
        captures->until([](const Capture& c) { return pictured(c, kThumbLeft, kThumbTop) > 20000; });
    EXPECT_GT(pictured(loadFromTitle, kThumbLeft, kThumbTop), 20000) << "no thumbnail after the restart";
    // The slot loads over the title: the title gives way to the saved line.
    click(kSlotX, kSlotY);
    window.key("Return", 800);
    const Capture loaded = captures->until([&](const Capture& c) { return sameText(c, saved) > 0.97; }, 30000);
    EXPECT_GT(sameText(loaded, saved), 0.97) << "loading from the title did not bring the saved line";
    // The title has given way: once the message is closed, the story goes on.
    click(640, 300);
    const Capture resumed = settled();
    EXPECT_GT(sameText(resumed, saved), 0.97) << "closing the message moved the story on";
    EXPECT_LT(sameText(nextLine(resumed), saved), 0.97) << "the story does not go on after the load";
    window.requestClose();
    EXPECT_EQ(game->wait(30000), 0) << folder.output();
}

}  // namespace
