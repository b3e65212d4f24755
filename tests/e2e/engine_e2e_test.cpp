// The real game, started from a copy of build/game/ under the virtual X
// server: its window, a screen capture taken with the capture short-cut, the
// window-mode short-cut, closing the window, the files it leaves, and the
// copies that must refuse to start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/InstanceLock.h"
#include "platform/gfx/Image.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs a command through the shell; its standard output, or nothing when it failed.
bool run(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    const int status = pclose(pipe);
    if (output) *output = text;
    return status == 0;
}

// A started program; killed when the test ends before it did.
class Process {
public:
    Process(const fs::path& program, const fs::path& folder, const fs::path& output,
            const std::vector<std::string>& environment) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> args = {program.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    bool running() {
        if (m_exited || m_pid <= 0) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return !m_exited;
    }
    // The exit code, or -1 when it is still running after the time-out.
    int wait(int timeoutMs) {
        for (int waited = 0; running() && waited < timeoutMs; waited += 50) sleepMs(50);
        return running() ? -1 : m_code;
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_code = -1;
};

std::vector<std::string> environmentWith(const std::vector<std::string>& changes, bool display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "DISPLAY" && !display) continue;
        bool changed = false;
        for (const std::string& c : changes) changed |= c.compare(0, name.size() + 1, name + "=") == 0;
        if (!changed) env.push_back(entry);
    }
    env.insert(env.end(), changes.begin(), changes.end());
    return env;
}

// Asks the window to close as a window manager's close button does.
void requestClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

struct Geometry {
    int width = 0, height = 0;
};

Geometry windowGeometry(unsigned long window) {
    std::string out;
    Geometry g;
    if (run("xdotool getwindowgeometry --shell " + std::to_string(window), &out)) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("WIDTH=", 0) == 0) g.width = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) g.height = std::atoi(line.c_str() + 7);
        }
    }
    return g;
}

Geometry displayGeometry() {
    std::string out;
    Geometry g;
    if (run("xdotool getdisplaygeometry", &out)) std::istringstream(out) >> g.width >> g.height;
    return g;
}

template <class Condition>
bool waitFor(Condition condition, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (condition()) return true;
        sleepMs(100);
    }
    return condition();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A short-cut as a person presses it: Alt held, the key tapped, Alt let go,
// each a few frames apart.
void pressWithAlt(const std::string& key) {
    run("xdotool keydown alt sleep 0.15 key " + key + " sleep 0.15 keyup alt");
}

