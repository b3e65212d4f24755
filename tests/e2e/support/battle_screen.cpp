#include "e2e/support/battle_screen.h"

#include <algorithm>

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

namespace {

// What the log says of the latest battle.
void readLog(const std::string& log, FightOutcome& out) {
    const auto battle = log.rfind("Battle2D::init end");
    if (battle == std::string::npos) return;
    out.won = out.won || log.find("Battle2D: won", battle) != std::string::npos;
    out.rewarded = out.rewarded || log.find("Battle2D::giveRewards", battle) != std::string::npos;
}

}  // namespace

FightOutcome fightUntilWon(ScreenCaptures& captures, const std::function<std::string()>& mainLog,
                           const std::function<std::string(int round)>& sweep, int rounds) {
    FightOutcome out;
    for (int round = 0; round < rounds && !out.won && !out.rewarded; ++round) {
        holdKey(sweep(round), 250);
        if (mainLog) readLog(mainLog(), out);
        if (out.won || out.rewarded) break;
        tapKey("x");
        const Capture fight = captures.take();
        out.won = out.won || victoryBanner(fight) > 300;
        out.rewarded = out.rewarded || rewardShown(fight);
    }
    return out;
}

}  // namespace e2e
