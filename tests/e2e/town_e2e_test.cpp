// The school hub in the real game under the virtual X server, reached from
// the scenario and driven by real clicks and keys: a quest accepted on the
// board, two items bought and one sold in the shop with the gold changing as
// the prices say, checked through the game's captures and its log.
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

class TownGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
        std::random_device seed;
        folder = fs::temp_directory_path() / ("mireva-town-" + std::to_string(std::mt19937_64(seed())()));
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
        // The captures and logs of a failed run stay for a look.
        if (HasFailure()) {
            const fs::path kept = fs::temp_directory_path() / "mireva-town-failed";
            fs::remove_all(kept, ignored);
            fs::create_directories(kept, ignored);
            fs::copy(folder / "capture", kept / "capture", fs::copy_options::recursive, ignored);
            fs::copy(folder / "log", kept / "log", fs::copy_options::recursive, ignored);
        }
        fs::remove_all(folder, ignored);
    }

    void click(int x, int y, int button = 1) {
        run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) +
            " sleep 0.1 click " + std::to_string(button));
        sleepMs(500);
    }
    void key(const std::string& name) {
        run("xdotool key --window " + std::to_string(window) + " " + name);
        sleepMs(500);
    }
    std::string log() const { return readFile(folder / "log" / "main.log"); }
    bool logHas(const std::string& text, int timeoutMs = 10000) const {
        return waitFor([&] { return log().find(text) != std::string::npos; }, timeoutMs);
    }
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

// The navy of the windows and panels.
bool navy(int r, int g, int b) { return b > r + 20 && b > g + 8 && r < 90; }
// The hub's lawn under its grey tint, which the shop's panels cover.
bool lawn(int r, int g, int b) { return std::abs(r - 123) < 14 && std::abs(g - 134) < 14 && std::abs(b - 107) < 14; }

// The hub: its menu window top left and the lawn in the bottom right corner.
bool showsHub(const Capture& c) {
    return c.count(45, 45, 255, 175, navy) > 15000 && c.count(1150, 560, 1280, 720, lawn) > 8000;
}
// The shop: its category panel and the comparison panel, which covers that corner of the lawn.
bool showsShop(const Capture& c) {
    return c.count(14, 46, 220, 212, navy) > 20000 && c.count(840, 30, 1260, 690, navy) > 100000 &&
           c.count(1150, 560, 1280, 720, lawn) < 5000;
}
// The glyphs' dark outline in a rectangle: a list with rows.
int glyphs(const Capture& c, int x0, int y0, int x1, int y1) { return c.dark(x0, y0, x1, y1); }

// Menu rows: the hub's are 24 pixels high from y 50, the shop's 21 from y 60.
constexpr int hubRow(int i) { return 62 + 24 * i; }
constexpr int shopRow(int i) { return 70 + 21 * i; }

TEST_F(TownGame, AcceptsAQuestAndBuysAndSellsInTheShop) {
    Game game(folder, {"game_start.scr"});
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

    // The scenario's lines, clicked on until the script sends the party to the hub.
    ASSERT_TRUE(waitFor(
        [&] {
            if (log().find("game command: gakuen") != std::string::npos) return true;
            click(640, 400);
            return false;
        },
        60000))
        << log();
    Capture hub = captureUntil(showsHub);
    ASSERT_TRUE(showsHub(hub)) << "no hub menu";
    EXPECT_GT(glyphs(hub, 50, 50, 250, 175), 300) << "the menu's five entries";

    // The quest board: the second quest is accepted.
    click(100, hubRow(1));
    Capture board = captureUntil([](const Capture& c) { return c.count(300, 50, 900, 120, navy) > 10000; });
    EXPECT_GT(board.count(300, 50, 900, 120, navy), 10000) << "no quest board";
    click(400, hubRow(1));
    EXPECT_TRUE(logHas("Gakuen: quest 2 accepted")) << log();
    click(400, hubRow(1), 3);  // a right click leaves the board
    EXPECT_TRUE(showsHub(captureUntil(showsHub)));

    // The shop: the first category, a potion (30) and a high potion (120), settled with the decide key.
    click(100, hubRow(2));
    Capture shop = captureUntil(showsShop);
    ASSERT_TRUE(showsShop(shop)) << "no shop";
    click(100, shopRow(0));
    Capture list = captureUntil([](const Capture& c) { return glyphs(c, 250, 60, 650, 200) > 800; });
    EXPECT_GT(glyphs(list, 250, 60, 650, 200), 800) << "the buy list's rows";
    click(350, shopRow(0));
    click(350, shopRow(1));
    click(350, shopRow(1), 3);  // cancel asks to settle the cart
    Capture question = captureUntil([](const Capture& c) { return c.count(400, 250, 880, 470, navy) > 30000; });
    EXPECT_GT(question.count(400, 250, 880, 470, navy), 30000) << "no checkout question";
    key("Return");
    EXPECT_TRUE(logHas("RPGShopPart: bought for 150 gold, 650 left")) << log();

    // Back to the categories with the empty cart, then the sell list: one potion sells for 15.
    click(350, shopRow(0), 3);
    click(60, shopRow(2));
    click(350, shopRow(0));
    click(350, shopRow(0), 3);
    captureUntil([](const Capture& c) { return c.count(400, 250, 880, 470, navy) > 30000; });
    key("Return");
    EXPECT_TRUE(logHas("RPGShopPart: sold for 15 gold, 665 left")) << log();

    // Leaving: the categories, then the hub again.
    click(350, shopRow(0), 3);
    click(60, shopRow(0), 3);
    EXPECT_TRUE(showsHub(captureUntil(showsHub))) << "not back in the hub";
    EXPECT_TRUE(game.running());
}

}  // namespace
