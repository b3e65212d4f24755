#include "e2e/support/battle_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "e2e/support/shell.h"

namespace e2e {

bool partyShown(const Capture& c) {
    return c.count(305, 575, 420, 690, [](int r, int g, int b) { return b > r + 20 && r < 70; }) > 1500;
}

int enemyBars(const Capture& c) {
    return c.count(0, 60, 200, 90, [](int r, int g, int b) { return r < 110 && g > 130 && b > 140; });
}

bool battleShown(const Capture& c) { return partyShown(c) && enemyBars(c) > 200; }

int gaugePixels(const Capture& c) {
    return c.count(430, 569, 527, 718, [](int r, int g, int b) {
        return std::max({r, g, b}) - std::min({r, g, b}) > 120;
    });
}

int victoryBanner(const Capture& c) { return c.near(500, 100, 800, 200, 255, 236, 150); }
int escapeBanner(const Capture& c) { return c.near(500, 100, 900, 200, 200, 255, 230); }

int rewardWindow(const Capture& c) {
    return c.count(420, 260, 1100, 520, [](int r, int g, int b) { return b > r + 20 && r < 70 && g < 80; });
}
bool rewardShown(const Capture& c) { return rewardWindow(c) > 60000; }

void holdKey(const std::string& key, int ms) {
    run("xdotool keydown " + key + " sleep " + std::to_string(ms / 1000.0) + " keyup " + key);
}

void tapKey(const std::string& key) { run("xdotool keydown " + key + " sleep 0.09 keyup " + key + " sleep 0.06"); }

int leaderX(const Capture& c) {
    long sum = 0;
    int n = 0;
    for (int y = 100; y < 560; y += 2) {
        for (int x = 0; x < 1280; x += 2) {
            const std::uint32_t p = c.at(x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // Lavender: the sky is as blue but greener than red, the ally's robe much darker.
            if (r > 170 && b > 215 && b > r + 20 && g < r) sum += x, ++n;
        }
    }
    return n >= 20 ? int(sum / n) : -1;
}

int nearestEnemyX(const Capture& c, int x) {
    constexpr int kBin = 16;
    int best = -1;
    for (int x0 = 0; x0 < 1280; x0 += kBin) {
        const int n = c.count(x0, 400, x0 + kBin, 560, [](int r, int g, int b) {
            // Bluer than the path, the grass, the robe (redder than green) and the lavender hair.
            return b > r + 25 && b > g + 20 && g >= r - 5 && r > 90;
        });
        const int middle = x0 + kBin / 2;
        if (n >= 60 && (best < 0 || std::abs(middle - x) < std::abs(best - x))) best = middle;
    }
    return best;
}

namespace {

std::size_t battleBegin(const std::string& log, int battle) {
    std::size_t at = 0;
    for (int n = 0; n < battle; ++n) {
        at = log.find("Battle2D::init end", n == 0 ? 0 : at + 1);
        if (at == std::string::npos) return at;
    }
    return at;
}

// What the log says of the battle.
void readLog(const std::string& log, int battle, FightOutcome& out) {
    const auto begin = battleBegin(log, battle);
    if (begin == std::string::npos) return;
    out.won = out.won || log.find("Battle2D: won", begin) != std::string::npos;
    out.rewarded = out.rewarded || log.find("Battle2D::giveRewards", begin) != std::string::npos;
    out.lost = out.lost || battleLost(log, battle);
}

// Toward the nearest enemy on show, a long step while it is far and a short one, to face it,
// once it is near; the sweep's key while none is seen.
void stepToward(const Capture& seen, const std::string& sweep) {
    const int leader = leaderX(seen);
    const int enemy = leader < 0 ? -1 : nearestEnemyX(seen, leader);
    if (enemy < 0) {
        holdKey(sweep, 250);
        return;
    }
    holdKey(enemy < leader ? "Left" : "Right", std::abs(enemy - leader) > 120 ? 250 : 60);
}

}  // namespace

bool battleLost(const std::string& log, int battle) {
    const auto begin = battleBegin(log, battle);
    if (begin == std::string::npos) return false;
    const auto disposed = log.find("Battle2D::dispose", begin);
    return disposed != std::string::npos && log.find("Battle2D: won", begin) > disposed &&
           log.find("Battle2D: escaped", begin) > disposed;
}

FightOutcome fightUntilWon(ScreenCaptures& captures, const std::function<std::string()>& mainLog,
                           const std::function<std::string(int round)>& sweep, int battle, int rounds) {
    FightOutcome out;
    Capture seen = captures.take();
    for (; out.rounds < rounds && !out.won && !out.rewarded; ++out.rounds) {
        stepToward(seen, sweep(out.rounds));
        readLog(mainLog(), battle, out);
        if (out.won || out.rewarded || out.lost) break;
        tapKey("x");
        seen = captures.take();
        out.won = out.won || victoryBanner(seen) > 300;
        out.rewarded = out.rewarded || rewardShown(seen);
    }
    return out;
}

}  // namespace e2e
