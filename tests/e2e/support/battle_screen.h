#pragma once
// The battle as a driver sees it: its display recognised on the game's
// captures, its keys pressed as a player does, and the fight fought until won.
// The rectangles are the stage's at 1280 x 720.
#include <functional>
#include <string>
#include <vector>

#include "e2e/support/screen_capture.h"

namespace e2e {

// The party display: the navy face panel left of the round gauges.
bool partyShown(const Capture& c);
// The enemies' teal HP bars in the top left corner.
int enemyBars(const Capture& c);
// Both: a battle is on show.
bool battleShown(const Capture& c);
// The gauges' strong ramp colours right of the first member's face, where the grass is pale.
int gaugePixels(const Capture& c);
// The banners' glyph colours: gold for the victory, mint for the escape.
int victoryBanner(const Capture& c);
int escapeBanner(const Capture& c);
// The reward window's navy over the stage.
int rewardWindow(const Capture& c);
bool rewardShown(const Capture& c);

// A fighter's place on a capture: across the screen, and the row its feet stand on (the
// stage's depth); x is -1 when it is not seen.
struct StagePlace {
    int x = -1, feet = -1;
};
// The leader: her lavender hair, and her feet below it.
StagePlace leaderPlace(const Capture& c);
// The enemy nearest to `from` on the ground band, told by the slimes' cyan and the wolf's
// grey-blue fur over a fighter's width (a patch at the screen's edge counts: the rest of the
// enemy is off the screen).
StagePlace nearestEnemy(const Capture& c, StagePlace from);

// A key (or several together) held down for a while (`ms` of the game's time, counted in its frames),
// and one tapped as a player taps it, in the window found last (GameWindow::latest).
void holdKey(const std::string& key, int ms);
void holdKeys(const std::vector<std::string>& keys, int ms);
void tapKey(const std::string& key);

struct FightOutcome {
    bool won = false;       // the victory banner (or its log line) came
    bool rewarded = false;  // the reward window (or its log line) came
    bool lost = false;      // the party went down: the battle was given up or started again
    int rounds = 0;         // the rounds fought
};

// True when the log shows the battle begun by its `battle`-th "Battle2D::init end" ended
// neither won nor escaped: a lost battle is started again (or left for its defeat script),
// and either way it is disposed of first.
bool battleLost(const std::string& log, int battle);

// Walks toward the nearest enemy seen on the latest capture, along the stage and in depth (or,
// when none is seen, the arrow key sweep(round) names), and swings, until the battle is won or lost. mainLog reads the
// game's log: it is read, and a capture is looked at, before every swing, so no swing is ever made past the victory (a
// swing on the victory banner goes on to the rewards). `battle` counts the battle's "Battle2D::init end" in the log.
// Rounds are many so that a slow machine still gets there.
FightOutcome fightUntilWon(ScreenCaptures& captures, const std::function<std::string()>& mainLog,
                           const std::function<std::string(int round)>& sweep, int battle = 1, int rounds = 400);

}  // namespace e2e
