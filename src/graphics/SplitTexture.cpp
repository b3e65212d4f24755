/*
 * Loads a picture's tiles through DirectGraphic and draws them as a grid of textured quads. The
 * constructor fixes the grid size and loads; reload repeats that load after a device reset. The
 * tile pointers serve drawing, while the ids kept beside them serve release, both on a reload and
 * in the destructor.
 */
#include "graphics/SplitTexture.h"

#include <algorithm>
#include <cstdio>

#include "core/Globals.h"
#include "graphics/DirectGraphic.h"

SplitTexture::SplitTexture(DirectGraphic& graphic, const std::string& baseName, int width, int height)
    : m_graphic(graphic), m_name(baseName) {
    // Rounds up so that a partly filled last column still gets a tile: width 1280 gives (1280 +
    // 511) / 512 = 3. A zero or negative width gives 511 / 512 = 0, hence no tiles.
    m_columns = (std::max(0, width) + kTile - 1) / kTile;
    m_rows = (std::max(0, height) + kTile - 1) / kTile;
    load();
}

SplitTexture::~SplitTexture() {
    for (int id : m_ids) m_graphic.releaseTexture(id);
}

std::string SplitTexture::tileName(const std::string& baseName, int number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d.dds", number);
    return baseName + suffix;
}

void SplitTexture::load() {
    // Ids are never reused: after a reset the old ones are simply gone (the
    // entries too, so only the ids are kept to release them).
    for (int id : m_ids) m_graphic.releaseTexture(id);
    m_ids.clear();
    m_tiles.assign(std::size_t(m_columns * m_rows), nullptr);
    for (int i = 0; i < m_columns * m_rows; ++i) {
        // Tile files count from 1 while the vector counts from 0, so index 0 loads "_01.dds".
        TextureEntry* t = m_graphic.loadTexture(tileName(m_name, i + 1).c_str(), 0, gfx::FMT_DXT1, nullptr, 0);
        m_tiles[std::size_t(i)] = t;
        m_ids.push_back(t->id);
    }
}

void SplitTexture::reload() { load(); }

void SplitTexture::draw(int x, int y) {
    DirectGraphic* g = &m_graphic;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const TextureEntry* t = m_tiles[std::size_t(c + m_columns * r)];
            if (!t) continue;
            float w, h, du, dv;
            if (t->textureWidth != 0 && t->textureHeight != 0) {
                w = float(t->textureWidth);
                h = float(t->textureHeight);
                du = dv = 1.0f;
            } else {
                w = float(t->imageWidth);
                h = float(t->imageHeight);
                // This branch is reached when at least one texture dimension is 0, so each
                // division is guarded on its own.
                du = t->textureWidth ? float(t->imageWidth) / float(t->textureWidth) : 0.0f;
                dv = t->textureHeight ? float(t->imageHeight) / float(t->textureHeight) : 0.0f;
            }
            const float left = float(x + kTile * c), top = float(y + kTile * r);
            const float right = left + w - 0.5f, bottom = top + h - 0.5f;
            // Skips only tiles wholly past the left or top edge; those beyond the right or bottom
            // are still submitted.
            if (right < 0 || bottom < 0) continue;
            g->setTexture(t->texture);
            const uint32_t col = 0xFFFFFFFF;
            const gfx::ScreenVertex v[4] = {{left, top, 0, 1, col, 0, 0},
                                            {right, top, 0, 1, col, du, 0},
                                            {left, bottom, 0, 1, col, 0, dv},
                                            {right, bottom, 0, 1, col, du, dv}};
            g->getDevice()->setFVF(gfx::FVF_SCREENVERTEX);
            g->getDevice()->drawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, v, sizeof(gfx::ScreenVertex));
        }
    }
}
