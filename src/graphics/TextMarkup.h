#pragma once
// The inline mark-up of glyph-texture text and the pen that lays a string out:
//   {#aarrggbb}  push the colour and draw in this one (all 32 bits are read,
//                so six digits give alpha 0); {#e} pops it
//   {bN} {be}    grow the size by N pixels, and take that growth back
//   {mN} {me}    shrink the size by N pixels, and take that back
// Tags never draw; a "{" without "}" takes the rest of the text as its tag.
// "\n" starts a new line as low as the tallest glyph of the line before,
// "\r" is ignored, a space advances half the size without a glyph.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PlacedGlyph {
    char32_t code;
    int x, y;  // pen position (top-left of the glyph's em box)
    int size;  // drawing size in pixels
    uint32_t color;

    bool operator==(const PlacedGlyph&) const = default;
};

// Half-width characters (below "~", the overline, half-width katakana)
// advance by half the size, all others by the whole size.
bool isHalfWidth(char32_t code);
int glyphAdvance(char32_t code, int size);

// Lays out the text from the pen (x, y), appending every glyph to `out`.
// size and color are the starting size and colour; with colorMarkup off,
// {#...} tags are swallowed without effect.
void layoutMarkup(std::u32string_view text, int x, int y, int size, uint32_t color, bool colorMarkup,
                  std::vector<PlacedGlyph>& out);

// UTF-16 to code points; a surrogate pair becomes one code point, a lone
// surrogate is kept as it is (and finds no glyph).
std::u32string utf16ToCodePoints(std::u16string_view text);
