#pragma once
// The player walked through a dungeon room with real arrow keys, read back from
// the game's log: the dungeon writes "Dungeon2D: player stands at x,y" each
// time the player comes to rest, so a walk waits on where it arrived, not on time.
#include <string>
#include <utility>

#include "e2e/support/game_folder.h"

namespace e2e {

class DungeonWalker {
public:
    explicit DungeonWalker(const GameFolder& folder) : m_folder(folder) {}

    // The tile the player last came to rest on, from the log; (-1, -1) before any.
    std::pair<int, int> standing() const;
    bool standsAt(int x, int y, int timeoutMs = 10000) const;
    // Walks along the floor until the player rests on tile column x.
    bool walkTo(int x) const;
    // A key held down for a while (xdotool key names).
    static void hold(const std::string& key, int ms);

private:
    const GameFolder& m_folder;
};

}  // namespace e2e
