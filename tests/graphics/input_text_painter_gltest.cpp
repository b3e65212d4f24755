// A text entry drawn on llvmpipe through its painter and read back: the
// composition with its marks, then the committed text with the caret, each
// inking only the places the view gives them.
#include <gtest/gtest.h>

#include <functional>

#include "text_entry_fixture.h"

using testsupport::GraphicsEnv;
using testsupport::pushTextEditing;
using testsupport::pushTextInput;

namespace {

constexpr int kW = 1280, kH = 720;

struct Box {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The place of a text of `bytes` bytes with its top-left at (x, y) in size
// s, with room for bearings and the outline.
Box textBox(int x, int y, int bytes, int s) { return Box{x - 2, y - 2, x + bytes * s / 2 + 4, y + s + 4}; }

uint32_t rgb(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * kW + x] & 0xFFFFFF; }
int red(uint32_t c) { return (c >> 16) & 255; }
int green(uint32_t c) { return (c >> 8) & 255; }
int blue(uint32_t c) { return c & 255; }

int count(const std::vector<uint32_t>& frame, const Box& b, const std::function<bool(uint32_t)>& test) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) n += test(rgb(frame, x, y));
    return n;
}

// Lit pixels outside every box.
int strays(const std::vector<uint32_t>& frame, const std::vector<Box>& boxes) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (rgb(frame, x, y) == 0) continue;
            bool inside = false;
            for (const Box& b : boxes) inside = inside || b.contains(x, y);
            n += !inside;
        }
    return n;
}

bool lit(uint32_t c) { return c != 0; }
bool converting(uint32_t c) { return red(c) > 200 && green(c) > 48 && green(c) < 80 && blue(c) > 48 && blue(c) < 80; }
bool greenish(uint32_t c) { return green(c) > 150 && red(c) < 100 && blue(c) < 100; }

class PainterGl : public TextEntryFixture {
protected:
    void SetUp() override { open(GraphicsEnv::Kind::OpenGL); }

    std::vector<uint32_t> drawFrame() {
        env->graphics().startDrawTexture();
        view->draw();
        auto frame = env->readFrame();
        env->graphics().endDrawTexture();
        return frame;
    }
};

}  // namespace

TEST_F(PainterGl, TheCompositionAndThenTheCaretInkOnlyTheirPlaces) {
    // かんじ in two clauses (か, んじ), んじ being converted
    pushTextEditing("\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98", 1, 2);
    step();
    auto frame = drawFrame();
    const Box composition = textBox(X, Y + S, 6, S), state = textBox(X + 150, Y + 2 * S, 5, S);
    const Box underline{X, Y + 2 * S, X + 6 * S / 2, Y + 2 * S + 1};
    EXPECT_EQ(strays(frame, {composition, state, underline}), 0);
    // The converted part lies on its red box; the first character on black.
    EXPECT_GT(count(frame, Box{X + S, Y + S, X + 3 * S, Y + 2 * S}, converting), 150);
    EXPECT_EQ(count(frame, Box{X - 2, Y + S - 2, X + S, Y + 2 * S}, converting), 0);
    EXPECT_GT(count(frame, Box{X - 2, Y + S - 2, X + S, Y + 2 * S}, lit), 20);
    // Two underlines with a gap between the clauses.
    EXPECT_EQ(rgb(frame, X + 5, Y + 2 * S), 0x404040u);
    EXPECT_EQ(rgb(frame, X + 30, Y + 2 * S), 0x404040u);
    EXPECT_EQ(rgb(frame, X + S - 1, Y + 2 * S), 0u);
    EXPECT_EQ(rgb(frame, X + S, Y + 2 * S), 0u);
    EXPECT_GT(count(frame, state, lit), 30);

    // Committed: 漢字 with the caret after it.
    pushTextEditing("", 0, 0);
    pushTextInput("\xE6\xBC\xA2\xE5\xAD\x97");
    step();
    ASSERT_TRUE(view->isCaretVisible());
    frame = drawFrame();
    const Box text = textBox(X, Y, 4, S), caret{X + 2 * S, Y, X + 2 * S + 2, Y + S},
              stateOff = textBox(X + 150, Y + 2 * S, 6, S);
    EXPECT_EQ(strays(frame, {text, caret, stateOff}), 0);
    EXPECT_EQ(count(frame, caret, [](uint32_t c) { return c == 0xAAAAAAu; }), 2 * S);
    // The text shades from white at its top to green at its foot.
    EXPECT_GT(count(frame, Box{X, Y + S * 3 / 4, X + 2 * S, Y + S + 2}, greenish), 10);
}
