#pragma once
// Finds the font file for a font name of the game's settings: a file name
// ("msgothic.ttc") or a face name ("ＭＳ ゴシック"), both resolved the same way:
//  1. the "fonts" folder beside the program: a file of that name, else a face
//     whose family (in any of its languages) is that name;
//  2. the system's font folders: a file of that name;
//  3. fontconfig: the family of that name, then the families that the alias
//     table gives for the Windows Japanese gothic names (IPAGothic);
//  4. fontconfig: Noto Sans CJK JP;
//  5. fontconfig: any outline font that covers Japanese.
// File names compare without regard to ASCII case, as Windows file names do.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FontFile {
    std::string path;  // UTF-8
    int index = 0;     // face index in a collection
    std::string via;   // how it was found, for the log: "fonts folder", ...
};

struct FontSearch {
    std::string programFolder;               // its "fonts" sub-folder is searched first
    std::vector<std::string> systemFolders;  // searched with their sub-folders
    bool useFontconfig = true;
};

// The program folder and the system's font folders, with fontconfig.
FontSearch defaultFontSearch();

// The font for a Shift-JIS name; nothing when no font at all was found.
std::optional<FontFile> findFont(std::string_view sjisName, const FontSearch& where);

// The families that stand for a Windows Japanese gothic font here, best
// first; empty for any other name. The name is UTF-8, a face or file name.
std::vector<std::string> fontAliases(std::string_view name);

}  // namespace platform
