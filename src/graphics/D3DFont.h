#pragma once
// The surface text path: Shift-JIS strings drawn glyph by glyph into the
// pixels of a locked surface, with an optional outline and drop shadow. It
// serves short texts (button labels, number dialogs, hints, the device's
// plain text calls), drawn either into a surface of the caller or into the
// device's shared 1280 x 720 text texture, which is then drawn over the frame.
// Glyph bitmaps (65 grey levels, or one bit given as 0 and 64) come from
// FreeType and are kept in a least-recently-used cache of "text"/"cache"
// glyphs. Fonts are made by the device, one per size and antialias flag.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/CacheMap.h"
#include "graphics/GlyphBlitter.h"
#include "platform/font/FontFace.h"
#include "platform/gfx/Device.h"

class DirectGraphic;
struct TextureEntry;

// What a glyph bitmap measures, as a Windows glyph reports it.
struct GlyphMetrics {
    int blackBoxX = 0, blackBoxY = 0;  // bitmap width and height
    int originX = 0, originY = 0;      // pen to the bitmap's left, baseline to its top
    int cellIncX = 0, cellIncY = 0;    // advance
};

// One cached glyph: its bitmap (one byte a pixel, levels 0 to 64).
struct D3DFontData {
    std::vector<uint8_t> bitmap;
    std::size_t byteSize = 0;
    GlyphMetrics metrics;
    bool antialias = false;
};

class D3DFont : public CacheListener<D3DFontData*> {
public:
    using FontData = D3DFontData;

    // The ascent of the window's own font, the least ascent a font is given.
    static constexpr int kWindowFontAscent = 13;
    // The shadow colour of the device's plain text call.
    static constexpr uint32_t kPlainTextShadow = 0xB0101010;

    explicit D3DFont(bool antialias);
    ~D3DFont() override;

    D3DFont(const D3DFont&) = delete;
    D3DFont& operator=(const D3DFont&) = delete;

    // Makes the font of that pixel height with the face "text"/"font" of
    // "config.ini" (default "ＭＳ ゴシック"). Fatal when no font is found.
    void setSize(DirectGraphic* device, int size);

    // Locks the whole surface, clears it and draws into it until endGlyph.
    // Fatal when it cannot be locked ("D3DFont::beginGlyph lock error2").
    void beginGlyph(gfx::Surface* surface);
    // Draws a Shift-JIS text with its top-left at (x, y). Colours are ARGB;
    // an outline colour of 0 draws neither outline nor shadow, a shadow
    // colour of 0 no shadow. "{aarrggbb}" sets the colour ("{}": white).
    // Does nothing outside beginGlyph ... endGlyph.
    void drawString(int x, int y, const char* text, uint32_t color, uint32_t outlineColor, uint32_t shadowColor);
    // Unlocks the surface; in overlay mode also draws the overlay over the frame.
    void endGlyph();

    // Queues a text for drawTexts, which draws the queue into the device's
    // shared text texture (DirectGraphic::getTextTexture), draws that over the
    // frame, and empties the queue; without a device it only empties the queue.
    void addText(int x, int y, const char* text, uint32_t color, uint32_t outlineColor, uint32_t shadowColor);
    void drawTexts();
    std::size_t pendingTexts() const { return m_queue.size(); }
    // The device's plain text call: one text in white with the outline colour
    // and the shadow kPlainTextShadow, drawn as drawTexts draws.
    void drawText(int x, int y, const char* text, uint32_t outlineColor);

    void onCacheRemove(FontData* value) override { delete value; }

    int getSize() const { return m_size; }
    int getAscent() const { return m_ascent; }
    bool isAntialias() const { return m_antialias; }
    const CacheMap<unsigned, FontData*>& cache() const { return *m_cache; }
    // The glyph of a Shift-JIS code (one byte, or lead byte << 8 | trail
    // byte), from the cache or rendered and cached; never null.
    const FontData* glyph(unsigned code);

private:
    struct QueuedText {
        int x, y;
        std::string text;
        uint32_t color, outline, shadow;
    };

    void drawChar(unsigned code, int x, int y, uint32_t color, uint32_t outlineColor, uint32_t shadowColor);
    void drawOverlay();

    bool m_antialias;
    int m_size = 0;
    int m_ascent = 0;
    DirectGraphic* m_device = nullptr;
    platform::FontFace m_face;
    std::unique_ptr<CacheMap<unsigned, FontData*>> m_cache;

    gfx::Surface* m_surface = nullptr;  // while drawing
    BlitSurface m_target;
    GlyphBlitter m_blitter;
    bool m_overlay = false;  // drawing into the shared text texture
    std::vector<QueuedText> m_queue;
};
