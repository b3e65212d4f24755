/*
 * Steers the player to a tile column by feedback: each pass reads the last logged resting place,
 * holds an arrow key toward the target and waits for that place to change.
 */
#include "e2e/support/dungeon_walk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "e2e/support/battle_screen.h"
#include "e2e/support/shell.h"

namespace e2e {

std::pair<int, int> standingTile(const std::string& mainLog) {
    const std::string mark = "Dungeon2D: player stands at ";
    const std::size_t at = mainLog.rfind(mark);
    std::pair<int, int> tile{-1, -1};
    if (at != std::string::npos) std::sscanf(mainLog.c_str() + at + mark.size(), "%d,%d", &tile.first, &tile.second);
    return tile;
}

bool walkToColumn(const std::function<std::string()>& mainLog, int x, const std::function<bool()>& stop) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        const std::pair<int, int> from = standingTile(mainLog());
        if (from.first == x) return true;
        if (stop && stop()) return false;
        const int tiles = std::abs(x - from.first);
        // Five tiles give 40 + 5 * 70 = 390 ms; from 21 tiles on the cap of 1500 applies.
        holdKey(x > from.first ? "Right" : "Left", std::min(1500, 40 + tiles * 70));
        // A wait that runs out is no failure: the next attempt holds again.
        waitFor([&] { return standingTile(mainLog()) != from; }, 2000);
    }
    return standingTile(mainLog()).first == x;
}

}  // namespace e2e
