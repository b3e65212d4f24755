#pragma once
// One FreeType library handle and one face, loaded from the font that a font
// name of the settings stands for, and the font lookup shared by both text
// paths: each name is looked up once (see platform/font/FontLookup.h) and
// the chosen file is written to the main log.
#include <optional>
#include <string>

#include "platform/font/FontFace.h"
#include "platform/font/FontLookup.h"

// The font file for a Shift-JIS font name; nothing when no font was found.
std::optional<platform::FontFile> resolveFont(const std::string& name);
// Where fonts are looked for (the program's "fonts" folder, the system's
// font folders, fontconfig); forgets the names already looked up.
void setFontSearch(const platform::FontSearch& search);
void resetFontSearch();

class FreeType {
public:
    FreeType() = default;

    // Opens the font the name stands for at a size of `size` pixels: a
    // character height of size * 3 / 4 points at 96 dpi, so the em is about
    // `size` pixels. Failures are fatal ("FT_Init_FreeType error",
    // "FT_New_Face error: %s", "FT_Select_Charmap error: %s",
    // "FT_Set_Char_Size error: %s %d").
    void load(const std::string& fileName, int size);

    int getSize() const { return m_size; }
    int getError() const { return m_face.lastError(); }
    long ascender() const { return m_face.ascender(); }
    platform::FontFace& face() { return m_face; }

    bool renderChar(char32_t code, platform::GlyphImage& out) { return m_face.renderPlain(code, out); }
    bool renderStroked(char32_t code, int width, platform::GlyphImage& out) {
        return m_face.renderStroked(code, width, out);
    }

private:
    platform::FontFace m_face;
    int m_size = 0;
};
