/*
 * Folds a full-screen picture into one power-of-two texture: the part that fits is copied
 * straight, and the leftover strip is turned a quarter and laid in free space.
 */
#include "platform/gfx/ScreenPack.h"

#include <cstddef>

using std::size_t;

namespace gfx {

std::vector<uint32_t> packScreen1280x720(const uint32_t* p, uint32_t stride) {
    const uint32_t side = SCREEN_PACK_1280_SIDE;
    std::vector<uint32_t> t(size_t(side) * side, 0);
    for (uint32_t y = 0; y < 719; ++y)
        for (uint32_t x = 0; x < 1024; ++x) t[size_t(y) * side + x] = p[size_t(y) * stride + x];
    // The strip starts at texel row 719, right below the copied rows, and fills columns 1 to 719
    // down to row 974.
    for (uint32_t r = 0; r < 719; ++r)
        for (uint32_t c = 0; c < 256; ++c) t[size_t(719 + c) * side + (719 - r)] = p[size_t(r) * stride + 1024 + c];
    return t;
}

std::vector<uint32_t> packScreen800x600(const uint32_t* p, uint32_t stride) {
    const uint32_t w = SCREEN_PACK_800_WIDTH, h = SCREEN_PACK_800_HEIGHT;
    std::vector<uint32_t> t(size_t(w) * h, 0);
    for (uint32_t y = 0; y < 512; ++y)
        for (uint32_t x = 0; x < 800; ++x) t[size_t(y) * w + x] = p[size_t(y) * stride + x];
    for (uint32_t r = 0; r < 88; ++r)
        for (uint32_t c = 0; c < 400; ++c) {
            // The two halves stand side by side, in columns 800 to 887 and 888 to 975.
            t[size_t(c) * w + (887 - r)] = p[size_t(512 + r) * stride + c];
            t[size_t(c) * w + (975 - r)] = p[size_t(512 + r) * stride + 400 + c];
        }
    return t;
}

}  // namespace gfx