// The lines of the log, in order, must include these (a ':' at the end of an
// expected line matches any line that begins with it).
::testing::AssertionResult linesInOrder(const std::string& log, const std::vector<std::string>& expected) {
    std::istringstream in(log);
    std::size_t next = 0;
    for (std::string line; next < expected.size() && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const std::string& want = expected[next];
        const bool prefix = want.back() == ':';
        if (prefix ? line.rfind(want, 0) == 0 : line == want) ++next;
    }
    if (next == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing or out of order: \"" << expected[next] << "\"";
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
        std::random_device seed;
        folder = fs::temp_directory_path() / ("mireva-e2e-" + std::to_string(std::mt19937_64(seed())()));
        fs::create_directories(folder / "savedata");
        fs::create_directories(folder / "run");
        // A copy of the program: its state then lives beside the copy.
        const fs::path game = MIREVA_GAME_DIR;
        fs::copy_file(game / "mireva", folder / "mireva");
        fs::permissions(folder / "mireva", fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(game)) {
            if (entry.path().extension() == ".pck") fs::create_symlink(entry.path(), folder / entry.path().filename());
        }
        std::ofstream(folder / "savedata" / "config.ini", std::ios::binary)
            << "[log]\r\nmain=1\r\n[window]\r\nshowFPS=1\r\n";
        // The instance locks of this test's copies live in a folder of their own.
        runtime = "XDG_RUNTIME_DIR=" + (folder / "run").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::unique_ptr<Process> start(const std::string& outputName, bool display) {
        return std::make_unique<Process>(folder / "mireva", folder, folder / outputName,
                                         environmentWith({runtime, "SDL_AUDIODRIVER=dummy"}, display));
    }
    std::string config() const { return readFile(folder / "savedata" / "config.ini"); }

    fs::path folder;
    std::string runtime;
};

TEST_F(GameTest, RunsCapturesSwitchesModeAndClosesCleanly) {
    auto game = start("game.txt", true);
    ASSERT_GT(game->pid(), 0);

    // The window.
    unsigned long window = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            std::string out;
            if (!game->running()) return true;
            if (run("xdotool search --onlyvisible --pid " + std::to_string(game->pid()) + " 2>/dev/null", &out)) {
                window = std::strtoul(out.c_str(), nullptr, 10);
            }
            return window != 0;
        },
        30000));
    ASSERT_TRUE(game->running()) << readFile(folder / "game.txt");
    ASSERT_NE(window, 0u);
    const Geometry opened = windowGeometry(window);
    EXPECT_EQ(opened.width, 1280);
    EXPECT_EQ(opened.height, 720);

    // A second copy beside the first refuses to start; without a display its
    // message goes to standard error.
    {
        auto second = start("second.txt", false);
        EXPECT_EQ(second->wait(30000), 1);
        const std::string message = readFile(folder / "second.txt");
        EXPECT_TRUE(contains(message, "既にウィンドウが起動されています(init, ERROR0006)")) << message;
    }

    // Real key events go to the focused window.
    const std::string id = std::to_string(window);
    run("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 640 360");
    sleepMs(1500);

    // The capture short-cut writes the frame with the frame-rate digits.
    pressWithAlt("p");
    const fs::path capture = folder / "capture" / "image0000.png";
    gfx::DecodedImage picture;
    ASSERT_TRUE(waitFor(
        [&] {
            const std::string png = readFile(capture);
            return !png.empty() && gfx::succeeded(gfx::decodeImage(png.data(), png.size(), picture));
        },
        20000))
        << readFile(folder / "game.txt");
    ASSERT_EQ(picture.width, 1280u);
    ASSERT_EQ(picture.height, 720u);
    auto bright = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(picture.data.data() + y * picture.pitch);
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p = row[x];
                if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0) ++count;
            }
        }
        return count;
    };
    EXPECT_GT(bright(10, 690, 26, 706), 10) << "no digit at the frame-rate position";
    // The title scene fills the rest of the frame.
    EXPECT_GT(bright(300, 100, 1280, 600), 1000) << "the title is not drawn";

    // The window-mode short-cut: full screen, then windowed again; each switch
    // is stored at once.
    pressWithAlt("Return");
    EXPECT_TRUE(waitFor([&] { return contains(config(), "windowMode=0"); }, 15000)) << config();
    const Geometry screen = displayGeometry();
    EXPECT_TRUE(waitFor(
        [&] {
            const Geometry g = windowGeometry(window);
            return g.width == screen.width && g.height == screen.height;
        },
        10000));
    // Without a window manager the changed window loses the keyboard focus:
    // give it back, as a click on the window would.
    run("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 640 360");
    sleepMs(500);
    pressWithAlt("Return");
    EXPECT_TRUE(waitFor([&] { return contains(config(), "windowMode=1"); }, 15000)) << config();
    EXPECT_TRUE(waitFor(
        [&] {
            const Geometry g = windowGeometry(window);
            return g.width == 1280 && g.height == 720;
        },
        10000));

    // Closing the window ends the program normally.
    requestClose(window);
    EXPECT_EQ(game->wait(30000), 0) << readFile(folder / "game.txt");

    const std::string written = config();
    EXPECT_TRUE(contains(written, "[window]\r\n")) << written;
    EXPECT_TRUE(contains(written, "windowMode=1\r\n")) << written;
    EXPECT_TRUE(contains(written, "\r\nx=")) << written;
    EXPECT_TRUE(contains(written, "\r\ny=")) << written;
    const std::string sys = readFile(folder / "savedata" / "sys.dat");
    EXPECT_EQ(sys.substr(0, 11), "KORVENBIN00");
    EXPECT_TRUE(contains(sys, std::string("1297237334") + '\0')) << "the integrity marker";

    EXPECT_TRUE(linesInOrder(readFile(folder / "log" / "main.log"), {"ログ出力開始",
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
    const std::string systemLog = readFile(folder / "log" / "system.log");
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
    auto game = start("game.txt", false);
    EXPECT_EQ(game->wait(30000), 1);
    const std::string message = readFile(folder / "game.txt");
    EXPECT_TRUE(contains(message, "コンフィグツールが起動しているため終了します(init, ERROR0025)")) << message;
}

}  // namespace
