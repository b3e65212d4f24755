#pragma once
// The steps the drivers of the title and the story share: a game started
// from a fresh copy with its window and captures, the title and the text
// window recognised in captures, and the values of the "config.ini" it left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/support/game_folder.h"
#include "e2e/support/game_window.h"
#include "e2e/support/process.h"
#include "e2e/support/screen_capture.h"

namespace e2e {

// The title menu's column and its rows.
constexpr int kMenuX = 1220, kStartY = 555, kContinueY = 585, kOptionY = 615, kExtrasY = 645;
// The text window's lines.
constexpr int kTextLeft = 280, kTextTop = 585, kTextRight = 1000, kTextBottom = 625;

// The title once its intro has run: the light menu at the lower right and the logo at the upper left.
bool titleShown(const Capture& c);
// The text window's glyphs.
int glyphs(const Capture& c);
// How alike the glyphs in the text window's lines are: the shared part of
// their dark outlines (the window's turning emblem behind them is light).
double sameText(const Capture& a, const Capture& b);
// How many pixels of the rectangle differ between two captures.
int changed(const Capture& a, const Capture& b, int x0, int y0, int x1, int y1);
// One "key=value" of a section of an ini text; "" when missing.
std::string iniValue(const std::string& text, const std::string& section, const std::string& key);

class SystemGameTest : public ::testing::Test {
protected:
    SystemGameTest(const std::string& prefix, const std::string& config) : folder(prefix, config) {}
    void SetUp() override;

    void startGame(const std::vector<std::string>& arguments = {});
    void startAtTitle();
    void click(int x, int y, int settleMs = 600) { window.click(x, y, 1, settleMs); }
    // The next capture that differs from `before` in the rectangle by more than `least` pixels.
    Capture changedFrom(const Capture& before, int x0, int y0, int x1, int y1, int least = 200);
    // The text window once two captures in a row show the same glyphs: a
    // click may still be on its way to the game when the first is taken.
    Capture settled();
    // Clicks on the story until the text window shows a new line.
    Capture nextLine(const Capture& before);
    // Closes the window as a window manager would; the game must end normally.
    void quit();
    void expectCleanLog();

    GameFolder folder;
    std::unique_ptr<Process> game;
    GameWindow window;
    std::unique_ptr<ScreenCaptures> captures;
};

}  // namespace e2e
