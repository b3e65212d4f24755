/*
 * Turns single characters of one open font face into GlyphImage bitmaps through FreeType. A face
 * must be opened with open() and given a size with setCharSize() or setCellHeight() before
 * rendering. Each render method clears its output and fetches the glyph through load(); the plain
 * and stroked ones then work on an FT_Glyph taken from the slot, while the 65-level and one-bit
 * ones render inside the slot. Both ways end in copyBitmap. The library, face and stroker are
 * shared state released by close(), and FreeType's result codes land in m_error.
 */
#include "platform/font/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

namespace platform {
namespace {

FT_Library lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face face(void* p) { return static_cast<FT_Face>(p); }

// Copies a rendered FreeType bitmap into the one-byte-a-pixel form. One-bit
// bitmaps become 0 and `on`; grey ones are scaled by `scale` (levels - 1 over
// the bitmap's own grey count) when it is given.
void copyBitmap(const FT_Bitmap& bm, GlyphImage& out, int levels, uint8_t on) {
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.levels = levels;
    // Output rows are packed width bytes apart, whereas source rows lie pitch bytes apart and may
    // carry padding.
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
    // A blank glyph such as a space can come without a buffer; its advance still reaches the
    // caller through copyMetrics.
    if (bm.buffer == nullptr) return;
    const int grays = bm.num_grays > 1 ? bm.num_grays : 256;
    for (int y = 0; y < out.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < out.width; ++x) {
                // Eight pixels share a byte, the leftmost in the highest bit: x = 10 reads byte 1
                // with mask 0x20.
                dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? on : 0;
            }
        } else if (levels == grays) {
            for (int x = 0; x < out.width; ++x) dst[x] = row[x];
        } else {
            const int top = grays - 1;
            for (int x = 0; x < out.width; ++x) {
                // Adding half of top rounds to the nearest level: with 65 levels and 256 greys,
                // 128 gives (128 * 64 + 127) / 255 = 32 and 255 gives 64.
                dst[x] = static_cast<uint8_t>((row[x] * (levels - 1) + top / 2) / top);
            }
        }
    }
}

void copyMetrics(FT_GlyphSlot slot, GlyphImage& out) {
    out.bearingX = slot->metrics.horiBearingX;
    out.bearingY = slot->metrics.horiBearingY;
    out.advanceX = slot->metrics.horiAdvance;
}

// Turns a glyph into a bitmap glyph and copies it out. Takes the glyph.
bool glyphToImage(FT_Glyph glyph, GlyphImage& out, int* error) {
    // The last argument lets FreeType destroy the source glyph once the conversion succeeds and
    // put the bitmap glyph in its place. On failure the source glyph remains, so either path frees
    // `glyph` exactly once.
    FT_Error e = FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
    if (e != 0) {
        *error = e;
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    copyBitmap(bitmapGlyph->bitmap, out, 256, 255);
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
    FT_Done_Glyph(glyph);
    return true;
}

}  // namespace

FontFace::FontFace() = default;

FontFace::~FontFace() { close(); }

// The stroker and the face depend on the library, so they must go before it. Nulling the pointers
// makes a repeated call do nothing, as when the destructor follows a failed open().
void FontFace::close() {
    if (m_stroker != nullptr) FT_Stroker_Done(static_cast<FT_Stroker>(m_stroker));
    if (m_face != nullptr) FT_Done_Face(face(m_face));
    if (m_library != nullptr) FT_Done_FreeType(lib(m_library));
    m_stroker = m_face = m_library = nullptr;
}

FontStatus FontFace::open(const std::string& path, int index) {
    close();
    FT_Library library = nullptr;
    if ((m_error = FT_Init_FreeType(&library)) != 0) return FontStatus::InitFailed;
    m_library = library;
    FT_Face f = nullptr;
    // A failure here keeps the library but no face, so isOpen() is false; the next close() frees
    // the library.
    if ((m_error = FT_New_Face(library, path.c_str(), index, &f)) != 0) return FontStatus::OpenFailed;
    m_face = f;
    if ((m_error = FT_Select_Charmap(f, FT_ENCODING_UNICODE)) != 0) {
        // close() leaves m_error alone, so lastError() still tells why the character map was
        // refused.
        close();
        return FontStatus::CharmapFailed;
    }
    return FontStatus::Ok;
}

