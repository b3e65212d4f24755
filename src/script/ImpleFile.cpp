/*
 * Serves scripts' file requests by passing each one to the file manager with a fixed category. The
 * two text readers go through one helper that turns the loaded buffer into a string, while CSV
 * reading and writing hand their arguments straight on. A null file name becomes an empty one,
 * since a std::string must not be built from null.
 */
#include "script/ImpleFile.h"

#include <memory>

#include "core/FileManager.h"
#include "core/PathUtil.h"

bool ImpleFile::readText(const char* category, const char* file, std::string& out) {
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    // On failure out keeps its earlier content, so callers must test the result.
    if (!m_files.getText(category, file ? file : "", buffer, size)) return false;
    // The text ends at the NUL the file manager counts in size.
    out.assign(buffer.get(), size > 0 && buffer[size - 1] == '\0' ? size - 1 : size);
    return true;
}

bool ImpleFile::readDataFile(const char* file, std::string& out) { return readText("data", file, out); }

bool ImpleFile::readScriptFile(const char* file, std::string& out) { return readText("script", file, out); }

// Only backslashes count here: "a\b/c.scr" gives "b/c.scr", and a path ending in a backslash gives
// an empty name.
std::string ImpleFile::getFileName(const char* path) {
    const std::string text = path ? path : "";
    const std::size_t cut = text.rfind('\\');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

bool ImpleFile::readDataCsv(const char* file, std::vector<std::vector<std::string>>& rows) {
    return m_files.readCsv("data", file ? file : "", rows);
}

bool ImpleFile::writeScriptFile(const char* file, const char* buffer, unsigned length) {
    return m_files.writeText("script", file ? file : "", buffer, length);
}

std::vector<std::string> ImpleFile::listScriptFiles() {
    std::vector<std::string> names;
    const std::string folder = m_files.resolvePath("script", "");
    if (folder.empty()) return names;
    for (const std::string& path : findFiles(folder, "*.scr", false)) {
        // Either kind of slash ends the folder part here, unlike in getFileName.
        std::size_t cut = path.find_last_of("/\\");
        names.push_back(cut == std::string::npos ? path : path.substr(cut + 1));
    }
    return names;
}

bool ImpleFile::writeDataFile(const char* file, const char* buffer, unsigned length) {
    return m_files.writeText("data", file ? file : "", buffer, length);
}
