// The demo's ending in the real game under the virtual X server, started from
// the command line at its script "ending.scr" and read with real clicks: the
// closing picture behind the last lines, then the staff roll with its picture
// beside the credits, its end picture, and the title again. Every step waits
// on the game's log and its captures.
#include <gtest/gtest.h>

#include <string>

#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"
#include "e2e/support/system_game.h"

namespace {

using namespace e2e;

class Ending : public SystemGameTest {
protected:
    Ending() : SystemGameTest("mireva-ending", "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\n") {}
    bool logHas(const std::string& text, int timeoutMs = 15000) const {
        return waitFor([&] { return contains(folder.mainLog(), text); }, timeoutMs);
    }
};

bool lit(int r, int g, int b) { return r > 40 || g > 40 || b > 40; }
// A picture fills the stage above the text window (not the black of an empty stage).
bool pictureBehindTheLines(const Capture& c) { return textLineShown(c) && c.count(0, 40, 1280, 480, lit) > 200000; }
// The staff roll's picture at (840, 250), 372 x 215, right of the credits' column.
bool rollPicture(const Capture& c) { return c.count(850, 260, 1200, 455, lit) > 50000; }
// The credits scroll in their column from x 260, on black.
bool credits(const Capture& c) { return c.bright(260, 160, 820, 510) > 150; }
// The end picture at (500, 300) on the black ground.
bool endPicture(const Capture& c) {
    return c.bright(500, 320, 780, 400) > 300 && c.dark(0, 0, 1280, 300) > 1280 * 300 - 100;
}

TEST_F(Ending, TheLastLinesLeadThroughTheStaffRollToTheTitle) {
    ASSERT_NO_FATAL_FAILURE(startGame({"ending.scr"}));
    const Capture first = captures->until(pictureBehindTheLines);
    ASSERT_TRUE(pictureBehindTheLines(first)) << "the ending's lines are not shown over its picture";

    // The lines, read on until the script changes to the staff roll.
    const std::string rollStarts = "StaffPart: the staff roll starts";
    ASSERT_TRUE(waitFor(
        [&] {
            if (contains(folder.mainLog(), rollStarts)) return true;
            click(640, 400, 800);
            return contains(folder.mainLog(), rollStarts);
        },
        60000))
        << folder.mainLog();

    // The roll: its first picture fades in beside the credits while they come up the screen.
    const Capture roll = captures->until([](const Capture& c) { return rollPicture(c) && credits(c); }, 30000);
    EXPECT_TRUE(rollPicture(roll)) << "no picture beside the credits";
    EXPECT_TRUE(credits(roll)) << "no credits";
    // The credits' column and the picture do not meet: dark between them.
    EXPECT_GT(roll.dark(760, 250, 840, 465), 80 * 215 - 200) << "the credits run into the picture";
    EXPECT_FALSE(titleShown(roll));

    // A click shows the end picture at once, a second one goes back to the title.
    click(640, 360);
    ASSERT_TRUE(logHas("StaffPart: the end picture is shown")) << folder.mainLog();
    EXPECT_TRUE(endPicture(captures->until(endPicture))) << "no end picture";
    click(640, 360);
    ASSERT_TRUE(logHas("StaffPart: the staff roll ends")) << folder.mainLog();
    EXPECT_TRUE(titleShown(captures->until(titleShown, 30000))) << "the staff roll did not end at the title";
    quit();
}

}  // namespace
