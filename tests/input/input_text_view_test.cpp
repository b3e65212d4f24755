/*
 * Feeds text, composition and key events to a text entry view and compares what it draws with
 * recorded calls. Each step runs one frame through the clock, the input and the IME before the
 * view updates, so pushed events take effect at the next step. The update result tells the entry's
 * state: 0 while open, 1 when finished, 2 when cancelled. Drawing is separate and can be repeated
 * without a step.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "input/IMEManager.h"
#include "input/InputTextView.h"
#include "input_fixture.h"

using namespace platform;
using namespace testsupport;

namespace {

// Records what the view draws, one line a call.
class RecordingPainter : public InputTextPainter {
public:
    std::vector<std::string> calls;
    int imageW = 0, imageH = 0;

    // Every image number gets the size the test has set in the two fields.
    void imageSize(int, int& w, int& h) override {
        w = imageW;
        h = imageH;
    }
    void drawImage(int imageNo, int x, int y, int w, int h) override { add("image", imageNo, x, y, w, h); }
    void fillBox(int x, int y, int w, int h, std::uint32_t argb) override { add("box", x, y, w, h, hex(argb)); }
    void drawText(const std::string& sjis, int x, int y, int size, std::uint32_t argb) override {
        add("text", sjis, x, y, size, hex(argb));
    }

private:
    static std::string hex(std::uint32_t v) {
        std::ostringstream o;
        o << std::hex << std::uppercase << v;
        return o.str();
    }
    // Each value follows a single blank, so an empty string leaves two blanks in a row, as in
    // "text  100 200 20 FF00FF00".
    template <class... T>
    void add(const char* what, const T&... v) {
        std::ostringstream o;
        o << what;
        ((o << ' ' << v), ...);
        calls.push_back(o.str());
    }
};

class InputTextViewTest : public InputFixture {
protected:
    IMEManager ime;
    RecordingPainter painter;
    // Declared after the IME and the painter it points to, so it is destroyed before them.
    std::unique_ptr<InputTextView> view;
    static constexpr int X = 100, Y = 200, S = 20;

    void SetUp() override {
        start();
        view = std::make_unique<InputTextView>(input.get(), &ime, &painter, X, Y, S);
        view->start();
    }
    int step() {
        stepFrame(clock, *input, &ime);
        return view->update();
    }
    std::vector<std::string> drawn() {
        // Without this the calls of an earlier draw would stay in the list and break the exact
        // comparisons.
        painter.calls.clear();
        view->draw();
        return painter.calls;
    }
};

}  // namespace

TEST_F(InputTextViewTest, ShowsTheTextAndTheCaret) {
    pushTextInput("AB");
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(view->getText(), "AB");
    // The two half-width letters take 10 each, half the size S, so the caret stands at 100 + 20 =
    // 120.
    EXPECT_EQ(drawn(), (std::vector<std::string>{
                           "text AB 100 200 20 FF00FF00",
                           "text IMEoff 250 240 20 0",
                           "box 120 200 2 20 AAFFFFFF",
                       }));
}

TEST_F(InputTextViewTest, ShowsTheCompositionWithItsClausesAndTheConvertedPart) {
    // かんじ with its last two characters being converted
    pushTextEditing("\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98", 1, 2);
    step();
    // Each kana is two bytes in Shift-JIS and 20 wide. The underlines are inset by 1 at both ends:
    // 18 for the first clause, 2 * 20 - 2 = 38 for the second. The converted part, from 120 to
    // 160, is filled by four boxes of 10.
    EXPECT_EQ(drawn(), (std::vector<std::string>{
                           "box 101 240 18 1 FF404040",
                           "box 121 240 38 1 FF404040",
                           "box 120 220 10 20 FFFF4040",
                           "box 130 220 10 20 FFFF4040",
                           "box 140 220 10 20 FFFF4040",
                           "box 150 220 10 20 FFFF4040",
                           "text  100 200 20 FF00FF00",
                           "text IMEon 250 240 20 0",
                           "text \x82\xA9\x82\xF1\x82\xB6 100 220 20 0",
                       }));
    pushTextEditing("\xE3\x81\x82", 1, 0);  // one clause, nothing being converted
    step();
    EXPECT_EQ(drawn(), (std::vector<std::string>{
                           "box 100 240 20 1 FF808080",
                           "text  100 200 20 FF00FF00",
                           "text IMEon 250 240 20 0",
                           "text \x82\xA0 100 220 20 0",
                       }));
}

TEST_F(InputTextViewTest, TheCaretBlinksAndShowsAtOnceWhenTheCompositionCursorMoves) {
    std::vector<bool> visible;
    for (int i = 0; i < 50; ++i) {
        step();
        // Entry i is taken after frame i + 1, so index 23 belongs to the 24th frame.
        visible.push_back(view->isCaretVisible());
    }
    // Every 800 ms: the clock reads 800 at the 24th frame and 1600 at the 49th.
    EXPECT_TRUE(visible[0]);
    EXPECT_TRUE(visible[22]);
    EXPECT_FALSE(visible[23]);
    EXPECT_FALSE(visible[47]);
    EXPECT_TRUE(visible[48]);
    // Stops on the frame where the caret has just vanished. The next regular change is then many
    // frames away, so its return one step later can come only from the composition cursor.
    for (int i = 0; i < 30 && view->isCaretVisible(); ++i) step();
    ASSERT_FALSE(view->isCaretVisible());
    pushTextEditing("a", 1, 0);
    step();
    EXPECT_TRUE(view->isCaretVisible());
}

TEST_F(InputTextViewTest, EnterFinishesAndEscapeCancelsTheEntry) {
    pushTextInput("Name");
    pushKey(DIK_Z, true);  // also A for the rest of the game
    pushKey(DIK_RETURN, true);
    EXPECT_EQ(step(), 0);
    // Return ends the entry on its release, not on the press, which still gives 0.
    pushKey(DIK_RETURN, false);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(view->getText(), "Name");
    EXPECT_FALSE(view->isActive());
    EXPECT_FALSE(ime.isActive());
    EXPECT_EQ(input->checkA(), 0);  // the input was cleared
    EXPECT_TRUE(drawn().empty());

    // A second start reuses the same view and drops the text of the finished entry.
    view->start();
    EXPECT_EQ(view->getText(), "");
    pushKey(DIK_ESCAPE, true);
    pushKey(DIK_ESCAPE, false);
    EXPECT_EQ(step(), 2);
}

TEST_F(InputTextViewTest, ANarrowBackgroundIsStretchedToTheWholeEntry) {
    view->setBackground(7);
    painter.imageW = 300;
    painter.imageH = 40;
    step();
    // The factor 600 / 300 = 2 applies to the height too, so 40 becomes 80. At 700 the image is
    // wider than the entry and keeps its own size.
    EXPECT_EQ(drawn().front(), "image 7 100 200 600 80");
    painter.imageW = 700;
    EXPECT_EQ(drawn().front(), "image 7 100 200 700 40");
}
