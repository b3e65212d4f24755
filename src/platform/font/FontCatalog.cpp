/*
 * Lists the outline fonts with Japanese coverage and fixed or dual width that the game can open by
 * file name alone. Candidates come first from the program's own fonts folder and then, if enabled,
 * from fontconfig, each group sorted by family. Each candidate is then looked up with findFont
 * under its Shift-JIS file name and kept only if that leads back to the same file, and one font is
 * kept per family.
 */
#include "platform/font/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/Encoding.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Fixed width, or the "dual" width of CJK fonts whose full-width glyphs are
// twice their half-width ones.
bool isFixedOrDual(FcPattern* p) {
    int spacing = FC_PROPORTIONAL;
    // fontconfig orders its spacing values proportional, dual, mono, charcell, so one comparison
    // accepts the last three. A font that states no spacing is rejected.
    return FcPatternGetInteger(p, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_DUAL;
}

bool coversJapanese(FcPattern* p) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) != FcResultMatch || langs == nullptr) return false;
    // Only a different language fails; a match that differs just in territory is accepted.
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

// Copies the name, because fontconfig's string belongs to the pattern and goes away with its font
// set.
std::string firstFamily(FcPattern* p) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) return {};
    return reinterpret_cast<const char*>(family);
}

void byFamily(std::vector<CatalogFont>& fonts) {
    // Stable, so that fonts of one family stay in the path order of their files and the same file
    // comes first on each run.
    std::stable_sort(fonts.begin(), fonts.end(),
                     [](const CatalogFont& a, const CatalogFont& b) { return a.family < b.family; });
}

std::vector<CatalogFont> programFonts(const std::string& programFolder) {
    std::vector<CatalogFont> fonts;
    std::error_code ec;
    const fs::path folder = fs::path(programFolder) / "fonts";
    if (programFolder.empty() || !fs::is_directory(folder, ec)) return fonts;
    std::vector<fs::path> files;
    // An error ends the walk without throwing, and the files found so far are still used.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), e;
         !ec && it != e; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        FcFontSet* set = FcFontSetCreate();
        int count = 0;
        // The id -1 asks for all faces, as a collection file can hold several.
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(f.c_str()), static_cast<unsigned>(-1), nullptr, &count,
                           set);
        for (int i = 0; i < set->nfont; ++i) {
            if (!isFixedOrDual(set->fonts[i]) || !coversJapanese(set->fonts[i])) continue;
            const std::string family = firstFamily(set->fonts[i]);
            if (!family.empty()) fonts.push_back({family, f.filename().string(), f.string()});
        }
        FcFontSetDestroy(set);
    }
    byFamily(fonts);
    return fonts;
}

std::vector<CatalogFont> fontconfigFonts() {
    std::vector<CatalogFont> fonts;
    if (FcInit() != FcTrue) return fonts;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    // Listed patterns carry only the properties named here; without FC_SPACING, isFixedOrDual
    // would reject every font.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (!isFixedOrDual(set->fonts[i]) || FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            const std::string family = firstFamily(set->fonts[i]);
            const fs::path path(reinterpret_cast<const char*>(file));
            if (!family.empty()) fonts.push_back({family, path.filename().string(), path.string()});
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // fontconfig lists in no fixed order.
    std::sort(fonts.begin(), fonts.end(), [](const CatalogFont& a, const CatalogFont& b) {
        return a.family != b.family ? a.family < b.family : a.path < b.path;
    });
    return fonts;
}

// Whether the game, given only the file name, opens this very file.
bool gameFindsByName(const CatalogFont& font, const FontSearch& where) {
    // A name that Shift-JIS cannot express could not be passed to findFont, so such a font is left
    // out.
    const std::optional<std::string> sjis = utf8ToSjis(font.fileName);
    if (!sjis || sjis->empty()) return false;
    const std::optional<FontFile> found = findFont(*sjis, where);
    if (!found) return false;
    std::error_code ec;
    // Paths that differ may still be one file, for example through a symbolic link. If the
    // comparison fails, the font is left out.
    return found->path == font.path || fs::equivalent(found->path, font.path, ec);
}

}  // namespace

std::vector<CatalogFont> listJapaneseFixedFonts(const FontSearch& where) {
    std::vector<CatalogFont> candidates = programFonts(where.programFolder);
    if (where.useFontconfig) {
        for (CatalogFont& f : fontconfigFonts()) candidates.push_back(std::move(f));
    }
    std::vector<CatalogFont> fonts;
    std::set<std::string> families;
    for (CatalogFont& f : candidates) {
        // A family is marked as taken only once a font passes the lookup, so if its first file
        // fails, a later file can still stand for it. Program fonts come first and therefore win
        // over installed ones of the same family.
        if (families.count(f.family) != 0 || !gameFindsByName(f, where)) continue;
        families.insert(f.family);
        fonts.push_back(std::move(f));
    }
    return fonts;
}

}  // namespace platform
