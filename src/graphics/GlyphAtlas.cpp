/*
 * Keeps a grid of glyph cells and decides which cell the next new glyph overwrites; the pixels
 * themselves are written separately by writeGlyphCell. add expects a code that find has just
 * missed, and both leave the glyph in m_current, out of reach of eviction. endFrame moves the
 * current glyphs to the cached list, whose front gives up its cell when no free one is found. The
 * cell of a glyph is settled by the add before it, so nextCell is known before anything is drawn.
 */
#include "graphics/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

// The division rounds down: 1024 / 30 gives 34 cells a row, and a strip of 4 pixels at the right
// and bottom edges stays unused.
GlyphAtlas::GlyphAtlas(int fontSize, int textureSize)
    : m_fontSize(fontSize), m_textureSize(textureSize), m_cellsPerRow(fontSize > 0 ? textureSize / fontSize : 0) {
    m_used.assign(static_cast<std::size_t>(cellCount()), 0);
    m_cellOwner.assign(static_cast<std::size_t>(cellCount()), 0);
}

const GlyphEntry* GlyphAtlas::find(char32_t code) {
    if (auto it = m_current.find(code); it != m_current.end()) return &it->second;
    auto cached = m_cachedIndex.find(code);
    if (cached == m_cachedIndex.end()) return nullptr;
    // The entry is copied out before its list node is erased. Once current, it cannot be picked by
    // the eviction in chooseNextCell.
    const GlyphEntry entry = cached->second->second;
    m_cachedOrder.erase(cached->second);
    m_cachedIndex.erase(cached);
    auto [it, inserted] = m_current.emplace(code, entry);
    m_currentOrder.push_back(code);
    m_cellOwner[static_cast<std::size_t>(entry.cell)] = code;
    return &it->second;
}

bool GlyphAtlas::add(char32_t code, GlyphEntry entry, const GlyphEntry** placed) {
    const int cell = m_nextCell;
    // A current glyph still listed for this cell (a full atlas starting over
    // at cell 0) no longer has its pixels there.
    if (const char32_t previous = m_cellOwner[static_cast<std::size_t>(cell)];
        m_used[static_cast<std::size_t>(cell)] != 0 && previous != code) {
        if (auto it = m_current.find(previous); it != m_current.end() && it->second.cell == cell) {
            // Map and order list must lose the code together, because endFrame looks up every
            // listed code with at(), which throws on a missing one.
            m_current.erase(it);
            m_currentOrder.erase(std::find(m_currentOrder.begin(), m_currentOrder.end(), previous));
        }
    }
    // With 32-pixel cells in a 1024 texture d is 0.03125, and cell 33 (column 1, row 1) starts at
    // u = v = 0.03125.
    const float d = static_cast<float>(m_fontSize) / static_cast<float>(m_textureSize);
    entry.u0 = static_cast<float>(cell % m_cellsPerRow) * d;
    entry.v0 = static_cast<float>(cell / m_cellsPerRow) * d;
    entry.u1 = entry.u0 + d;
    entry.v1 = entry.v0 + d;
    entry.cell = cell;
    auto [it, inserted] = m_current.insert_or_assign(code, entry);
    if (inserted) m_currentOrder.push_back(code);
    if (placed != nullptr) *placed = &it->second;
    m_used[static_cast<std::size_t>(cell)] = 1;
    m_cellOwner[static_cast<std::size_t>(cell)] = code;
    bool full = false;
    chooseNextCell(cell, &full);
    return !full;
}

