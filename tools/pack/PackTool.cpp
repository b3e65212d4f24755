/*
 * Builds a pack archive from a folder. runPackTool reads the arguments and calls packFolder, which
 * first walks the whole tree into a map from archive name to path, then reads each file, turns
 * text files from UTF-8 into Shift-JIS, and hands the bytes to a PackWriter that writes the output
 * at the end. toShiftJis serves both file names and text. Failures travel as exceptions up to
 * runPackTool, which prints them and picks the exit code.
 */
#include "PackTool.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace pack {
namespace {

Bytes readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PackError(path.string() + ": cannot be read");
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw PackError(path.string() + ": cannot be read");
    }
    return bytes;
}

// The UTF-8 character at the offset, for messages: its bytes and its code point.
std::string describeCharacter(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length; 0 stands for a continuation byte (0x80 to 0xBF), which
    // cannot start a character.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    char code[32];
    if (length == 0 || at + length > text.size()) {
        std::snprintf(code, sizeof code, "byte 0x%02X, not UTF-8", lead);
        return code;
    }
    // The mask keeps the lead byte's own bits: for E3 81 82 it is 0x0F, which leaves 3, and the
    // loop makes 0xC1 and then U+3042.
    std::uint32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) {
            std::snprintf(code, sizeof code, "byte 0x%02X, not UTF-8", lead);
            return code;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    std::snprintf(code, sizeof code, "U+%04X", cp);
    return "'" + text.substr(at, length) + "' " + code;
}

struct Iconv {
    iconv_t cd;
    Iconv() : cd(iconv_open("CP932", "UTF-8")) {
        // Throwing from the constructor means the destructor does not run, so iconv_close does not
        // get the failed handle.
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            throw PackError("iconv cannot convert UTF-8 to CP932");
        }
    }
    ~Iconv() { iconv_close(cd); }
};

}  // namespace

bool isTextFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // Lower case first, so that ".SCR" is text too; unsigned char because tolower is undefined for
    // most negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".scr" || ext == ".csv" || ext == ".ini" || ext == ".txt";
}

std::string toShiftJis(const std::string& utf8, const std::string& fileForErrors) {
    std::size_t start = 0;
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        start = 3;
    }
    Iconv conv;
    std::string out;
    // CP932 needs at most two bytes for a character that has at least one in UTF-8, so this is
    // large enough and iconv does not run out of room.
    out.resize((utf8.size() - start) * 2 + 16);
    char* in = const_cast<char*>(utf8.data()) + start;
    std::size_t inLeft = utf8.size() - start;
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (inLeft > 0) {
        if (iconv(conv.cd, &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            // iconv leaves in at the character it stopped on; the offset counts from the start of
            // the text, a byte order mark included.
            const std::size_t at = static_cast<std::size_t>(in - utf8.data());
            const long line = 1 + std::count(utf8.begin(), utf8.begin() + static_cast<long>(at), '\n');
            const std::string what = errno == EILSEQ || errno == EINVAL ? "a character that Shift-JIS cannot hold: "
                                                                        : "cannot be converted: ";
            throw PackError(fileForErrors + ":" + std::to_string(line) + ": " + what + describeCharacter(utf8, at));
        }
    }
    out.resize(out.size() - dstLeft);
    return out;
}

std::string archiveName(const std::filesystem::path& relative) {
    std::string name;
    for (const auto& part : relative) {
        if (!name.empty()) {
            name += '\\';
        }
        // Each part is converted by itself and joined with a backslash: "data/a.txt" becomes
        // "data\a.txt".
        name += toShiftJis(part.string(), "file name " + relative.string());
    }
    return name;
}

void packFolder(const std::filesystem::path& source, const std::filesystem::path& output, const Bytes& key,
                bool store) {
    std::error_code ec;
    if (!std::filesystem::is_directory(source, ec)) {
        throw PackError(source.string() + ": not a folder");
    }
    // Sorted by archive name, so the same folder always gives the same archive.
    std::map<std::string, std::filesystem::path> files;
    auto it = std::filesystem::recursive_directory_iterator(
        source, std::filesystem::directory_options::follow_directory_symlink, ec);
    if (ec) {
        throw PackError(source.string() + ": cannot be listed (" + ec.message() + ")");
    }
    for (auto end = std::filesystem::recursive_directory_iterator(); it != end; it.increment(ec)) {
        if (ec) {
            throw PackError(source.string() + ": cannot be listed (" + ec.message() + ")");
        }
        const std::filesystem::path& path = it->path();
        if (path.filename().string().starts_with(".")) {
            if (it->is_directory()) {
                // Without this the walk would still enter the dot folder and pack the files in it.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_directory()) {
            continue;
        }
        if (!it->is_regular_file()) {
            throw PackError(path.string() + ": not a regular file");
        }
        const std::filesystem::path relative = path.lexically_relative(source);
        const std::string name = archiveName(relative);
        auto [where, inserted] = files.emplace(name, path);
        // emplace keeps the first file, so a second one with the same converted name is reported
        // rather than silently left out.
        if (!inserted) {
            throw PackError(path.string() + ": has the same Shift-JIS name as " + where->second.string());
        }
    }
    // A failed increment makes the iterator equal to the end, so the loop stops without reaching
    // its own test and the error is caught here.
    if (ec) {
        throw PackError(source.string() + ": cannot be listed (" + ec.message() + ")");
    }

    PackWriter writer(key);
    for (const auto& [name, path] : files) {
        Bytes bytes = readWhole(path);
        if (isTextFile(path)) {
            // Other files go in byte for byte; text that Shift-JIS cannot hold throws here, before
            // writer.write is called.
            const std::string converted = toShiftJis(std::string(bytes.begin(), bytes.end()), path.string());
            bytes.assign(converted.begin(), converted.end());
        }
        writer.add(name, bytes, store ? Compression::Store : Compression::Auto);
    }
    writer.write(output);
}

// Returns 0 for success or help, 1 when an exception ends the work, and 2 for wrong usage.
// Arguments are taken in order, so an unknown option before --help still gives 2, and the last
// --key wins.
int runPackTool(int argc, const char* const* argv, std::ostream& err) {
    const char* usage = "usage: mireva-pack [--key HEX] [--store] SOURCE_FOLDER OUTPUT.pck\n";
    Bytes key = defaultKey();
    bool store = false;
    std::vector<std::string> positional;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--store") {
                store = true;
            } else if (arg == "--key") {
                if (i + 1 >= argc) {
                    err << "mireva-pack: --key needs a value\n" << usage;
                    return 2;
                }
                key = parseKey(argv[++i]);
            } else if (arg.starts_with("--key=")) {
                key = parseKey(arg.substr(6));
            } else if (arg == "--help" || arg == "-h") {
                err << usage;
                return 0;
            } else if (arg.starts_with("-") && arg != "-") {
                err << "mireva-pack: unknown option " << arg << "\n" << usage;
                return 2;
            } else {
                positional.push_back(arg);
            }
        }
        if (positional.size() != 2) {
            err << usage;
            return 2;
        }
        packFolder(positional[0], positional[1], key, store);
    } catch (const PackError& e) {
        err << "mireva-pack: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "mireva-pack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace pack
