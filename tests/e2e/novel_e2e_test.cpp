// The demo scenario played in the real game under the virtual X server, with
// real clicks, wheel turns and key presses: the text window, the standing
// pictures, auto mode, skip, the backlog and a choice, checked through the
// game's own screen captures, its "sys.dat" and its log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/support/game_files.h"
#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"

namespace {

using namespace e2e;

class NovelGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    }

    GameFolder folder{"mireva-novel",
                      "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n"};
};

// Screen places of the text window and the demo's pictures.
constexpr int kTextLeft = 280, kTextTop = 585, kTextBottom = 625;
constexpr int kAutoX = 802, kSkipX = 752, kButtonY = 706;
constexpr int kHairR = 196, kHairG = 184, kHairB = 236;  // the first speaker's hair

// The navy of the windows over the warm classroom, which holds no such colour.
bool bluish(int r, int g, int b) { return b > r + 12 && b >= g && r < 130; }

// The choice's white glyphs in its rows, over the speaker's hair and uniform.
bool choiceShown(const Capture& c) {
    return c.count(520, 320, 790, 405, [](int r, int g, int b) { return r >= 245 && g >= 245 && b >= 245; }) > 1200;
}
// The backlog's navy rows left of the speaker, where the classroom is warm.
bool backlogShown(const Capture& c) { return c.count(210, 530, 430, 600, bluish) > 8000; }
// The school's menu at the top left over the grass of its yard.
bool schoolShown(const Capture& c) {
    return c.near(60, 60, 240, 170, 30, 42, 69) > 8000 && c.near(0, 640, 250, 720, 123, 134, 107) > 4000;
}

TEST_F(NovelGame, PlaysTheDemoScenarioWithMouseAndKeys) {
    auto game = folder.start({"test.scr"});
    ASSERT_GT(game->pid(), 0);
    const GameWindow window = GameWindow::find(*game);
    ASSERT_TRUE(window) << folder.output();
    window.focus(640, 300);
    ScreenCaptures captures(folder.path(), window);
    auto click = [&](int x, int y, int button = 1) { window.click(x, y, button); };
    // The narration: the text window with glyphs, no standing picture yet.
    // The scene fades in from black, which would pass for glyphs: wait for the room fully lit too.
    Capture first = captures.until([](const Capture& c) {
        return c.dark(kTextLeft, kTextTop, 900, kTextBottom) > 200 &&
               c.count(300, 20, 1000, 300, [](int r, int, int) { return r >= 238; }) > 60000;
    });
    EXPECT_GT(first.dark(kTextLeft, kTextTop, 900, kTextBottom), 200) << "no text in the window";
    EXPECT_LT(first.near(300, 100, 1000, 560, kHairR, kHairG, kHairB), 50);

    // A click: the first speaker, her name at the start of the line and her picture.
    click(640, 300);
    Capture speaking = captures.until([](const Capture& c) {
        return c.dark(kTextLeft, kTextTop, kTextLeft + 120, kTextBottom) > 40 &&
               c.near(300, 20, 1000, 560, kHairR, kHairG, kHairB) > 2000;
    });
    EXPECT_GT(speaking.dark(kTextLeft, kTextTop, kTextLeft + 120, kTextBottom), 40) << "no speaker's name";
    EXPECT_GT(speaking.near(300, 20, 1000, 560, kHairR, kHairG, kHairB), 2000) << "no standing picture";

    // A key press advances as well (Return is the decide key).
    const int firstLine = speaking.dark(kTextLeft, kTextTop, 900, kTextBottom);
    window.key("Return");
    const Capture keyed = captures.until([&](const Capture& c) {
        return textLineShown(c) && c.dark(kTextLeft, kTextTop, 900, kTextBottom) != firstLine;
    });
    EXPECT_NE(keyed.dark(kTextLeft, kTextTop, 900, kTextBottom), firstLine) << "Return did not advance";

    // Auto mode on: the lines go on without clicks; then off again.
    click(kAutoX, kButtonY);
    const int spoken = keyed.dark(kTextLeft, kTextTop, 900, kTextBottom);
    Capture automatic =
        captures.until([&](const Capture& c) { return c.dark(kTextLeft, kTextTop, 900, kTextBottom) != spoken; });
    click(kAutoX, kButtonY);
    EXPECT_NE(automatic.dark(kTextLeft, kTextTop, 900, kTextBottom), spoken) << "auto mode did not advance";

    // Skip runs on to the choice, which stops it.
    click(kSkipX, kButtonY);
    EXPECT_TRUE(choiceShown(captures.until(choiceShown))) << "no choice on the screen";

    // The wheel turned away from the user opens the backlog over the choice;
    // a right click closes it.
    click(640, 200, 4);
    EXPECT_TRUE(backlogShown(captures.until(backlogShown))) << "no backlog rows";
    click(640, 200, 3);
    const Capture closed = captures.until([](const Capture& c) { return !backlogShown(c); });
    EXPECT_FALSE(backlogShown(closed)) << "the backlog did not close";
    EXPECT_TRUE(choiceShown(closed)) << "the choice went with the backlog";

    // The second choice: the library. Skip is the skip button's state and stays on across
    // lines until a click on the story, so the story runs on through the library and the
    // route's end to the first day at the school.
    click(640, 385);
    EXPECT_FALSE(choiceShown(captures.until([](const Capture& c) { return !choiceShown(c); }))) << "the choice stayed";
    EXPECT_TRUE(schoolShown(captures.until(schoolShown, 60000))) << "skip did not run on to the school";

    window.requestClose();
    EXPECT_EQ(game->wait(30000), 0) << folder.output();

    // The read marks of the scripts played: test.scr to its last line, the
    // library to its end, the rooftop not at all.
    const std::string sys = folder.read("savedata/sys.dat");
    EXPECT_GT(sysDatNumber(sys, 1001), 20) << "no read mark of test.scr";
    EXPECT_GT(sysDatNumber(sys, 1003), 3) << "no read mark of the library";
    EXPECT_EQ(sysDatNumber(sys, 1002), -1);
    EXPECT_EQ(sysDatNumber(sys, 2001), 1) << "the first speaker's voice is not marked heard";

    const std::string log = folder.mainLog();
    EXPECT_NE(log.find("commandLine:test.scr"), std::string::npos);
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

}  // namespace