// Free cells are sought only above the one just filled; failing that, the oldest cached glyph is
// forgotten at once, before its cell is drawn over. With nothing cached either, cell 0 comes next,
// and every further new glyph of that frame lands there too.
void GlyphAtlas::chooseNextCell(int filled, bool* full) {
    const std::size_t held = m_current.size() + m_cachedOrder.size();
    if (held < static_cast<std::size_t>(cellCount())) {
        for (int c = filled + 1; c < cellCount(); ++c) {
            if (m_used[static_cast<std::size_t>(c)] == 0) {
                m_nextCell = c;
                return;
            }
        }
    }
    if (!m_cachedOrder.empty()) {
        const auto& [code, entry] = m_cachedOrder.front();
        m_used[static_cast<std::size_t>(entry.cell)] = 0;
        m_cellOwner[static_cast<std::size_t>(entry.cell)] = 0;
        m_nextCell = entry.cell;
        m_cachedIndex.erase(code);
        m_cachedOrder.pop_front();
        return;
    }
    *full = true;
    m_nextCell = 0;
}

void GlyphAtlas::endFrame() {
    // The order list is walked because the map has no order; it makes the glyph used first in the
    // frame the first to be evicted.
    for (char32_t code : m_currentOrder) {
        m_cachedOrder.emplace_back(code, m_current.at(code));
        m_cachedIndex[code] = std::prev(m_cachedOrder.end());
    }
    m_current.clear();
    m_currentOrder.clear();
}

void GlyphAtlas::clear() {
    m_current.clear();
    m_currentOrder.clear();
    m_cachedOrder.clear();
    m_cachedIndex.clear();
    std::fill(m_used.begin(), m_used.end(), 0);
    std::fill(m_cellOwner.begin(), m_cellOwner.end(), 0);
    m_nextCell = 0;
}

void writeGlyphCell(uint8_t* bits, int pitch, int cellX, int cellY, int cellSize, const platform::GlyphImage& plain,
                    const platform::GlyphImage* stroked, uint32_t outlineColor) {
    auto row = [&](int y) {
        return reinterpret_cast<uint32_t*>(bits + static_cast<std::ptrdiff_t>(cellY + y) * pitch) + cellX;
    };
    for (int y = 0; y < cellSize; ++y) std::memset(row(y), 0, static_cast<std::size_t>(cellSize) * 4);

    // Writes a bitmap at (ox, oy) of the cell, clipped to the cell.
    auto put = [&](const platform::GlyphImage& img, int ox, int oy, auto pixel) {
        for (int y = 0; y < img.rows; ++y) {
            const int cy = oy + y;
            if (cy < 0 || cy >= cellSize) continue;
            uint32_t* dst = row(cy);
            for (int x = 0; x < img.width; ++x) {
                const int cx = ox + x;
                if (cx < 0 || cx >= cellSize) continue;
                pixel(dst[cx], img.at(x, y));
            }
        }
    };
    if (stroked != nullptr) {
        const uint32_t rgb = outlineColor & 0xFFFFFF;
        // Zero coverage is written as well, as the outline colour with alpha 0.
        put(*stroked, 0, 0, [rgb](uint32_t& d, uint8_t g) { d = (uint32_t(g) << 24) | rgb; });
        // An odd difference rounds down: widths 25 and 20 put the plain bitmap 2 pixels in. Its
        // zero pixels are skipped below so the outline stays visible around it.
        const int ox = static_cast<int>((stroked->width - plain.width) * 0.5);
        const int oy = static_cast<int>((stroked->rows - plain.rows) * 0.5);
        put(plain, ox, oy, [](uint32_t& d, uint8_t g) {
            if (g > 0) d = 0xFF000000U | uint32_t(g) * 0x010101U;
        });
    } else {
        put(plain, 0, 0, [](uint32_t& d, uint8_t g) {
            if (g > 0) d = (uint32_t(g) << 24) | 0xFFFFFFU;
        });
    }
}

void setGlyphOffsets(GlyphEntry& entry, long bearingX, long bearingY, long ascender) {
    entry.bearingX = static_cast<int>(bearingX >> 6);
    const long diff = ascender - bearingY;
    // The sum is cut towards zero, so only a fraction of 63/64 rounds up: a diff of 126 gives 1,
    // 127 gives 2, and -10 gives -1 + 54/63, which becomes 0.
    entry.topOffset = static_cast<int>(static_cast<double>(diff >> 6) + static_cast<double>(diff & 63) / 63.0);
}
