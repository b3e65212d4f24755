#pragma once
// Walking the player through a dungeon room as a player does, steered by the
// resting places the game logs ("Dungeon2D: player stands at x,y").
#include <functional>
#include <string>
#include <utility>

namespace e2e {

// The tile the player last came to rest on, from the log; (-1, -1) before any.
std::pair<int, int> standingTile(const std::string& mainLog);

// Walks along the floor until the player rests on tile column x: each step is
// held for about the distance left, then the resting place is read again.
// False when the player does not get there (a wall, a step too high) or when
// `stop` (when given) turns true on the way.
bool walkToColumn(const std::function<std::string()>& mainLog, int x, const std::function<bool()>& stop = {});

}  // namespace e2e
