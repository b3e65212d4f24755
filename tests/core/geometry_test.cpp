#include <gtest/gtest.h>

#include "core/Area.h"
#include "core/CubicSpline.h"

TEST(Area, IntersectsByCentresAndTruncatedHalves) {
    struct Case {
        Area a, b;
        bool hit;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, true},  // touching edges count
        {{0, 0, 10, 10}, {11, 0, 10, 10}, false},
        {{0, 0, 10, 10}, {0, 21, 10, 10}, false},
        {{0, 0, 10, 10}, {3, 3, 2, 2}, true},  // inside
        // Halves truncate: the 3-wide box counts as centre 1, half 1, so a box
        // touching its right edge at x = 3 misses by one.
        {{0, 0, 3, 3}, {2, 0, 2, 2}, true},
        {{0, 0, 3, 3}, {3, 0, 2, 2}, false},
        {{0, 0, 1, 1}, {0, 0, 1, 1}, true},  // zero halves at the same centre
        {{0, 0, 1, 1}, {1, 0, 1, 1}, false},
        {{999999, 0, 160, 128}, {0, 0, 160, 128}, false},
        {{-2000000000, 0, 10, 10}, {2000000000, 0, 10, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersects(c.b), c.hit) << c.a.x << "," << c.a.w << " / " << c.b.x << "," << c.b.w;
        EXPECT_EQ(c.b.intersects(c.a), c.hit);
    }
}

TEST(PointDistance, Euclidean) {
    EXPECT_FLOAT_EQ(pointDistance(0, 0, 3, 4), 5.0f);
    EXPECT_FLOAT_EQ(pointDistance(-1, -1, -1, -1), 0.0f);
    EXPECT_EQ(static_cast<int>(pointDistance(0, 0, 1, 1)), 1);
}

TEST(CubicSpline, ThreeKnotsGiveTheParabolaThroughThem) {
    CubicSpline s(0, 0, 1, 1, 2, 4);
    EXPECT_FLOAT_EQ(s.evaluate(1.5f), 2.25f);
    EXPECT_FLOAT_EQ(s.evaluate(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(s.evaluate(2.0f), 4.0f);
    EXPECT_EQ(s.evaluate(3.0f), 0.0f);  // outside the knots
    EXPECT_EQ(s.evaluate(-0.1f), 0.0f);

    // Uneven spacing: the parabola through (0, 1), (1, 0), (3, 4) is x^2 - 2x + 1.
    CubicSpline u(0, 1, 1, 0, 3, 4);
    EXPECT_TRUE(u.solve());
    EXPECT_NEAR(u.evaluate(2.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(u.evaluate(0.5f), 0.25f, 1e-5f);
}

TEST(CubicSpline, KnotsNotAscendingGiveNoCurve) {
    CubicSpline s(0, 0, 0, 1, 2, 4);
    EXPECT_FALSE(s.solve());
    EXPECT_EQ(s.evaluate(1.0f), 0.0f);
}
