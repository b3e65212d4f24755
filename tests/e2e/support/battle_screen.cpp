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

void holdKey(const std::string& key, int ms) { holdKeys({key}, ms); }

void holdKeys(const std::vector<std::string>& keys, int ms) { GameWindow::latest().holdKeys(keys, framesIn(ms)); }

void tapKey(const std::string& key) { GameWindow::latest().holdKeys({key}, 3); }

namespace {

// The leader's feet stand this far below the middle of her hair.
constexpr int kHairToFeet = 186;
// The enemies' bodies: bluer than the path, the grass, the ally's robe (redder than green)
// and the leader's lavender hair.
bool enemyColour(int r, int g, int b) { return b > r + 25 && b > g + 20 && g >= r - 5 && r > 90; }
constexpr int kBandTop = 300, kBandBottom = 560, kBin = 16;

// The lowest row of the band where the columns [x0, x1) show an enemy.
int feetOf(const Capture& c, int x0, int x1) {
    for (int y = kBandBottom - 1; y >= kBandTop; --y) {
        if (c.count(x0, y, x1, y + 1, enemyColour) >= 4) return y;
    }
    return -1;
}

}  // namespace

StagePlace leaderPlace(const Capture& c) {
    long sumX = 0, sumY = 0;
    int n = 0;
    for (int y = 100; y < kBandBottom; y += 2) {
        for (int x = 0; x < 1280; x += 2) {
            const std::uint32_t p = c.at(x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // Lavender: the sky is as blue but greener than red, the ally's robe much darker.
            if (r > 170 && b > 215 && b > r + 20 && g < r) sumX += x, sumY += y, ++n;
        }
    }
    if (n < 20) return {};
    return {int(sumX / n), int(sumY / n) + kHairToFeet};
}

StagePlace nearestEnemy(const Capture& c, StagePlace from) {
    constexpr int kBins = 1280 / kBin;
    bool seen[kBins];
    for (int i = 0; i < kBins; ++i)
        seen[i] = c.count(i * kBin, kBandTop, (i + 1) * kBin, kBandBottom, enemyColour) >= 60;
    StagePlace best;
    for (int i = 0; i < kBins;) {
        if (!seen[i]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < kBins && seen[j]) ++j;
        // A staff's gem is narrower than any enemy.
        if (j - i >= 3 || i == 0 || j == kBins) {
            const int x = (i + j) * kBin / 2;
            if (best.x < 0 || std::abs(x - from.x) < std::abs(best.x - from.x))
                best = {x, feetOf(c, i * kBin, j * kBin)};
        }
        i = j;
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

// Toward the nearest enemy on show: a long step while it is far and a short one, to face it,
// once it is near; the sweep's key while none is seen. While their feet are apart in depth the
// leader steps in depth too, and away from an enemy she stands against, who would block the way.
void stepToward(const Capture& seen, const std::string& sweep) {
    const StagePlace leader = leaderPlace(seen);
    const StagePlace enemy = leader.x < 0 ? StagePlace{} : nearestEnemy(seen, leader);
    if (enemy.x < 0) {
        holdKey(sweep, 250);
        return;
    }
    const int dx = enemy.x - leader.x, dy = enemy.feet < 0 ? 0 : enemy.feet - leader.feet;
    if (std::abs(dy) > 15) {
        const bool toward = std::abs(dx) > 150;
        holdKeys({(dx < 0) == toward ? "Left" : "Right", dy < 0 ? "Up" : "Down"}, 250);
        return;
    }
    holdKey(dx < 0 ? "Left" : "Right", std::abs(dx) > 120 ? 250 : 60);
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
