// The demo scenario played in the real game under the virtual X server, with
// real clicks, wheel turns and key presses: the text window, the standing
// pictures, auto mode, skip, the backlog and a choice, checked through the
// game's own screen captures, its "sys.dat" and its log.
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
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (condition()) return true;
        sleepMs(100);
    }
    return condition();
}

// The game started with arguments in its folder; killed when the test ends first.
class Game {
public:
    Game(const fs::path& folder, const std::vector<std::string>& arguments) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const std::string output = (folder / "game.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> args = {(folder / "mireva").string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SDL_AUDIODRIVER=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back("XDG_RUNTIME_DIR=" + (folder / "run").string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Game() {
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
    int wait(int timeoutMs) {
        for (int waited = 0; running() && waited < timeoutMs; waited += 50) sleepMs(50);
        return running() ? -1 : m_code;
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_code = -1;
};

// Asks the window to close as a window manager's close button does.
void requestClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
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

// The decimal text a "sys.dat" holds under a numbered key (a 32-bit key, a
// 32-bit length, the bytes); -1 when it has none.
int sysDatNumber(const std::string& sys, int key) {
    auto int32 = [&](std::size_t at) {
        return int(uint8_t(sys[at])) | int(uint8_t(sys[at + 1])) << 8 | int(uint8_t(sys[at + 2])) << 16 |
               int(uint8_t(sys[at + 3])) << 24;
    };
    for (std::size_t at = 0; at + 8 < sys.size(); ++at) {
        if (int32(at) != key) continue;
        const int length = int32(at + 4);
        if (length <= 0 || length > 12 || at + 8 + std::size_t(length) > sys.size()) continue;
        const std::string text = sys.substr(at + 8, std::size_t(length));
        if (text.find_first_not_of(std::string("0123456789\0", 11)) == std::string::npos)
            return std::atoi(text.c_str());
    }
    return -1;
}

// A capture of the game's frame, with pixel counts over rectangles.
struct Capture {
    gfx::DecodedImage picture;

    uint32_t at(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(picture.data.data() + y * picture.pitch)[x];
    }
    int count(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = at(x, y);
                n += test(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
            }
        return n;
    }
    // The glyphs' dark outline.
    int dark(int x0, int y0, int x1, int y1) const {
        return count(x0, y0, x1, y1, [](int r, int g, int b) { return r < 0x60 && g < 0x60 && b < 0x60; });
    }
    int near(int x0, int y0, int x1, int y1, int r0, int g0, int b0) const {
        return count(x0, y0, x1, y1, [&](int r, int g, int b) {
            return std::abs(r - r0) < 12 && std::abs(g - g0) < 12 && std::abs(b - b0) < 12;
        });
    }
};

class NovelGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
        std::random_device seed;
        folder = fs::temp_directory_path() / ("mireva-novel-" + std::to_string(std::mt19937_64(seed())()));
        fs::create_directories(folder / "savedata");
        fs::create_directories(folder / "run");
        const fs::path game = MIREVA_GAME_DIR;
        fs::copy_file(game / "mireva", folder / "mireva");
        fs::permissions(folder / "mireva", fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(game))
            if (entry.path().extension() == ".pck") fs::create_symlink(entry.path(), folder / entry.path().filename());
        std::ofstream(folder / "savedata" / "config.ini", std::ios::binary)
            << "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void click(int x, int y, int button = 1) {
        run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) +
            " sleep 0.1 click " + std::to_string(button));
        sleepMs(400);
    }
    // Takes a capture with the capture short-cut and reads it.
    Capture capture() {
        const fs::path file =
            folder / "capture" /
            ("image" + std::string(4 - std::to_string(shots).size(), '0') + std::to_string(shots) + ".png");
        ++shots;
        run("xdotool keydown alt sleep 0.15 key p sleep 0.15 keyup alt");
        Capture c;
        EXPECT_TRUE(waitFor(
            [&] {
                const std::string png = readFile(file);
                return !png.empty() && gfx::succeeded(gfx::decodeImage(png.data(), png.size(), c.picture));
            },
            20000))
            << file;
        return c;
    }

    // Takes captures until one shows what the test waits for or the time is up;
    // the last one, for the test's checks.
    Capture captureUntil(const std::function<bool(const Capture&)>& ready, int timeoutMs = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        Capture c = capture();
        while (!ready(c) && std::chrono::steady_clock::now() < deadline) {
            sleepMs(200);
            c = capture();
        }
        return c;
    }

    fs::path folder;
    unsigned long window = 0;
    int shots = 0;
};

// Screen places of the text window and the demo's pictures.
constexpr int kTextLeft = 280, kTextTop = 585, kTextBottom = 625;
constexpr int kAutoX = 802, kSkipX = 752, kButtonY = 706;
constexpr int kHairR = 196, kHairG = 184, kHairB = 236;  // the first speaker's hair

// The navy of the windows over the warm classroom, which holds no such colour.
bool bluish(int r, int g, int b) { return b > r + 12 && b >= g && r < 130; }

