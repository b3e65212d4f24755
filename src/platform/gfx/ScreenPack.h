#pragma once
// Full-screen pictures stored packed in one power-of-two texture, the way the
// game's packed-picture drawing reads them back:
// - 1280 x 720 in 1024 x 1024: picture rows 0 to 718 of columns 0 to 1023 lie
//   unchanged; picture column 1024 + c of row r lies at texel (719 - r, 719 + c).
//   The picture's last row is not stored (the drawing fills it with its colour).
// - 800 x 600 in 1024 x 512: rows 0 to 511 of columns 0 to 799 lie unchanged;
//   picture (c, 512 + r) lies at texel (887 - r, c) for c < 400 and at texel
//   (975 - r, c - 400) for c >= 400.
// Everything else is transparent black. Pixels are 0xAARRGGBB, row 0 at the top.
#include <cstdint>
#include <vector>

namespace gfx {

constexpr uint32_t SCREEN_PACK_1280_SIDE = 1024;
constexpr uint32_t SCREEN_PACK_800_WIDTH = 1024, SCREEN_PACK_800_HEIGHT = 512;

// `stride` is the picture's row length in pixels.
std::vector<uint32_t> packScreen1280x720(const uint32_t* picture, uint32_t stride);
std::vector<uint32_t> packScreen800x600(const uint32_t* picture, uint32_t stride);

}  // namespace gfx
