/*
 * Resolves a font name from the settings to a font file and face index by trying sources in a
 * fixed order and returning the first hit. findFont() drives it: it converts the name to UTF-8,
 * searches folder listings made by filesUnder(), then asks fontconfig through byFamily() and
 * byLanguage(), which both end in firstListed(). Listings are sorted and fontconfig's answers are
 * compared by path and index, so the same set of fonts gives the same choice each time. The `via`
 * text travels with the result to tell which step found it.
 */
#include "platform/font/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Encoding.h"
#include "platform/Folders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Changes only the bytes A to Z, so the multi-byte characters of a UTF-8 name pass through
// untouched, and the result doesn't depend on the locale.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The name without a font file extension, lower-cased: "MSGOTHIC.TTC" and
// "msgothic" give "msgothic".
std::string aliasKey(std::string_view name) {
    std::string key = lowerAscii(name);
    for (const char* ext : {".ttc", ".ttf", ".otf", ".otc"}) {
        const std::size_t n = std::char_traits<char>::length(ext);
        // The strict size test keeps a name that is nothing but an extension, and the break strips
        // one extension at most.
        if (key.size() > n && key.compare(key.size() - n, n, ext) == 0) {
            key.resize(key.size() - n);
            break;
        }
    }
    return key;
}

bool isFontFileName(const fs::path& p) {
    const std::string ext = lowerAscii(p.extension().string());
    return ext == ".ttf" || ext == ".ttc" || ext == ".otf" || ext == ".otc";
}

// Every regular file under the folder, sorted, never throwing.
std::vector<fs::path> filesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // An error while walking ends the loop, and the files gathered until then are still returned.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc)) files.push_back(it->path());
    }
    // Directory order is unspecified; sorting decides which file wins when two sub-folders hold
    // the same name.
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<FontFile> fileByName(const std::vector<fs::path>& files, const std::string& name, const char* via) {
    const std::string wanted = lowerAscii(name);
    for (const fs::path& f : files) {
        // Only the file name is compared, so a collection found this way yields its first face,
        // index 0.
        if (lowerAscii(f.filename().string()) == wanted) return FontFile{f.string(), 0, via};
    }
    return std::nullopt;
}

// A face of a font file whose family, in any of the languages the file
// names it in, is the name.
std::optional<FontFile> fileByFamily(const std::vector<fs::path>& files, const std::string& name) {
    for (const fs::path& f : files) {
        if (!isFontFileName(f)) continue;
        FcFontSet* set = FcFontSetCreate();
        int count = 0;
        // The id of -1 asks for all the faces in the file, so the later faces of a collection can
        // match too.
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(f.c_str()), static_cast<unsigned>(-1), nullptr, &count,
                           set);
        std::optional<FontFile> found;
        for (int i = 0; i < set->nfont && !found; ++i) {
            FcChar8* family = nullptr;
            // A face may list its family once per language; n steps through those names until
            // fontconfig has no more.
            for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
                if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(name.c_str())) == 0) {
                    int index = 0;
                    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                    found = FontFile{f.string(), index, "fonts folder (family)"};
                    break;
                }
            }
        }
        // The set owns the strings that `family` points to. `found` holds its own copies, so the
        // set can go before the return.
        FcFontSetDestroy(set);
        if (found) return found;
    }
    return std::nullopt;
}

bool fontconfigReady() {
    // Runs once per process, and a failure is remembered too: later calls don't try again.
    static const bool ready = FcInit() == FcTrue;
    return ready;
}

// The outline fonts fontconfig lists for the pattern, the first by file path.
std::optional<FontFile> firstListed(FcPattern* pattern, const std::string& via) {
    // Takes over the pattern and destroys it before returning, so callers must not use or free it
    // afterwards.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    // FcFontList returns only fonts that match the pattern, with no nearest substitute, so an
    // unknown family gives an empty list and findFont() can go on to its next step.
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::optional<FontFile> best;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            int index = 0;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            const std::string path = reinterpret_cast<const char*>(file);
            // The list has no useful order, so the smallest path wins and then the smallest index:
            // face 0 of a collection beats face 1 of the same file.
            if (!best || path < best->path || (path == best->path && index < best->index)) {
                best = FontFile{path, index, via};
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return best;
}

std::optional<FontFile> byFamily(const std::string& family, const std::string& via) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    return firstListed(pattern, via);
}

std::optional<FontFile> byLanguage(const char* lang) {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    // The pattern holds its own copy of the language set, so this one is freed here.
    FcLangSetDestroy(langs);
    return firstListed(pattern, std::string("fontconfig (language ") + lang + ")");
}

}  // namespace

FontSearch defaultFontSearch() {
    FontSearch s;
    s.programFolder = programFolder();
    s.systemFolders = fontFolders();
    return s;
}

std::vector<std::string> fontAliases(std::string_view name) {
    // Windows Japanese gothic faces by their English, Japanese and file names
    // (lower case; this file is compiled to Shift-JIS, so the Japanese names
    // are written as UTF-8 literals).
    static const char8_t* const kGothic[] = {
        u8"ms gothic",     u8"msgothic",        u8"ms pgothic",        u8"ms ui gothic", u8"meiryo",     u8"meiryo ui",
        u8"yu gothic",     u8"yu gothic ui",    u8"yugothic",          u8"yugothr",      u8"yugothm",    u8"yugothb",
        u8"ＭＳ ゴシック", u8"ＭＳ Ｐゴシック", u8"ＭＳ ＵＩゴシック", u8"メイリオ",     u8"游ゴシック",
    };
    // "YuGothR.ttc" becomes "yugothr" and matches. The comparison is exact, so a table entry with
    // ASCII capitals or a file extension could never be found.
    const std::string key = aliasKey(name);
    for (const char8_t* g : kGothic) {
        if (key == reinterpret_cast<const char*>(g)) return {"IPAGothic"};
    }
    return {};
}

std::optional<FontFile> findFont(std::string_view sjisName, const FontSearch& where) {
    // From here on the name is UTF-8, the encoding that the folder, fontconfig and alias
    // comparisons expect.
    const std::string name = sjisToUtf8(sjisName);
    if (!where.programFolder.empty()) {
        const auto files = filesUnder(fs::path(where.programFolder) / "fonts");
        if (!name.empty()) {
            if (auto f = fileByName(files, name, "fonts folder")) return f;
            if (auto f = fileByFamily(files, name)) return f;
        }
    }
    if (!name.empty()) {
        for (const std::string& folder : where.systemFolders) {
            // Families aren't read from the files here; a face name of an installed font is left
            // to fontconfig below.
            if (auto f = fileByName(filesUnder(folder), name, "font folder")) return f;
        }
    }
    // Without fontconfig the search ends here, so the fallback fonts are not tried either.
    if (!where.useFontconfig || !fontconfigReady()) return std::nullopt;
    if (!name.empty()) {
        if (auto f = byFamily(name, "fontconfig (family)")) return f;
        for (const std::string& alias : fontAliases(name)) {
            if (auto f = byFamily(alias, "fontconfig (alias " + alias + ")")) return f;
        }
    }
    // Reached for an empty name as well, so a setting without a font still gets a Japanese one if
    // fontconfig knows any.
    if (auto f = byFamily("Noto Sans CJK JP", "fontconfig (Noto Sans CJK JP)")) return f;
    return byLanguage("ja");
}

}  // namespace platform
