// The real game, started from a copy of build/game/ under the virtual X
// server: its window, a screen capture taken with the capture short-cut, the
// window-mode short-cut, closing the window, the files it leaves, and the
// copies that must refuse to start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "e2e/support/game_files.h"
#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/shell.h"
#include "platform/InstanceLock.h"

namespace {

using namespace e2e;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
    }

    GameFolder folder{"mireva-e2e", "[log]\r\nmain=1\r\n[window]\r\nshowFPS=1\r\n"};
};

TEST_F(GameTest, RunsCapturesSwitchesModeAndClosesCleanly) {
    auto game = folder.start();
    ASSERT_GT(game->pid(), 0);

    const GameWindow window = GameWindow::find(*game);
    ASSERT_TRUE(game->running()) << folder.output();
    ASSERT_TRUE(window);
    const Geometry opened = window.geometry();
    EXPECT_EQ(opened.width, 1280);
    EXPECT_EQ(opened.height, 720);

    // A second copy beside the first refuses to start; without a display its
    // message goes to standard error.
    {
        auto second = folder.start({}, "second.txt", false);
        EXPECT_EQ(second->wait(30000), 1);
        const std::string message = folder.read("second.txt");
        EXPECT_TRUE(contains(message, "既にウィンドウが起動されています(init, ERROR0006)")) << message;
    }

    // Real key events go to the focused window.
    window.focus();
    window.settle(1500);

    // The capture short-cut writes the frame with the frame-rate digits.
    ScreenCaptures captures(folder.path(), window);
    const Capture picture = captures.take();
    ASSERT_EQ(picture.picture.width, 1280u) << folder.output();
    ASSERT_EQ(picture.picture.height, 720u);
    auto bright = [&](int x0, int y0, int x1, int y1) { return picture.bright(x0, y0, x1, y1); };
    EXPECT_GT(bright(10, 690, 26, 706), 10) << "no digit at the frame-rate position";
    // The title scene fills the rest of the frame.
    EXPECT_GT(bright(300, 100, 1280, 600), 1000) << "the title is not drawn";

    // The window-mode short-cut: full screen, then windowed again; each switch
    // is stored at once.
    window.keyWithAlt("Return");
    EXPECT_TRUE(waitFor([&] { return contains(folder.config(), "windowMode=0"); }, 15000)) << folder.config();
    const Geometry screen = displayGeometry();
    EXPECT_TRUE(waitFor(
        [&] {
            const Geometry g = window.geometry();
            return g.width == screen.width && g.height == screen.height;
        },
        10000));
    // Without a window manager the changed window loses the keyboard focus:
    // give it back, as a click on the window would.
    window.focus();
    window.settle(500);
    window.keyWithAlt("Return");
    EXPECT_TRUE(waitFor([&] { return contains(folder.config(), "windowMode=1"); }, 15000)) << folder.config();
    EXPECT_TRUE(waitFor(
        [&] {
            const Geometry g = window.geometry();
            return g.width == 1280 && g.height == 720;
        },
        10000));

    // Closing the window ends the program normally.
    window.requestClose();
    EXPECT_EQ(game->wait(30000), 0) << folder.output();

    const std::string written = folder.config();
    EXPECT_TRUE(contains(written, "[window]\r\n")) << written;
    EXPECT_TRUE(contains(written, "windowMode=1\r\n")) << written;
    EXPECT_TRUE(contains(written, "\r\nx=")) << written;
    EXPECT_TRUE(contains(written, "\r\ny=")) << written;
    const std::string sys = folder.read("savedata/sys.dat");
    EXPECT_EQ(sys.substr(0, 11), "KORVENBIN00");
    EXPECT_TRUE(contains(sys, std::string("1297237334") + '\0')) << "the integrity marker";

    EXPECT_TRUE(linesInOrder(folder.mainLog(), {"ログ出力開始",
                                                "data.ini 読み込み",
                                                "Mutex チェック",
                                                "Mutex チェック 終了",
                                                "Mutex 作成",
                                                "システムログ出力",
                                                "Windowクラス作成",
                                                "Window作成",
                                                "Window作成　終了",
                                                "ビデオカードデバイス情報出力",
                                                "ビデオカードデバイス情報出力　終了",
                                                "入力デバイス初期化",
                                                "入力デバイス初期化　終了",
                                                "*** scene start ***",
                                                "*** scene end ***",
                                                "*** scene init start ***",
                                                "*** scene init end ***",
                                                "commandLine:",
                                                "*** main Loop start ***",
                                                "setWindowMode start:0",
                                                "setWindowMode end",
                                                "setWindowMode start:1",
                                                "setWindowMode end",
                                                "*** scene dispose start ***",
                                                "*** main Loop end ***",
                                                "Scene destruct start",
                                                "Scene destruct end",
                                                "*** drop start ***",
                                                "*** drop end ***"}));
    const std::string systemLog = folder.read("log/system.log");
    EXPECT_EQ(systemLog.substr(0, systemLog.find('\n')), "mireva");
    EXPECT_TRUE(contains(systemLog, "CPU Name:"));
    EXPECT_TRUE(contains(systemLog, "Desktop width:"));
}

TEST_F(GameTest, RefusesToStartWhileTheConfigurationToolRuns) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    platform::InstanceLock tool("mirevaConfig");
    const bool held = tool.acquire();
    if (old) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    ASSERT_TRUE(held);
    auto game = folder.start({}, "game.txt", false);
    EXPECT_EQ(game->wait(30000), 1);
    const std::string message = folder.output();
    EXPECT_TRUE(contains(message, "コンフィグツールが起動しているため終了します(init, ERROR0025)")) << message;
}

}  // namespace
