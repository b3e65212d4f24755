/*
 * Builds the frame by clearing the batch, adding one quad per tile row by row and refilling the
 * vertex buffer, so a changed position or size shows only after update.
 */
#include "graphics/TiledFrame.h"

#include <algorithm>

void TiledFrame::addTile(int tile, int tx, int ty) {
    // Tile 6, for example, starts at u 0.5, v 0.25.
    const float u = float(tile % 4) * 0.25f, v = float(tile / 4) * 0.25f;
    const float x0 = float(tx), y0 = float(ty), x1 = float(tx + kTile), y1 = float(ty + kTile);
    const uint32_t c = 0xFFFFFFFF;
    const gfx::ScreenVertex tl{x0, y0, 0, 1, c, u, v}, tr{x1, y0, 0, 1, c, u + 0.25f, v};
    const gfx::ScreenVertex bl{x0, y1, 0, 1, c, u, v + 0.25f}, br{x1, y1, 0, 1, c, u + 0.25f, v + 0.25f};
    const gfx::ScreenVertex six[6] = {tl, tr, bl, tr, br, bl};
    batch.add(six);
}

void TiledFrame::update() {
    batch.clear();
    const int nx = std::max(0, width), ny = std::max(0, height);
    for (int r = 0; r <= ny + 1; ++r) {
        // Picks the sheet row for the top, inner or bottom line; the middle and right tiles follow
        // it, so the bottom line uses tiles 8, 9 and 10.
        const int row = r == 0 ? 0 : r <= ny ? 4 : 8;
        const int ty = y + kTile * r;
        addTile(row, x, ty);
        for (int i = 1; i <= nx; ++i) addTile(row + 1, x + kTile * i, ty);
        addTile(row + 2, x + kTile * (nx + 1), ty);
    }
    if (batch.dirty) {
        batch.rebuild();
        batch.dirty = false;
    }
}
