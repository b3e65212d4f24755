#pragma once
// One FreeType library handle with one face opened from a font file, and the
// glyph bitmaps the game draws text from: 8-bit coverage (plain or with a
// stroked outline) for the glyph textures, and the 65-level and one-bit
// bitmaps of the surface text path.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One rendered glyph. `pixels` holds rows x width bytes, one byte a pixel, top
// row first, each byte a coverage from 0 to levels - 1.
struct GlyphImage {
    int width = 0;
    int rows = 0;
    int levels = 256;
    std::vector<uint8_t> pixels;
    int left = 0;       // pen to the bitmap's left column, pixels
    int top = 0;        // baseline to the bitmap's top row, pixels (up is positive)
    long bearingX = 0;  // outline metrics of the glyph slot, 26.6 fixed point
    long bearingY = 0;
    long advanceX = 0;  // 26.6

    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

enum class FontStatus { Ok, InitFailed, OpenFailed, CharmapFailed, SizeFailed };

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Starts FreeType, opens face `index` of the file (UTF-8 path) and selects
    // its Unicode character map. A face already open is closed first.
    FontStatus open(const std::string& path, int index);
    bool isOpen() const { return m_face != nullptr; }
    // The FreeType error code of the last call that failed.
    int lastError() const { return m_error; }

    // FT_Set_Char_Size with a character height in 26.6 points at 96 dpi.
    bool setCharSize(long height26_6);
    // A size as a Windows font of that cell height: ascender plus descender
    // make `pixels`.
    bool setCellHeight(int pixels);
    // The scaled ascender of the current size, 26.6 pixels.
    long ascender() const;
    // The face's family name as FreeType reports it.
    std::string familyName() const;
    bool hasGlyph(char32_t code) const;

    // 8-bit coverage without hinting (the glyph-texture path).
    bool renderPlain(char32_t code, GlyphImage& out);
    // The same glyph stroked with a line of `radius` pixels, butt caps and
    // miter joins, then filled to coverage.
    bool renderStroked(char32_t code, int radius, GlyphImage& out);
    // Hinted glyphs for the surface text path: 65 levels (0..64) from an
    // anti-aliased render, or a one-bit render given as 0 and 64.
    bool renderGray65(char32_t code, GlyphImage& out);
    bool renderMono(char32_t code, GlyphImage& out);

private:
    void close();
    bool load(char32_t code, int32_t flags);

    void* m_library = nullptr;  // FT_Library
    void* m_face = nullptr;     // FT_Face
    void* m_stroker = nullptr;  // FT_Stroker, made on first use
    int m_error = 0;
};

}  // namespace platform
