#pragma once
// The bookkeeping of a square glyph atlas of fontSize x fontSize cells: which
// cell each glyph lies in, which cells are used, and which cell the next new
// glyph goes to. Glyphs placed since the last end of frame are "current";
// older ones are "cached" and are the ones evicted when the atlas is full,
// the longest unused first (within a frame, the first used first). The pixels live in the owner's texture;
// writeGlyphCell draws one glyph into locked 32-bit pixels.
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/font/FontFace.h"

struct GlyphEntry {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // the cell's texture rectangle
    int bearingX = 0;                      // pixels from the pen to the bitmap
    int topOffset = 0;                     // pixels from the em top to the bitmap
    int cell = 0;
};

class GlyphAtlas {
public:
    // fontSize from 1 to textureSize.
    GlyphAtlas(int fontSize, int textureSize);

    int fontSize() const { return m_fontSize; }
    int textureSize() const { return m_textureSize; }
    int cellsPerRow() const { return m_cellsPerRow; }
    int cellCount() const { return m_cellsPerRow * m_cellsPerRow; }
    int nextCell() const { return m_nextCell; }
    int cellX(int cell) const { return (cell % m_cellsPerRow) * m_fontSize; }
    int cellY(int cell) const { return (cell / m_cellsPerRow) * m_fontSize; }
    bool isUsed(int cell) const { return m_used[static_cast<std::size_t>(cell)] != 0; }

    // The glyph's entry, now current; null when the atlas does not hold it.
    const GlyphEntry* find(char32_t code);

    // Enters a new glyph in the next cell (its texture rectangle and cell are
    // filled in here), makes it current and chooses the next cell. Returns
    // false when the atlas was full with nothing to evict: the next glyph then
    // overwrites cell 0.
    bool add(char32_t code, GlyphEntry entry, const GlyphEntry** placed);

    // The end of a frame's glyph use: every current glyph becomes cached.
    void endFrame();
    // Forgets every glyph; all cells free, the next cell is 0.
    void clear();

    std::size_t currentCount() const { return m_current.size(); }
    std::size_t cachedCount() const { return m_cachedOrder.size(); }
    bool isCurrent(char32_t code) const { return m_current.count(code) != 0; }
    bool isCached(char32_t code) const { return m_cachedIndex.count(code) != 0; }

private:
    using CachedList = std::list<std::pair<char32_t, GlyphEntry>>;

    void chooseNextCell(int filled, bool* full);

    int m_fontSize;
    int m_textureSize;
    int m_cellsPerRow;
    std::vector<uint8_t> m_used;
    int m_nextCell = 0;
    std::unordered_map<char32_t, GlyphEntry> m_current;
    std::vector<char32_t> m_currentOrder;  // in the order they became current
    CachedList m_cachedOrder;              // oldest first
    std::unordered_map<char32_t, CachedList::iterator> m_cachedIndex;
    std::vector<char32_t> m_cellOwner;  // the current glyph in each cell, 0 when none
};

// Draws one glyph into its cell of locked A8R8G8B8 pixels (`pitch` bytes a
// row): the cell is cleared, then without an outline the plain bitmap goes
// to the cell's corner in white with its coverage as alpha; with one, the
// stroked bitmap goes there in the outline colour with its coverage as
// alpha and the plain bitmap, centred on it, in opaque grey levels. Nothing
// is written outside the cell.
void writeGlyphCell(uint8_t* bits, int pitch, int cellX, int cellY, int cellSize, const platform::GlyphImage& plain,
                    const platform::GlyphImage* stroked, uint32_t outlineColor);

// The entry's offsets from the plain glyph: bearingX from the horizontal
// bearing, topOffset from the size's ascender less the glyph's top bearing
// (26.6 values).
void setGlyphOffsets(GlyphEntry& entry, long bearingX, long bearingY, long ascender);
