/*
 * Turns an integer into text and draws it as one batch of textured quads from a sheet held by the
 * global image layer.
 */
#include "graphics/FpsDraw.h"

#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/StringUtil.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "graphics/TextureEntry.h"

void drawFPS(DirectGraphic& graphic, int image, int value) {
    if (image == -1 || g_imageLayer == nullptr) return;
    const TextureEntry* sheet = g_imageLayer->getImageTexture(image);
    if (sheet == nullptr) return;
    std::string text;
    intToText(value, text, false);

    constexpr float kTop = 690.0f, kBottom = 706.0f, kSize = 16.0f;
    constexpr float kColumn = 0.125f, kRow = 0.25f;
    constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    std::vector<gfx::ScreenVertex> vertices;
    float x = 10.0f;
    for (char c : text) {
        int column = 0, row = 0;
        // Digits past 7 wrap into the second row: '9' gives column 1, row 1, so u0 = 0.125 and v0
        // = 0.25.
        if (c >= '0' && c <= '9') {
            column = (c - '0') % 8;
            row = (c - '0') / 8;
        } else if (c == ',') {
            column = 2;
            row = 1;
        } else if (c == '-') {
            column = 3;
            row = 1;
        } else {
            // A skipped character leaves x alone, so it makes no gap.
            continue;
        }
        const float u0 = column * kColumn, v0 = row * kRow, u1 = u0 + kColumn, v1 = v0 + kRow;
        const gfx::ScreenVertex tl{x, kTop, 0.0f, 1.0f, kWhite, u0, v0};
        const gfx::ScreenVertex tr{x + kSize, kTop, 0.0f, 1.0f, kWhite, u1, v0};
        const gfx::ScreenVertex bl{x, kBottom, 0.0f, 1.0f, kWhite, u0, v1};
        const gfx::ScreenVertex br{x + kSize, kBottom, 0.0f, 1.0f, kWhite, u1, v1};
        vertices.insert(vertices.end(), {tl, tr, bl, bl, tr, br});
        // A comma moves on by 8 pixels although its quad is 16 wide, so the next quad overlaps its
        // right half.
        x += c == ',' ? kSize / 2 : kSize;
    }
    if (vertices.empty()) return;
    graphic.setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    // Six vertices per character make two triangles: "-12" gives 18 vertices and a count of 6.
    graphic.drawTrianglesTex(vertices.data(), static_cast<int>(vertices.size() / 3), sheet);
}
