// The status menu in the real game under the virtual X server, driven by real
// key presses: opened over a running script with the cancel key, a weapon
// worn (the attack figure changes), a potion drunk (the HP figure changes), a
// member moved in the formation, and the load screen opened from the system
// page; each page checked in the game's own captures by its border colour.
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
class GameProcess {
public:
    GameProcess(const fs::path& folder, const std::vector<std::string>& arguments) {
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
    ~GameProcess() {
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

struct Shot {
    gfx::DecodedImage picture;

    uint32_t at(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(picture.data.data() + y * picture.pitch)[x];
    }
    bool near(int x, int y, uint32_t rgb) const {
        const uint32_t p = at(x, y);
        for (int shift : {16, 8, 0})
            if (std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 10) return false;
        return true;
    }
    // The page's border, in the tab's colour, on the left and right edges.
    bool border(uint32_t rgb) const { return near(2, 360, rgb) && near(1277, 100, rgb) && near(640, 717, rgb); }
    // The glyphs' dark outline in a rectangle.
    int dark(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (at(x, y) & 0xFFFFFF) < 0x606060 && ((at(x, y) >> 8) & 0xFF) < 0x60;
        return n;
    }
    // The classroom's warm light.
    int lit(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += ((at(x, y) >> 16) & 0xFF) >= 238;
        return n;
    }
    // The pixels of a rectangle, to compare two shots.
    std::vector<uint32_t> area(int x0, int y0, int x1, int y1) const {
        std::vector<uint32_t> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.push_back(at(x, y));
        return out;
    }
};

// The tabs' border colours outside battle.
constexpr uint32_t kStatusColour = 0xFF7F7F, kItemColour = 0x2CCE2C, kEquipColour = 0xE9D716;
constexpr uint32_t kFormationColour = 0x7FBEFF, kSystemColour = 0xFF7FBF;

// A script of the test's own beside the game (the game reads a file its
// archives lack from its folder): the menu allowed and a line to wait on. The
// party is the new game's: the first adventurer in her short sword and
// breastplate, with the starting potions.
constexpr const char* kScript =
    "*start\r\n"
    "[setMenuEnable true]\r\n"
    "[bg bg_classroom type=fade speed=100]\r\n"
    "Status menu check.<e>\r\n"
    "The end.<e>\r\n";

class StatusGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
        std::random_device seed;
        folder = fs::temp_directory_path() / ("mireva-status-" + std::to_string(std::mt19937_64(seed())()));
        fs::create_directories(folder / "savedata");
        fs::create_directories(folder / "run");
        const fs::path game = MIREVA_GAME_DIR;
        fs::copy_file(game / "mireva", folder / "mireva");
        fs::permissions(folder / "mireva", fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(game))
            if (entry.path().extension() == ".pck") fs::create_symlink(entry.path(), folder / entry.path().filename());
        std::ofstream(folder / "savedata" / "config.ini", std::ios::binary)
            << "[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\n";
        std::ofstream(folder / "status_e2e.scr", std::ios::binary) << kScript;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A key held for a few frames, as a person presses it.
    void key(const std::string& name, int times = 1) {
        for (int i = 0; i < times; ++i) {
            run("xdotool keydown " + name + " sleep 0.12 keyup " + name);
            sleepMs(150);
        }
    }
    Shot capture() {
        const std::string number = std::to_string(shots++);
        const fs::path file = folder / "capture" / ("image" + std::string(4 - number.size(), '0') + number + ".png");
        run("xdotool keydown alt sleep 0.15 key p sleep 0.15 keyup alt");
        Shot s;
        EXPECT_TRUE(waitFor(
            [&] {
                const std::string png = readFile(file);
                return !png.empty() && gfx::succeeded(gfx::decodeImage(png.data(), png.size(), s.picture));
            },
            20000))
            << file;
        return s;
    }
    Shot captureUntil(const std::function<bool(const Shot&)>& ready, int timeoutMs = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        Shot s = capture();
        while (!ready(s) && std::chrono::steady_clock::now() < deadline) {
            sleepMs(200);
            s = capture();
        }
        return s;
    }
    Shot page(uint32_t colour) {
        return captureUntil([colour](const Shot& s) { return s.border(colour); });
    }

    fs::path folder;
    unsigned long window = 0;
    int shots = 0;
};

TEST_F(StatusGame, EquipsUsesMovesAndOpensTheLoadScreen) {
    GameProcess game(folder, {"status_e2e.scr"});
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
    // The script's line over the lit classroom: the menu is allowed from here on.
    const auto ready = [](const Shot& s) {
        return s.dark(280, 585, 900, 625) > 200 && s.lit(300, 20, 1000, 300) > 60000;
    };
    Shot line = captureUntil(ready, 30000);
    ASSERT_TRUE(ready(line)) << "the script's line is not shown";

    // The cancel key over the running script opens the menu on the status page.
    key("x");
    Shot status = page(kStatusColour);
    ASSERT_TRUE(status.border(kStatusColour)) << "no status page";

    // The equipment page: the short sword taken off (the attack figure drops),
    // then worn again from the inventory (it comes back).
    key("c", 3);
    Shot before = page(kEquipColour);
    ASSERT_TRUE(before.border(kEquipColour)) << "no equipment page";
    const auto attack = [](const Shot& s) { return s.area(460, 132, 540, 156); };
    key("z");
    key("z");  // "装備を外す", the list's first line
    Shot bare = captureUntil([&](const Shot& s) { return attack(s) != attack(before); });
    EXPECT_NE(attack(bare), attack(before)) << "the attack figure did not change";
    key("Down");
    key("z");
    Shot armed = captureUntil([&](const Shot& s) { return attack(s) == attack(before); });
    EXPECT_EQ(attack(armed), attack(before)) << "the sword did not go back on";
    key("x");  // leave the list

    // The item page: a potion for the leader, whose HP is 10 short of full in her breastplate.
    key("v", 2);
    Shot items = page(kItemColour);
    ASSERT_TRUE(items.border(kItemColour)) << "no item page";
    key("z");
    key("z");
    Shot healed = captureUntil([&](const Shot& s) { return s.area(590, 62, 700, 84) != items.area(590, 62, 700, 84); });
    EXPECT_NE(healed.area(590, 62, 700, 84), items.area(590, 62, 700, 84)) << "the HP figure did not change";
    key("x");

    // The formation: the leader picked up from her cell (1, 1) and put down one row lower.
    key("c", 5);
    Shot grid = page(kFormationColour);
    ASSERT_TRUE(grid.border(kFormationColour)) << "no formation page";
    key("Left", 3);
    key("Up");
    key("z");
    key("Down");
    key("z");
    Shot moved =
        captureUntil([&](const Shot& s) { return s.area(152, 252, 162, 262) != grid.area(152, 252, 162, 262); });
    EXPECT_NE(moved.area(152, 252, 162, 262), grid.area(152, 252, 162, 262)) << "the old cell did not change";
    EXPECT_NE(moved.area(152, 302, 162, 312), grid.area(152, 302, 162, 312)) << "the new cell did not change";

    // The system page. A script started from the command line does not allow
    // saving, so the page offers the load screen first: it opens over the
    // menu, and closing it comes back to the menu, which stays open beneath.
    key("c", 2);
    Shot system = page(kSystemColour);
    ASSERT_TRUE(system.border(kSystemColour)) << "no system page";
    key("z");
    Shot loading = captureUntil([](const Shot& s) { return !s.border(kSystemColour); });
    EXPECT_FALSE(loading.border(kSystemColour)) << "the load screen did not open";
    key("x");
    Shot back = page(kSystemColour);
    EXPECT_TRUE(back.border(kSystemColour)) << "the menu did not stay open under the load screen";
    // The cancel key closes the menu: the script's scene again.
    key("x");
    Shot closed = captureUntil([](const Shot& s) { return !s.border(kSystemColour); });
    EXPECT_FALSE(closed.border(kSystemColour)) << "the menu did not close";

    requestClose(window);
    EXPECT_EQ(game.wait(30000), 0) << readFile(folder / "game.txt");
    const std::string log = readFile(folder / "log" / "main.log");
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

}  // namespace
