/*
 * Recognises the title and the text window by counting pixels in captures, and builds the shared
 * test steps on that. startGame fills `game`, `window` and `captures` in that order, each needed
 * for the next, so it has to succeed before the other steps are used. Those steps act on the
 * window and then take captures until the picture has changed or come to rest.
 */
#include "e2e/support/system_game.h"

#include <cstdint>
#include <cstdlib>

#include "e2e/support/shell.h"

namespace e2e {

// Both corners must be bright, so a picture that is light in just one of them does not pass as the
// title.
bool titleShown(const Capture& c) { return c.bright(1160, 540, 1280, 720) > 1500 && c.bright(0, 0, 300, 100) > 2500; }

int glyphs(const Capture& c) { return c.dark(kTextLeft, kTextTop, kTextRight, kTextBottom); }

// Divides the pixels dark in both captures by those dark in at least one: 900 shared out of 1000
// gives 0.9. With no dark pixel in either, the two count as alike (1.0).
double sameText(const Capture& a, const Capture& b) {
    auto dark = [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    };
    int both = 0, either = 0;
    for (int y = kTextTop; y < kTextBottom; ++y) {
        for (int x = kTextLeft; x < kTextRight; ++x) {
            const bool da = dark(a.at(x, y)), db = dark(b.at(x, y));
            both += da && db;
            either += da || db;
        }
    }
    return either == 0 ? 1.0 : double(both) / either;
}

int changed(const Capture& a, const Capture& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

std::string iniValue(const std::string& text, const std::string& section, const std::string& key) {
    const std::string header = "[" + section + "]";
    std::size_t at = 0;
    // Goes on to a later section of the same name when this one lacks the key.
    while ((at = text.find(header, at)) != std::string::npos) {
        at += header.size();
        const std::size_t end = text.find("\n[", at);
        const std::string body = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The body starts right behind the header, with the line break before its first key, so
        // that key is found too. The leading break also keeps "size" from matching inside
        // "fontsize=".
        const std::size_t line = body.find("\n" + key + "=");
        if (line != std::string::npos) {
            // The 2 stands for the line break and the "=": for a key of six letters the value
            // starts 8 characters after `line`.
            const std::size_t from = line + key.size() + 2;
            return body.substr(from, body.find_first_of("\r\n", from) - from);
        }
    }
    return "";
}

void SystemGameTest::SetUp() {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh runs xvfb-run)";
}

void SystemGameTest::startGame(const std::vector<std::string>& arguments) {
    game = folder.start(arguments);
    ASSERT_GT(game->pid(), 0);
    window = GameWindow::find(*game);
    ASSERT_TRUE(window) << "no window; exit code " << game->wait(0) << "\n"
                        << folder.output() << "\n"
                        << folder.mainLog();
    window.focus(640, 300);
    // The captures keep a reference to the `window` member, which is declared before them and so
    // is destroyed after them.
    captures = std::make_unique<ScreenCaptures>(folder.path(), window);
}

void SystemGameTest::startAtTitle() {
    startGame();
    // until() also returns its last capture when the time ran out, so that capture is tested once
    // more here.
    ASSERT_TRUE(titleShown(captures->until(titleShown, 30000))) << "no title menu";
}

Capture SystemGameTest::changedFrom(const Capture& before, int x0, int y0, int x1, int y1, int least) {
    return captures->until([&](const Capture& c) { return changed(c, before, x0, y0, x1, y1) > least; });
}

Capture SystemGameTest::settled() {
    Capture last = captures->take();
    for (int i = 0; i < 20; ++i) {
        window.settle(400);
        Capture now = captures->take();
        // Asks for slightly less than equality, so a few differing outline pixels do not keep the
        // text from counting as settled. After 20 rounds without a match the last capture is
        // returned as it is.
        if (sameText(now, last) > 0.99) return now;
        last = now;
    }
    return last;
}

Capture SystemGameTest::nextLine(const Capture& before) {
    click(640, 300);
    // More than 40 dark pixels rules out an emptied window, and a likeness below 0.97 rules out
    // the old line. A line still being drawn can pass both, so the result returned comes from
    // settled().
    captures->until([&](const Capture& c) { return glyphs(c) > 40 && sameText(c, before) < 0.97; });
    return settled();
}

void SystemGameTest::quit() {
    window.requestClose();
    // A game still running after 30 seconds gives -1 and so fails this check as well.
    ASSERT_EQ(game->wait(30000), 0) << folder.output();
}

void SystemGameTest::expectCleanLog() {
    const std::string log = folder.mainLog();
    // Matches parts of words in exactly these spellings, so "errors" counts as well.
    for (const char* bad : {"error", "ERROR", "fatal"}) EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

}  // namespace e2e
