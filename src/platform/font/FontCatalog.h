#pragma once
// The fonts a player may choose for the game's text: Japanese outline fonts of
// fixed or dual width that the game's font lookup finds again by their file
// name alone, so that the name written to the settings means that font.
#include <string>
#include <vector>

#include "platform/font/FontLookup.h"

namespace platform {

struct CatalogFont {
    std::string family;    // UTF-8
    std::string fileName;  // the bare file name, as the settings keep it (UTF-8)
    std::string path;      // where it lies
};

// The "fonts" folder beside the program first, then the fonts fontconfig
// knows, each group sorted by family; one entry per family (the first wins).
std::vector<CatalogFont> listJapaneseFixedFonts(const FontSearch& where);

}  // namespace platform
