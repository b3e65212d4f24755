// The glyph-texture mark-up and the pen that lays strings out.
#include <gtest/gtest.h>

#include "graphics/TextMarkup.h"

namespace {

// The colour a glyph gets when no tag colour is in force. It differs from each tag colour in the
// table below, so a colour kept too long or dropped too early shows up as a mismatch.
constexpr uint32_t kCall = 0xFF102030;  // the call's colour

struct MarkupCase {
    const char* what;
    std::u32string text;
    bool colorMarkup;
    std::vector<PlacedGlyph> glyphs;  // from the pen (100, 50) at size 24
};

// Turns the glyphs into one line of text each, so two lists compare as strings and a failure
// prints something readable. With 32-bit values a line takes at most 73 characters, which fits the
// 96-byte buffer.
std::string describe(const std::vector<PlacedGlyph>& glyphs) {
    std::string s;
    for (const PlacedGlyph& g : glyphs) {
        char line[96];
        std::snprintf(line, sizeof line, "U+%04X at (%d,%d) size %d colour %08X\n", unsigned(g.code), g.x, g.y, g.size,
                      g.color);
        s += line;
    }
    return s;
}

TEST(TextMarkup, TagsAndAdvancesProduceTheseGlyphs) {
    // The positions follow from the advance: half the current size for half-width characters, the
    // whole size for full-width ones. In "{b8}X{be}Y" the X is 24 + 8 = 32 high and advances 16,
    // so Y lands at 116, back at size 24. A new line returns x to 100 and drops y by the tallest
    // glyph of the line it ends: 50 + 32 = 82, then 82 + 24 = 106.
    const MarkupCase cases[] = {
        {"colour pushed and popped",
         U"{#ff0000ff}AB{#e}C",
         true,
         {{'A', 100, 50, 24, 0xFF0000FF}, {'B', 112, 50, 24, 0xFF0000FF}, {'C', 124, 50, 24, kCall}}},
        {"colour tags swallowed when off",
         U"{#ff0000ff}AB{#e}C",
         false,
         {{'A', 100, 50, 24, kCall}, {'B', 112, 50, 24, kCall}, {'C', 124, 50, 24, kCall}}},
        {"six digits leave alpha 0", U"{#ff0000}A", true, {{'A', 100, 50, 24, 0x00FF0000}}},
        {"nested colours",
         U"{#ff111111}A{#ff222222}B{#e}C{#e}D",
         true,
         {{'A', 100, 50, 24, 0xFF111111},
          {'B', 112, 50, 24, 0xFF222222},
          {'C', 124, 50, 24, 0xFF111111},
          {'D', 136, 50, 24, kCall}}},
        {"pop with nothing pushed", U"{#e}A", true, {{'A', 100, 50, 24, kCall}}},
        {"0x prefix and too many digits",
         U"{#0x80ABCDEF}A{#e}{#123456789}B",
         true,
         {{'A', 100, 50, 24, 0x80ABCDEF}, {'B', 112, 50, 24, 0xFFFFFFFF}}},
        {"grow and take back", U"{b8}X{be}Y", true, {{'X', 100, 50, 32, kCall}, {'Y', 116, 50, 24, kCall}}},
        {"shrink twice, take one back",
         U"{m4}{m4}Z{me}W",
         true,
         {{'Z', 100, 50, 16, kCall}, {'W', 108, 50, 20, kCall}}},
        {"take back with nothing grown", U"{be}{me}A", true, {{'A', 100, 50, 24, kCall}}},
        {"space advances half without a glyph", U"A B", true, {{'A', 100, 50, 24, kCall}, {'B', 124, 50, 24, kCall}}},
        {"tilde is full width, brace half",
         U"~A}B",
         true,
         {{'~', 100, 50, 24, kCall}, {'A', 124, 50, 24, kCall}, {'}', 136, 50, 24, kCall}, {'B', 148, 50, 24, kCall}}},
        {"half-width katakana, overline and kana",
         U"\uFF71\u203E\u3042A",
         true,
         {{0xFF71, 100, 50, 24, kCall},
          {0x203E, 112, 50, 24, kCall},
          {0x3042, 124, 50, 24, kCall},
          {'A', 148, 50, 24, kCall}}},
        {"new line as low as the tallest glyph",
         U"{b8}A{be}\nB\r\nC",
         true,
         {{'A', 100, 50, 32, kCall}, {'B', 100, 82, 24, kCall}, {'C', 100, 106, 24, kCall}}},
        {"unclosed tag takes the rest", U"A{b8B", true, {{'A', 100, 50, 24, kCall}}},
        {"empty and unknown tags draw nothing", U"{}{x12}A", true, {{'A', 100, 50, 24, kCall}}},
        {"empty colour tag is colour 0", U"{#}A", true, {{'A', 100, 50, 24, 0}}},
        {"closing brace alone is a glyph", U"}", true, {{'}', 100, 50, 24, kCall}}},
    };
    for (const MarkupCase& c : cases) {
        std::vector<PlacedGlyph> out;
        layoutMarkup(c.text, 100, 50, 24, kCall, c.colorMarkup, out);
        EXPECT_EQ(describe(out), describe(c.glyphs)) << c.what;
    }
}

// Two growths of 2147483647 on top of 24 exceed a 32-bit int. A wrapped sum would show as a
// negative size or a pen moving backwards, so only signs and order are checked, not exact sizes.
// The four glyphs also show that the oversized tags are consumed as tags.
TEST(TextMarkup, HugeSizesDoNotOverflow) {
    std::vector<PlacedGlyph> out;
    layoutMarkup(U"{b2147483647}{b2147483647}AB\nC{m99999999999}D", 0, 0, 24, kCall, true, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_GT(out[0].size, 0);
    EXPECT_GT(out[1].x, out[0].x);
    EXPECT_GT(out[2].y, 0);
}

// U+20B9F is stored as the two units D842 DF9F and has to come back as one element, since layout
// places one glyph per element.
TEST(TextMarkup, Utf16SurrogatePairsBecomeOneCodePoint) {
    EXPECT_EQ(utf16ToCodePoints(u"a\U00020B9Fb"), (std::u32string{U'a', 0x20B9F, U'b'}));
    // A lone surrogate stays as it is.
    EXPECT_EQ(utf16ToCodePoints(std::u16string{u'a', char16_t(0xD800)}), (std::u32string{U'a', 0xD800}));
}

}  // namespace
