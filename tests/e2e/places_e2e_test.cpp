// Where and how the real game starts and ends: a normal quit (SIGTERM and the
// window's close button) with nothing left for a sanitizer to report; a game
// folder and a home whose names Shift-JIS cannot hold, started from another
// folder; full screen on displays that offer only their own mode; the stored
// window position on a small display; a fatal box that SIGTERM closes. The
// displays of other sizes are virtual X servers of the test's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/process.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"
#include "e2e/support/system_game.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr int kStartMs = 120000;  // the sanitizer build starts slowly

void writeFileText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What a sanitizer writes when it finds a fault.
void expectNoSanitizerReport(const std::string& output) {
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"})
        EXPECT_FALSE(contains(output, report)) << output;
}

// A virtual X server with one screen of the given size, made the display of
// this test (and of the games it starts) until it goes.
class VirtualScreen {
public:
    VirtualScreen(const fs::path& folder, int width, int height) {
        const char* old = std::getenv("DISPLAY");
        m_oldDisplay = old ? old : "";
        std::string xvfb;
        run("command -v Xvfb", &xvfb);
        xvfb = xvfb.substr(0, xvfb.find('\n'));
        const fs::path numberFile = folder / ("xvfb-" + std::to_string(width) + ".txt");
        m_server = std::make_unique<Process>(
            xvfb,
            std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24"},
            folder, numberFile, environmentWith({}));
        waitFor([&] { return readFile(numberFile).find('\n') != std::string::npos; }, 30000);
        const std::string number = readFile(numberFile);
        m_display = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", m_display.c_str(), 1);
    }
    ~VirtualScreen() {
        if (m_oldDisplay.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", m_oldDisplay.c_str(), 1);
        }
    }
    bool ready() const { return m_display.size() > 1; }

private:
    std::unique_ptr<Process> m_server;
    std::string m_display;
    std::string m_oldDisplay;
};

class ShutDown : public SystemGameTest {
protected:
    ShutDown() : SystemGameTest("mireva-shutdown", "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n") {}
    void startToTitle() {
        game = folder.start();
        ASSERT_GT(game->pid(), 0);
        window = GameWindow::find(*game, kStartMs);
        ASSERT_TRUE(window) << "no window; exit code " << game->wait(0) << "\n" << folder.output();
        window.focus(640, 300);
        captures = std::make_unique<ScreenCaptures>(folder.path(), window);
        ASSERT_TRUE(titleShown(captures->until(titleShown, kStartMs))) << "no title menu\n" << folder.output();
    }
};

// The sanitizer build runs this as well: every object goes in the reverse
// order of its making, so nothing is used after it was freed.
TEST_F(ShutDown, EndsCleanlyOnSigtermAndOnClosingTheWindow) {
    ASSERT_NO_FATAL_FAILURE(startToTitle());
    ASSERT_EQ(kill(game->pid(), SIGTERM), 0);
    EXPECT_EQ(game->wait(kStartMs), 0) << folder.output();
    expectNoSanitizerReport(folder.output());
    EXPECT_TRUE(contains(folder.mainLog(), "*** drop end ***")) << folder.mainLog();

    ASSERT_NO_FATAL_FAILURE(startToTitle());
    window.requestClose();
    EXPECT_EQ(game->wait(kStartMs), 0) << folder.output();
    expectNoSanitizerReport(folder.output());
}

// Names Shift-JIS cannot hold: the game's folder and the home folder both
// have them, and the game is started from a third folder, which stays empty.
class ForeignNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
        fs::create_directories(elsewhere);
        fs::create_directories(home);
    }
    void TearDown() override {
        if (HasFailure()) return;  // the game folder keeps what it holds; these go with it
        std::error_code ignored;
        fs::remove_all(elsewhere, ignored);
        fs::remove_all(home, ignored);
    }
    // Starts the game, waits for its title in the captures of `stateFolder`, takes one more and closes it.
    void runToTitleAndQuit(const fs::path& stateFolder) {
        game = folder.startIn(elsewhere, {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()});
        window = GameWindow::find(*game, kStartMs);
        ASSERT_TRUE(window) << "no window; exit code " << game->wait(0) << "\n" << folder.output();
        window.focus(640, 300);
        ScreenCaptures captures(stateFolder, window);
        ASSERT_TRUE(titleShown(captures.until(titleShown, kStartMs))) << "no title menu\n" << folder.output();
        window.requestClose();
        ASSERT_EQ(game->wait(kStartMs), 0) << folder.output();
    }
    void expectStateIn(const fs::path& stateFolder) {
        for (const char* file : {"log/main.log", "log/system.log", "savedata/config.ini", "savedata/sys.dat"})
            EXPECT_TRUE(fs::is_regular_file(stateFolder / file)) << stateFolder / file;
        EXPECT_TRUE(fs::is_directory(stateFolder / "capture"));
        EXPECT_FALSE(fs::is_empty(stateFolder / "capture"));
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "the starting folder got files";
    }

    GameFolder folder{"mireva-café ü 中文", "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n"};
    const fs::path elsewhere = folder.path().parent_path() / (folder.path().filename().string() + "-elsewhere");
    const fs::path home = folder.path().parent_path() / (folder.path().filename().string() + "-home josé 中文");
    std::unique_ptr<Process> game;
    GameWindow window;
};

