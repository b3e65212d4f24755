#include "e2e/support/dungeon_walker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "e2e/support/shell.h"

namespace e2e {

std::pair<int, int> DungeonWalker::standing() const {
    const std::string all = m_folder.mainLog();
    const std::string mark = "Dungeon2D: player stands at ";
    const std::size_t at = all.rfind(mark);
    std::pair<int, int> tile{-1, -1};
    if (at != std::string::npos) std::sscanf(all.c_str() + at + mark.size(), "%d,%d", &tile.first, &tile.second);
    return tile;
}

bool DungeonWalker::standsAt(int x, int y, int timeoutMs) const {
    return waitFor([&] { return standing() == std::pair(x, y); }, timeoutMs);
}

void DungeonWalker::hold(const std::string& key, int ms) {
    run("xdotool keydown " + key + " sleep " + std::to_string(ms / 1000.0) + " keyup " + key);
}

// Each step is held for about the distance left, then the resting place is read again. A long
// hold breaks into a run, and how far a hold goes depends on the frame rate: each overshoot
// shortens the holds that follow.
bool DungeonWalker::walkTo(int x) const {
    int msPerTile = 70;
    int lastSide = 0;
    for (int attempt = 0; attempt < 60; ++attempt) {
        const std::pair<int, int> from = standing();
        if (from.first == x) return true;
        const int side = x > from.first ? 1 : -1;
        if (lastSide != 0 && side != lastSide) msPerTile = std::max(12, msPerTile * 2 / 3);
        lastSide = side;
        hold(side > 0 ? "Right" : "Left", std::min(1500, 40 + std::abs(x - from.first) * msPerTile));
        waitFor([&] { return standing() != from; }, 2000);
        sleepMs(150);
    }
    return standing().first == x;
}

}  // namespace e2e
