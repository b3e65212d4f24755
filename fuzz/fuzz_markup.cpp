// Glyph mark-up: a UTF-16 text (as the text windows hand it over) laid out
// with and without colour tags.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "graphics/TextMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const std::u32string text = utf16ToCodePoints(units);
    std::vector<PlacedGlyph> glyphs;
    layoutMarkup(text, 0, 0, 24, 0xFFFFFFFF, true, glyphs);
    glyphs.clear();
    layoutMarkup(text, 10, 10, 16, 0xFF000000, false, glyphs);
    return 0;
}
