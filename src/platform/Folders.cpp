/*
 * Finds the folders the program depends on: its own, the user's documents and those holding fonts.
 * Environment variables come first, with fixed locations under the home folder as the fallback. A
 * path that can't be determined comes back as an empty string, which callers must test for.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace platform {
namespace {

// HOME wins when set and not empty; otherwise the password database entry of the real user id is
// used.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

// stat follows symbolic links, so a link to a folder counts as one.
bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Stops at one character, so the root "/" survives.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs file: a double-quoted path that
// is either absolute or starts with "$HOME/". Empty when absent or unusable.
std::string readUserDirsDocuments(const std::string& file, const std::string& home) {
    // A file that can't be opened yields no lines, and the result stays empty.
    std::ifstream in(file);
    std::string line;
    std::string result;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#') continue;
        static const std::string kKey = "XDG_DOCUMENTS_DIR";
        // This matches only a prefix. The '=' required next rules out longer names such as
        // XDG_DOCUMENTS_DIR_OLD.
        if (line.compare(i, kKey.size(), kKey) != 0) continue;
        i = line.find_first_not_of(" \t", i + kKey.size());
        if (i == std::string::npos || line[i] != '=') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line[i] != '"') continue;
        std::string value;
        bool closed = false;
        for (++i; i < line.size(); ++i) {
            // A backslash makes the next character literal, so an escaped quote doesn't end the
            // value.
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) continue;
        if (value.rfind("$HOME", 0) == 0) {
            const std::string rest = value.substr(5);
            // Rejects names that merely begin with $HOME: "$HOMER/x" leaves "R/x", while
            // "$HOME/Docs" leaves "/Docs" to append to the home folder.
            if (!rest.empty() && rest[0] != '/') continue;
            // "$HOME/" alone means the entry is switched off.
            if (withoutTrailingSlashes(rest).size() <= 1) continue;
            if (home.empty()) continue;
            value = home + rest;
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        result = withoutTrailingSlashes(value);  // the last entry wins, as in the shell
    }
    return result;
}

}  // namespace

std::string programPath() {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink cuts a long path short without an error and adds no terminator. A completely
        // filled buffer may therefore be a cut path, so it is doubled and read again; a shorter
        // result is complete.
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

std::string programFolder() {
    const std::string path = programPath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // The final slash is kept, so a file name can be appended directly: "/opt/game/run" gives
    // "/opt/game/".
    return path.substr(0, slash + 1);
}

std::string documentsFolder() {
    const std::string home = homeFolder();
    std::string configHome;
    // A relative XDG_CONFIG_HOME is ignored, and .config under the home folder is used instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        configHome = xdg;
    } else if (!home.empty()) {
        configHome = home + "/.config";
    }
    if (!configHome.empty()) {
        std::string docs = readUserDirsDocuments(configHome + "/user-dirs.dirs", home);
        // An absolute entry in the user-dirs file works even without a home folder, so the test
        // for an empty home comes only after this.
        if (!docs.empty()) return docs;
    }
    if (home.empty()) return {};
    return withoutTrailingSlashes(home) + "/Documents";
}

// Lists system folders before the user's own, and the filter at the end keeps that order. The
// result is empty when none of the candidates exists.
std::vector<std::string> fontFolders() {
    std::vector<std::string> candidates = {"/usr/share/fonts", "/usr/local/share/fonts"};
    const std::string home = homeFolder();
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        candidates.push_back(std::string(data) + "/fonts");
    } else if (!home.empty()) {
        candidates.push_back(home + "/.local/share/fonts");
    }
    if (!home.empty()) candidates.push_back(home + "/.fonts");
    std::vector<std::string> result;
    for (const std::string& c : candidates) {
        if (isFolder(c)) result.push_back(c);
    }
    return result;
}

}  // namespace platform
