// Pieces of start-up that need no window: the command line, the system
// description and the placement of a stored window position.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/WindowManager.h"
#include "core/Application.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

TEST(Startup, ScriptNamedOnTheCommandLine) {
    struct Case {
        const char* line;
        const char* script;
    };
    const Case cases[] = {
        {"C:\\games\\test.scr", "test.scr"},
        {"  dir\\first.scr second.scr", "first.scr"},  // the first name, cut after its last separator
        {"", ""},
        {"   ", ""},
        {"\"C:\\My Games\\x.scr\"", "My"},  // quotes mean nothing: cut at the blank
        {"\"intro.scr\"", "\"intro.scr\""},
        {"scenario/intro.scr", "intro.scr"},
        {"ソ.scr", "ソ.scr"},  // 0x5C as the second byte of a character is no separator
        {"表\\序章.scr", "序章.scr"},
        {"dir\\", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(scriptFromCommandLine(c.line), c.script) << c.line;
}

TEST(Startup, AStoredWindowPositionIsKeptOnlyWhereTheWholeWindowFits) {
    using platform::ScreenRect;
    struct Case {
        std::vector<ScreenRect> displays;
        int x, y;
        int wantX, wantY;
    };
    const std::vector<ScreenRect> hd = {{0, 0, 1920, 1080}};
    const std::vector<ScreenRect> small = {{0, 0, 1280, 720}};
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    const Case cases[] = {
        {hd, 100, 200, 100, 200},
        {hd, 0, 0, 0, 0},
        {hd, 640, 360, 640, 360},  // touches the right and bottom edges
        {hd, -1, -1, 320, 180},    // not restored: centred
        {hd, -300, 300, 320, 180},
        {hd, 1000, 900, 320, 180},
        {hd, 5000, 5000, 320, 180},
        {hd, INT_MAX, INT_MAX, 320, 180},
        {hd, INT_MIN, INT_MIN, 320, 180},
        // A display of the window's own size: (0, 0) is the one place, and stays.
        {small, 0, 0, 0, 0},
        {small, 50, 50, 0, 0},
        {two, 1930, 10, 1930, 10},  // on the second display
        {two, 1000, 10, 320, 180},  // across both: centred on the primary
        {{{0, 0, 1024, 768}}, 50, 50, 0, 24},
        {{}, 50, 50, 0, 0},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        placeOnDisplays(x, y, c.displays);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y << " on " << c.displays.size();
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y << " on " << c.displays.size();
    }
}

TEST(Startup, SystemDescriptionLines) {
    ScratchDir dir;
    Application* saved = g_application;
    Application app;
    g_application = &app;
    {
        Logger log(dir.file("system.log"), true, 65536);
        logSystemInfo(&log, "mireva");
    }
    g_application = saved;
    std::istringstream in(readWholeFile(dir.file("system.log")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "mireva");
    const char* prefixes[] = {"CPU Name:", "MMX:", "Memory(MB) TotalPhysical:", "Keyboard type:", "Mouse enabled:"};
    for (std::size_t i = 0; i < std::size(prefixes); ++i) {
        EXPECT_EQ(lines[i + 1].rfind(prefixes[i], 0), 0u) << lines[i + 1];
    }
    // Then one line per disk, the system version and the program folder.
    std::size_t at = 6;
    while (at < lines.size() && lines[at].rfind("Disk Name:", 0) == 0) ++at;
    EXPECT_LE(at - 6, 26u);
    ASSERT_EQ(lines.size(), at + 2);
    EXPECT_EQ(lines[at].rfind("OS Version:", 0), 0u);
    EXPECT_EQ(lines[at + 1].rfind("CurrentDirectory:", 0), 0u);
}

}  // namespace