TEST_F(ForeignNames, TheStateGoesBesideTheProgram) {
    ASSERT_NO_FATAL_FAILURE(runToTitleAndQuit(folder.path()));
    expectStateIn(folder.path());
    EXPECT_FALSE(fs::exists(home / "Documents"));
}

TEST_F(ForeignNames, InUserModeTheStateGoesUnderTheHomesDocuments) {
    writeFileText(folder / "env.ini", "[user]\r\ndirectory=1\r\n");
    const fs::path user = home / "Documents" / "My Games" / "mireva";
    fs::create_directories(user / "savedata");
    fs::copy_file(folder / "savedata/config.ini", user / "savedata/config.ini");
    ASSERT_NO_FATAL_FAILURE(runToTitleAndQuit(user));
    expectStateIn(user);
    EXPECT_FALSE(fs::exists(folder / "log"));
    EXPECT_FALSE(fs::exists(folder / "capture"));
}

// Full screen from the start on screens that offer only their own mode: the
// window covers the screen and the frame is fitted over it.
class FullScreenStart : public ::testing::TestWithParam<Geometry> {
protected:
    GameFolder folder{"mireva-fullscreen", "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\nwindowMode=0\r\n"};
};

TEST_P(FullScreenStart, TakesTheDisplaysOwnModeAndFitsTheTitle) {
    const Geometry size = GetParam();
    VirtualScreen screen(folder.path(), size.width, size.height);
    ASSERT_TRUE(screen.ready());
    auto game = folder.start();
    const GameWindow window = GameWindow::find(*game, kStartMs);
    ASSERT_TRUE(window) << "no window; exit code " << game->wait(0) << "\n" << folder.output();
    window.focus(640, 300);
    ScreenCaptures captures(folder.path(), window);
    ASSERT_TRUE(titleShown(captures.until(titleShown, kStartMs))) << "no title menu\n" << folder.output();
    EXPECT_TRUE(waitFor(
        [&] {
            const Geometry g = window.geometry();
            return g.width == size.width && g.height == size.height;
        },
        20000));
    const std::string fitted =
        "fullscreen x:0 y:0 width:" + std::to_string(size.width) + " height:" + std::to_string(size.height);
    EXPECT_TRUE(contains(folder.mainLog(), fitted)) << folder.mainLog();
    // What the screen shows, sampled down to the frame's size, is the title.
    EXPECT_TRUE(waitFor([] { return titleShown(screenSampledTo(1280, 720)); }, 20000));
    window.requestClose();
    EXPECT_EQ(game->wait(kStartMs), 0) << folder.output();
    EXPECT_TRUE(contains(folder.config(), "windowMode=0")) << folder.config();
}

INSTANTIATE_TEST_SUITE_P(Screens, FullScreenStart, ::testing::Values(Geometry{1920, 1080}, Geometry{2560, 1440}),
                         [](const ::testing::TestParamInfo<Geometry>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// On a display of the window's own size a stored position that would put the
// window partly off the screen gives way to the centre, and the place stored
// then is kept from one start to the next.
TEST(WindowPlacement, AStoredPositionThatDoesNotFitIsCentred) {
    GameFolder folder("mireva-placement", "[log]\r\nmain=1\r\n[window]\r\nrestore=1\r\nx=50\r\ny=50\r\n");
    VirtualScreen screen(folder.path(), 1280, 720);
    ASSERT_TRUE(screen.ready());
    for (int start = 1; start <= 2; ++start) {
        auto game = folder.start();
        const GameWindow window = GameWindow::find(*game, kStartMs);
        ASSERT_TRUE(window) << "no window; exit code " << game->wait(0) << "\n" << folder.output();
        std::string out;
        EXPECT_TRUE(waitFor(
            [&] {
                return run("xdotool getwindowgeometry --shell " + std::to_string(window.window()), &out) &&
                       contains(out, "X=0\n") && contains(out, "Y=0\n");
            },
            20000))
            << "start " << start << "\n"
            << out;
        window.requestClose();
        EXPECT_EQ(game->wait(kStartMs), 0) << folder.output();
        const std::string config = folder.config();
        EXPECT_EQ(iniValue(config, "window", "x"), "0") << "start " << start << "\n" << config;
        EXPECT_EQ(iniValue(config, "window", "y"), "0") << "start " << start << "\n" << config;
    }
}

// A fatal box left open (a second copy of the game refuses to start): SIGTERM
// closes it and that copy ends with the fatal code.
TEST(FatalBox, ASigtermClosesItAndEndsTheGameWithTheFatalCode) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    GameFolder folder("mireva-fatalbox", "[log]\r\nmain=1\r\n");
    auto first = folder.start();
    ASSERT_TRUE(GameWindow::find(*first)) << folder.output();
    // The second copy stops before it makes a window of its own: a new window is its box.
    const int windows = topLevelWindowCount();
    auto second = folder.start({}, "second.txt");
    ASSERT_TRUE(waitFor([&] { return topLevelWindowCount() > windows; }, kStartMs))
        << "no fatal box; exit code " << second->wait(0) << "\n"
        << folder.read("second.txt");
    ASSERT_TRUE(second->running());
    ASSERT_EQ(kill(second->pid(), SIGTERM), 0);
    EXPECT_EQ(second->wait(30000), 1) << folder.read("second.txt");
    EXPECT_TRUE(first->running());
}

}  // namespace
