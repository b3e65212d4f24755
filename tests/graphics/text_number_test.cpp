// Numbers from the digit sheet: text, placement and sheet cells.
#include <gtest/gtest.h>

#include "graphics/NumberDraw.h"

namespace {

struct Cell {
    float left, u, v;
};

// The left edge and sheet cell of each quad.
std::vector<Cell> cells(const std::vector<gfx::ScreenVertex>& v) {
    std::vector<Cell> out;
    for (std::size_t i = 0; i + 6 <= v.size(); i += 6) out.push_back({v[i].x, v[i].u, v[i].v});
    return out;
}

TEST(NumberDraw, SeparatorsCentreTheNumberAndTakeHalfAWidth) {
    const auto v = layoutNumber(100, 50, 1234567, 24, true, 0);
    EXPECT_EQ(numberText(1234567, true), "1,234,567");
    ASSERT_EQ(v.size(), 9u * 6);
    // w = 20; from one million up the number starts w to the right.
    const auto c = cells(v);
    const float expectedLeft[] = {119.5f, 139.5f, 149.5f, 169.5f, 189.5f, 209.5f, 219.5f, 239.5f, 259.5f};
    for (std::size_t i = 0; i < c.size(); ++i) EXPECT_FLOAT_EQ(c[i].left, expectedLeft[i]) << i;
    EXPECT_FLOAT_EQ(c[0].u, 0.1f);
    EXPECT_FLOAT_EQ(c[0].v, 0.0f);
    EXPECT_FLOAT_EQ(c[1].u, 0.0f);  // ","
    EXPECT_FLOAT_EQ(c[1].v, 0.3f);
    // The quad: 20 wide, 24 high from y + 2.5, white, texture steps 0.1 x 0.3.
    EXPECT_FLOAT_EQ(v[0].y, 52.5f);
    EXPECT_FLOAT_EQ(v[5].x, 139.5f);
    EXPECT_FLOAT_EQ(v[5].y, 76.5f);
    EXPECT_FLOAT_EQ(v[5].u, 0.2f);
    EXPECT_FLOAT_EQ(v[5].v, 0.3f);
    EXPECT_EQ(v[3].color, 0xFFFFFFFFu);
}

TEST(NumberDraw, StartOffsets) {
    struct Case {
        int value;
        bool separators;
        int minimumDigits;
        float firstLeft;  // at x = 0, height 24 (w = 20)
    };
    const Case cases[] = {
        {999, true, 0, -0.5f},      {1000, true, 0, 9.5f}, {999999, true, 0, 9.5f},  {1000000000, true, 0, 29.5f},
        {1000000, false, 0, -0.5f}, {5, false, 3, 39.5f},  {12345, false, 3, -0.5f}, {-12, false, 0, -0.5f},
    };
    for (const Case& c : cases) {
        const auto q = cells(layoutNumber(0, 0, c.value, 24, c.separators, c.minimumDigits));
        ASSERT_FALSE(q.empty());
        EXPECT_FLOAT_EQ(q[0].left, c.firstLeft) << c.value;
    }
    const auto minus = cells(layoutNumber(0, 0, -12, 24, false, 0));
    EXPECT_FLOAT_EQ(minus[0].u, 0.1f);
    EXPECT_FLOAT_EQ(minus[0].v, 0.3f);
}

}  // namespace