bool FontFace::setCharSize(long height26_6) {
    if (m_face == nullptr) return false;
    // A zero width means the same as the height. A height of 768 is 12 points, which at 96 dpi
    // gives 12 * 96 / 72 = 16 pixels.
    m_error = FT_Set_Char_Size(face(m_face), 0, height26_6, 96, 96);
    return m_error == 0;
}

bool FontFace::setCellHeight(int pixels) {
    if (m_face == nullptr) return false;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    // The zeroed resolution fields make FreeType read the height as 26.6 pixels, not points: 24
    // pixels are passed as 1536.
    request.height = static_cast<FT_Long>(pixels) * 64;
    m_error = FT_Request_Size(face(m_face), &request);
    return m_error == 0;
}

long FontFace::ascender() const {
    if (m_face == nullptr || face(m_face)->size == nullptr) return 0;
    return face(m_face)->size->metrics.ascender;
}

std::string FontFace::familyName() const {
    if (m_face == nullptr || face(m_face)->family_name == nullptr) return {};
    return face(m_face)->family_name;
}

bool FontFace::hasGlyph(char32_t code) const { return m_face != nullptr && FT_Get_Char_Index(face(m_face), code) != 0; }

bool FontFace::load(char32_t code, int32_t flags) {
    if (m_face == nullptr) return false;
    // An unmapped character gives index 0, which loads the face's missing-glyph shape, so success
    // here doesn't prove that the face has the character; hasGlyph() does.
    const FT_UInt index = FT_Get_Char_Index(face(m_face), code);
    m_error = FT_Load_Glyph(face(m_face), index, flags);
    return m_error == 0;
}

bool FontFace::renderPlain(char32_t code, GlyphImage& out) {
    out = GlyphImage{};
    if (!load(code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT)) return false;
    FT_GlyphSlot slot = face(m_face)->glyph;
    copyMetrics(slot, out);
    FT_Glyph glyph = nullptr;
    if ((m_error = FT_Get_Glyph(slot, &glyph)) != 0) return false;
    return glyphToImage(glyph, out, &m_error);
}

bool FontFace::renderStroked(char32_t code, int radius, GlyphImage& out) {
    out = GlyphImage{};
    if (!load(code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT)) return false;
    // The stroker is kept for later calls, but its radius is set anew on each one.
    if (m_stroker == nullptr) {
        FT_Stroker stroker = nullptr;
        if ((m_error = FT_Stroker_New(lib(m_library), &stroker)) != 0) return false;
        m_stroker = stroker;
    }
    auto stroker = static_cast<FT_Stroker>(m_stroker);
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(radius) * 64, FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER, 0);
    FT_GlyphSlot slot = face(m_face)->glyph;
    // These metrics come from the slot before stroking, so they describe the bare glyph, while
    // left and top later describe the larger stroked bitmap.
    copyMetrics(slot, out);
    FT_Glyph glyph = nullptr;
    if ((m_error = FT_Get_Glyph(slot, &glyph)) != 0) return false;
    if ((m_error = FT_Glyph_Stroke(&glyph, stroker, 1)) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    return glyphToImage(glyph, out, &m_error);
}

bool FontFace::renderGray65(char32_t code, GlyphImage& out) {
    out = GlyphImage{};
    if (!load(code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP)) return false;
    FT_GlyphSlot slot = face(m_face)->glyph;
    if ((m_error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) != 0) return false;
    copyMetrics(slot, out);
    // The next load overwrites the slot's bitmap, hence the copy into `out`.
    copyBitmap(slot->bitmap, out, 65, 64);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    return true;
}

bool FontFace::renderMono(char32_t code, GlyphImage& out) {
    out = GlyphImage{};
    if (!load(code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO)) return false;
    FT_GlyphSlot slot = face(m_face)->glyph;
    if ((m_error = FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) != 0) return false;
    copyMetrics(slot, out);
    // Set pixels become 64, the top of the 65 levels, so both surface text renders share one
    // coverage range.
    copyBitmap(slot->bitmap, out, 65, 64);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    return true;
}

}  // namespace platform
