/*
 * Finds the font file for a name, keeps the answer in a cache shared by the whole process, and
 * opens a face from it. load() goes through resolveFont(), so objects using the same name share
 * one search. Changing the search places empties the cache but leaves open faces as they are.
 */
#include "graphics/FreeType.h"

#include <map>

#include "core/Logger.h"
#include "core/Message.h"
#include "platform/Encoding.h"

namespace {

struct FontRegistry {
    std::optional<platform::FontSearch> search;  // none: the default places
    // An empty value is a remembered miss: a missing font is searched for and logged once until
    // the cache is cleared.
    std::map<std::string, std::optional<platform::FontFile>> found;
};

FontRegistry& registry() {
    static FontRegistry r;
    return r;
}

std::string forLog(const std::string& utf8) {
    if (auto sjis = platform::utf8ToSjis(utf8)) return *sjis;
    return utf8;
}

}  // namespace

std::optional<platform::FontFile> resolveFont(const std::string& name) {
    FontRegistry& r = registry();
    if (auto it = r.found.find(name); it != r.found.end()) return it->second;
    if (!r.search) r.search = platform::defaultFontSearch();
    std::optional<platform::FontFile> file = platform::findFont(name, *r.search);
    if (file) {
        Logger::print(&g_mainLog, "font %s: %s index:%d (%s)", name.c_str(), forLog(file->path).c_str(), file->index,
                      file->via.c_str());
    } else {
        Logger::print(&g_mainLog, "font %s: no font found", name.c_str());
    }
    r.found.emplace(name, file);
    return file;
}

void setFontSearch(const platform::FontSearch& search) {
    registry().search = search;
    // Answers found in the former places would otherwise still be returned.
    registry().found.clear();
}

void resetFontSearch() {
    registry().search.reset();
    registry().found.clear();
}

void FreeType::load(const std::string& fileName, int size) {
    m_size = size;
    const std::optional<platform::FontFile> file = resolveFont(fileName);
    // fatal() has to end the call: file is dereferenced next, and the failure cases below have no
    // break.
    if (!file) g_message.fatal("FT_New_Face error: %s", fileName.c_str());
    switch (m_face.open(file->path, file->index)) {
        case platform::FontStatus::Ok:
            break;
        case platform::FontStatus::InitFailed:
            g_message.fatalText("FT_Init_FreeType error");
        case platform::FontStatus::OpenFailed:
            g_message.fatal("FT_New_Face error: %s", fileName.c_str());
        case platform::FontStatus::CharmapFailed:
        case platform::FontStatus::SizeFailed:
            g_message.fatal("FT_Select_Charmap error: %s", fileName.c_str());
    }
    // The division cuts to whole points before scaling to 1/64 units: size 30 gives 90 / 4 = 22
    // points, so 1408.
    if (!m_face.setCharSize(static_cast<long>(size * 3 / 4) * 64)) {
        g_message.fatal("FT_Set_Char_Size error: %s %d", fileName.c_str(), size);
    }
}
