#pragma once
// The battle as a driver sees it: its display recognised on the game's
// captures, its keys pressed as a player does, and the fight fought until won.
// The rectangles are the stage's at 1280 x 720.
#include <functional>
#include <string>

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

// A key held down for a while, and one tapped as a player taps it.
void holdKey(const std::string& key, int ms);
void tapKey(const std::string& key);

struct FightOutcome {
    bool won = false;       // the victory banner (or its log line) came
    bool rewarded = false;  // the reward window (or its log line) came
};

// Sweeps (the arrow key sweep(round) names) and swings until the battle is won.
// mainLog (may be empty) reads the game's log: it is read, and a capture is
// looked at, before every swing, so no swing is ever made past the victory
// (a swing on the victory banner goes on to the rewards). Rounds are many so
// that a slow machine still gets there.
FightOutcome fightUntilWon(ScreenCaptures& captures, const std::function<std::string()>& mainLog,
                           const std::function<std::string(int round)>& sweep, int rounds = 400);

}  // namespace e2e