TEST_F(NovelGame, PlaysTheDemoScenarioWithMouseAndKeys) {
    Game game(folder, {"test.scr"});
    ASSERT_GT(game.pid(), 0);
    ASSERT_TRUE(waitFor(
        [&] {
            std::string out;
            if (!game.running()) return true;
            if (run("xdotool search --onlyvisible --pid " + std::to_string(game.pid()) + " 2>/dev/null", &out))
                window = std::strtoul(out.c_str(), nullptr, 10);
            return window != 0;
        },
        30000));
    ASSERT_TRUE(game.running()) << readFile(folder / "game.txt");
    const std::string id = std::to_string(window);
    run("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 640 300");
    // The narration: the text window with glyphs, no standing picture yet.
    // The scene fades in from black, which would pass for glyphs: wait for the room fully lit too.
    Capture first = captureUntil([](const Capture& c) {
        return c.dark(kTextLeft, kTextTop, 900, kTextBottom) > 200 &&
               c.count(300, 20, 1000, 300, [](int r, int, int) { return r >= 238; }) > 60000;
    });
    EXPECT_GT(first.dark(kTextLeft, kTextTop, 900, kTextBottom), 200) << "no text in the window";
    EXPECT_LT(first.near(300, 100, 1000, 560, kHairR, kHairG, kHairB), 50);

    // A click: the first speaker, her name at the start of the line and her picture.
    click(640, 300);
    Capture speaking = captureUntil([](const Capture& c) {
        return c.dark(kTextLeft, kTextTop, kTextLeft + 120, kTextBottom) > 40 &&
               c.near(300, 20, 1000, 560, kHairR, kHairG, kHairB) > 2000;
    });
    EXPECT_GT(speaking.dark(kTextLeft, kTextTop, kTextLeft + 120, kTextBottom), 40) << "no speaker's name";
    EXPECT_GT(speaking.near(300, 20, 1000, 560, kHairR, kHairG, kHairB), 2000) << "no standing picture";

    // Auto mode on: the lines go on without clicks; then off again.
    click(kAutoX, kButtonY);
    const int spoken = speaking.dark(kTextLeft, kTextTop, 900, kTextBottom);
    Capture automatic =
        captureUntil([&](const Capture& c) { return c.dark(kTextLeft, kTextTop, 900, kTextBottom) != spoken; });
    click(kAutoX, kButtonY);
    EXPECT_NE(automatic.dark(kTextLeft, kTextTop, 900, kTextBottom),
              speaking.dark(kTextLeft, kTextTop, 900, kTextBottom))
        << "auto mode did not advance";

    // Skip runs on to the choice, which stops it.
    click(kSkipX, kButtonY);
    Capture choice = captureUntil([](const Capture& c) { return c.count(480, 320, 800, 410, bluish) > 3000; });
    EXPECT_GT(choice.count(480, 320, 800, 410, bluish), 3000) << "no choice on the screen";

    // The wheel turned away from the user opens the backlog over the choice;
    // a right click closes it.
    click(640, 200, 4);
    Capture backlog = captureUntil([](const Capture& c) { return c.count(210, 530, 1090, 600, bluish) > 20000; });
    EXPECT_GT(backlog.count(210, 530, 1090, 600, bluish), 20000) << "no backlog rows";
    click(640, 200, 3);
    captureUntil([](const Capture& c) { return c.count(210, 530, 1090, 600, bluish) <= 20000; });

    // The second choice: the library.
    click(640, 385);
    captureUntil([](const Capture& c) { return c.count(480, 320, 800, 410, bluish) <= 3000; });
    for (int i = 0; i < 3; ++i) click(640, 300);
    // Which line the clicks land on depends on how far the reveal had got, and
    // some lines are short: any glyphs in the window will do.
    Capture library = captureUntil([](const Capture& c) { return c.dark(kTextLeft, kTextTop, 900, kTextBottom) > 40; });
    EXPECT_GT(library.dark(kTextLeft, kTextTop, 900, kTextBottom), 40);

    // A key press advances as well (Return is the decide key).
    run("xdotool key Return");
    sleepMs(500);

    requestClose(window);
    EXPECT_EQ(game.wait(30000), 0) << readFile(folder / "game.txt");

    // The read marks of the scripts played: test.scr to its last line, the
    // library some way in, the rooftop not at all.
    const std::string sys = readFile(folder / "savedata" / "sys.dat");
    EXPECT_GT(sysDatNumber(sys, 1001), 20) << "no read mark of test.scr";
    EXPECT_GT(sysDatNumber(sys, 1003), 3) << "no read mark of the library";
    EXPECT_EQ(sysDatNumber(sys, 1002), -1);
    EXPECT_EQ(sysDatNumber(sys, 2001), 1) << "the first speaker's voice is not marked heard";

    const std::string log = readFile(folder / "log" / "main.log");
    EXPECT_NE(log.find("commandLine:test.scr"), std::string::npos);
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

}  // namespace
