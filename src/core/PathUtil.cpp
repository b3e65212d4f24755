/*
 * Joins, splits and matches Shift-JIS paths, and carries out file operations on them. The text
 * functions walk from the start, character by character, because a trail byte can equal '\' or a
 * letter. The disk functions pass each path through diskPath, and names found on disk are
 * converted back in listFolder. findFiles ties both halves together: it lists a folder, filters by
 * pattern and joins the names. Filesystem errors come back as false or an empty list.
 */
#include "core/PathUtil.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/StringUtil.h"
#include "platform/Encoding.h"

namespace fs = std::filesystem;

namespace {

// The position of the last separator at a character boundary, or npos.
std::size_t findLastSeparator(const std::string& path) {
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < path.size(); i += sjisCharLength(path, i)) {
        // In the bytes 83 5C the second is skipped as part of its character, though alone it would
        // be '\'.
        if (isPathSeparator(path[i])) last = i;
    }
    return last;
}

// Whether the last character of the text is a separator (not a trail byte).
bool endsWithSeparator(const std::string& text) {
    if (text.empty()) return false;
    std::size_t i = 0;
    std::size_t lastStart = 0;
    for (; i < text.size(); i += sjisCharLength(text, i)) lastStart = i;
    // The last character must be one byte long: for the bytes 83 5C lastStart is 0, not 1, so the
    // final 5C does not count.
    return lastStart == text.size() - 1 && isPathSeparator(text.back());
}

fs::path diskPath(const std::string& path) { return fs::path(toDiskPath(path)); }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match over characters: '*' any run, '?' one character.
bool matchFrom(const std::string& name, std::size_t n, const std::string& pattern, std::size_t p) {
    // Walks name and pattern together and recurses only at a '*', trying each possible end of its
    // run. For "save10.dat" and "save*.dat" the rest ".dat" is tried at 4 and 5 and matches at 6.
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            if (p == pattern.size()) return true;
            // k reaches name.size() so that the run may take the whole remainder; the step of 1
            // there only ends the loop.
            for (std::size_t k = n; k <= name.size(); k += k < name.size() ? sjisCharLength(name, k) : 1) {
                if (matchFrom(name, k, pattern, p)) return true;
            }
            return false;
        }
        if (n >= name.size()) return false;
        const std::size_t nl = sjisCharLength(name, n);
        if (pattern[p] == '?') {
            n += nl;
            p += 1;
            continue;
        }
        const std::size_t pl = sjisCharLength(pattern, p);
        if (nl != pl) return false;
        // Double-byte characters are compared exactly: lowering their bytes could make different
        // characters equal, as a trail byte may have the value of an ASCII letter.
        if (nl == 2) {
            if (name.compare(n, 2, pattern, p, 2) != 0) return false;
        } else if (asciiLower(name[n]) != asciiLower(pattern[p])) {
            return false;
        }
        n += nl;
        p += pl;
    }
    // The name must be used up as well: the pattern "a" does not match "ab".
    return n == name.size();
}

// The names of a folder's entries (game encoding) that are or are not folders, sorted.
std::vector<std::string> listFolder(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    std::error_code ec;
    // An empty folder name means the current folder. A folder that cannot be opened gives an empty
    // list.
    fs::directory_iterator it(diskPath(folder.empty() ? "." : folder), ec);
    if (ec) return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& entry = *it;
        std::error_code typeEc;
        bool isFolder;
        if (folders) {
            // Follow no symbolic link into another folder: it could lead back here.
            isFolder = !entry.is_symlink(typeEc) && entry.is_directory(typeEc);
        } else {
            isFolder = entry.is_directory(typeEc);
        }
        if (isFolder != folders) continue;
        const std::optional<std::string> name = platform::utf8ToSjis(entry.path().filename().string());
        if (name && !name->empty()) names.push_back(*name);
    }
    // Directory iteration has no defined order; sorting by bytes makes the results repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const bool aEnds = endsWithSeparator(a);
    // The plain byte test is enough here, since the first byte of a text is not a trail byte.
    const bool bBegins = isPathSeparator(b.front());
    // "a/" and "/b" give "a/b": one of the two separators is dropped.
    if (aEnds && bBegins) return a + b.substr(1);
    if (aEnds || bBegins) return a + b;
    return a + "/" + b;
}

std::string getParentDir(const std::string& path) {
    const std::size_t last = findLastSeparator(path);
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string toDiskPath(const std::string& path) { return platform::toNativePath(path); }

std::string fromDiskPath(const std::string& path) { return platform::nativePathToSjis(path); }

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(diskPath(path), ec);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(diskPath(path), ec);
}

bool moveFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    const fs::path target = diskPath(to);
    // symlink_status looks at the link itself, so a link whose target is gone still blocks the
    // move.
    std::error_code ec;
    // A plain rename would replace the target here; the move must not.
    if (fs::exists(fs::symlink_status(target, ec))) return false;
    fs::rename(diskPath(from), target, ec);
    return !ec;
}

bool deleteFile(const std::string& path) {
    if (path.empty()) return false;
    const fs::path p = diskPath(path);
    std::error_code ec;
    // A link to a folder is not a folder here, so the link itself is removed. A path that does not
    // exist gives false, because remove then deletes nothing.
    if (fs::is_directory(fs::symlink_status(p, ec))) return false;
    return fs::remove(p, ec) && !ec;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    const fs::path p = diskPath(path);
    std::error_code ec;
    fs::create_directories(p, ec);
    // Asks the disk because create_directories also returns false when the folder was already
    // there.
    return fs::is_directory(p, ec);
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
    // Handled apart because matchFrom would demand a dot and refuse a name such as "README".
    if (pattern == "*.*") return true;
    return matchFrom(name, 0, pattern, 0);
}

std::vector<std::string> findFiles(const std::string& folder, const std::string& pattern, bool recursive) {
    std::vector<std::string> result;
    for (const std::string& name : listFolder(folder, false)) {
        if (matchesPattern(name, pattern)) result.push_back(joinPath(folder, name));
    }
    if (recursive) {
        // Runs after the folder's own files, so "b.txt" comes before "a/c.txt". An empty folder
        // yields bare names without a leading separator.
        for (const std::string& sub : listFolder(folder, true)) {
            std::vector<std::string> inner = findFiles(joinPath(folder, sub), pattern, true);
            result.insert(result.end(), inner.begin(), inner.end());
        }
    }
    return result;
}
