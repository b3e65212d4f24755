/*
 * Tests whether two boxes meet and measures point distance, both in types wider than int so that
 * large coordinates cannot overflow.
 */
#include "core/Area.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

bool Area::intersects(const Area& other) const {
    // 64-bit so that far-away boxes cannot overflow.
    const std::int64_t h1 = h / 2, h2 = other.h / 2, w1 = w / 2, w2 = other.w / 2;
    const std::int64_t dy = (std::int64_t{y} + h1) - (std::int64_t{other.y} + h2);
    const std::int64_t dx = (std::int64_t{x} + w1) - (std::int64_t{other.x} + w2);
    // Boxes with x 0, w 10 and x 10, w 6 have centres 5 and 13: 8 <= 5 + 3 holds.
    return std::llabs(dy) <= h1 + h2 && std::llabs(dx) <= w1 + w2;
}

float pointDistance(int x1, int y1, int x2, int y2) {
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}
