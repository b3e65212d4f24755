/*
 * Turns the text of a texture atlas into pages and regions, line by line. After a blank line or at
 * the start, a name opens a page; the following "key: value" lines belong to it until the next
 * name opens a region, which then takes the keys. A blank line closes both. The loader is called
 * once for a page, when its first region begins or, for a page without regions, after the last
 * line. A malformed line throws AtlasError from the helpers, which parse turns into an error text
 * and a null result.
 */
#include "skeleton/Atlas.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace skel {

namespace {

// Thrown by the helpers with only the reason; parse catches just this type and adds the file name
// and line number.
struct AtlasError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Gives at least one part, even for an empty text, so readPageKey may use the first part untested.
std::vector<std::string_view> splitValues(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = s.find(',', start);
        out.push_back(trim(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

int toInt(std::string_view s, const std::string& what) {
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars reports overflow through ec but stops quietly at the first other character, so
    // the end test is what rejects "12px".
    if (ec != std::errc() || end != s.data() + s.size()) throw AtlasError(what + " is not a number: " + std::string(s));
    return value;
}

// A "key: a, b" line's values as integers; count of them required.
std::vector<int> toInts(std::string_view value, std::size_t count, const std::string& key, bool allowNegative) {
    const auto parts = splitValues(value);
    // Surplus values are ignored: "1, 2, 3" passes where two are needed.
    if (parts.size() < count) throw AtlasError("\"" + key + "\" needs " + std::to_string(count) + " numbers");
    std::vector<int> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(toInt(parts[i], "\"" + key + "\""));
        if (!allowNegative && out.back() < 0) throw AtlasError("\"" + key + "\" is negative");
    }
    return out;
}

std::string pagePath(const std::string& dir, const std::string& name, const std::string& pictureOverride) {
    // The override is the whole path, without dir, and holds for each page of the atlas.
    if (!pictureOverride.empty()) return pictureOverride;
    if (dir.empty()) return name;
    const char last = dir.back();
    return (last == '/' || last == '\\') ? dir + name : dir + "/" + name;
}

// Hands out the lines as views into the text, which must outlive the reader and those views. A
// position one past the text size means that the end was reached.
class AtlasReader {
public:
    AtlasReader(std::string_view text) : m_text(text) {}

    // The next line, without its line end; false at the end of the text.
    bool next(std::string_view& line) {
        if (m_pos > m_text.size() || (m_pos == m_text.size() && m_text.empty())) return false;
        // A text that ends in a line feed arrives here; the end is reported without an extra empty
        // line.
        if (m_pos == m_text.size()) {
            m_pos = m_text.size() + 1;
            return false;
        }
        const std::size_t end = m_text.find('\n', m_pos);
        line = m_text.substr(m_pos, end == std::string_view::npos ? std::string_view::npos : end - m_pos);
        m_pos = end == std::string_view::npos ? m_text.size() + 1 : end + 1;
        // Counts only lines handed out, so an error found at the end of the text names the last
        // line.
        ++m_line;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
    int lineNumber() const { return m_line; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 0;
};

// Splits "key: value"; false for a line without a colon (a name).
bool keyValue(std::string_view line, std::string& key, std::string_view& value) {
    // The first colon decides, so a value may hold more of them, but a name with a colon is taken
    // for a key.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    key = std::string(trim(line.substr(0, colon)));
    value = trim(line.substr(colon + 1));
    return true;
}

// Keys other than these four are skipped without an error.
void readPageKey(AtlasPage& page, const std::string& key, std::string_view value) {
    if (key == "size") {
        const auto v = toInts(value, 2, key, false);
        page.width = v[0];
        page.height = v[1];
    } else if (key == "format") {
        page.format = std::string(value);
    } else if (key == "filter") {
        const auto parts = splitValues(value);
        page.minFilter = std::string(parts[0]);
        // A single filter name serves both directions.
        page.magFilter = std::string(parts.size() > 1 ? parts[1] : parts[0]);
    } else if (key == "repeat") {
        page.repeat = std::string(value);
    }
}

// Unknown keys are skipped here too. A repeated key overwrites the earlier value.
void readRegionKey(AtlasRegion& region, const std::string& key, std::string_view value) {
    if (key == "rotate") {
        // 2.x atlases write true or false, later exporters the angle.
        if (value == "true" || value == "90") region.rotate = true;
        else if (value == "false" || value == "0") region.rotate = false;
        else throw AtlasError("\"rotate\" is neither true, false, 90 nor 0: " + std::string(value));
    } else if (key == "xy") {
        const auto v = toInts(value, 2, key, false);
        region.x = v[0];
        region.y = v[1];
    } else if (key == "size") {
        const auto v = toInts(value, 2, key, false);
        region.width = v[0];
        region.height = v[1];
    } else if (key == "orig") {
        const auto v = toInts(value, 2, key, false);
        region.originalWidth = v[0];
        region.originalHeight = v[1];
    } else if (key == "offset") {
        // Unlike the sizes and xy, offset and index may be negative.
        const auto v = toInts(value, 2, key, true);
        region.offsetX = v[0];
        region.offsetY = v[1];
    } else if (key == "index") {
        region.index = toInts(value, 1, key, true)[0];
    }
}

// Completes a region once its keys have been read: fills in a missing original size, checks the
// region against its page and computes the texture coordinates.
void finishRegion(AtlasRegion& region) {
    const AtlasPage& page = *region.page;
    if (region.originalWidth == 0 && region.originalHeight == 0) {
        region.originalWidth = region.width;
        region.originalHeight = region.height;
    }
    // A rotated region lies on its side in the page: width 30 and height 10 take up 10 by 30. With
    // x 20 on a page 100 wide, u is 0.2 and u2 is 0.3.
    const int packedWidth = region.rotate ? region.height : region.width;
    const int packedHeight = region.rotate ? region.width : region.height;
    // A page without a size skips the check and the division by zero below.
    if (page.width > 0 && page.height > 0) {
        // The sums are made in 64 bits because two large ints could overflow; once they pass, the
        // int sums below fit as well.
        if (int64_t(region.x) + packedWidth > page.width || int64_t(region.y) + packedHeight > page.height)
            throw AtlasError("region \"" + region.name + "\" lies outside its page");
        region.u = float(region.x) / float(page.width);
        region.v = float(region.y) / float(page.height);
        region.u2 = float(region.x + packedWidth) / float(page.width);
        region.v2 = float(region.y + packedHeight) / float(page.height);
    }
}

}  // namespace

// Also runs when parse fails, and so unloads the pages loaded before the error. The loader must
// therefore outlive the atlas.
Atlas::~Atlas() {
    if (!m_loader) return;
    for (auto& page : m_pages)
        if (page->loaded) m_loader->unloadPage(*page);
}

std::unique_ptr<Atlas> Atlas::parse(std::string_view text, const std::string& fileName, const std::string& dir,
                                    const std::string& pictureOverride, AtlasTextureLoader* loader,
                                    std::string& error) {
    std::unique_ptr<Atlas> atlas(new Atlas(loader));
    AtlasReader reader(text);
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    std::string_view line;
    try {
        for (;;) {
            const bool more = reader.next(line);
            const std::string_view t = more ? trim(line) : std::string_view();
            if (!more || t.empty()) {
                // The end of the text is handled like a blank line, so the last region is finished
                // without one. An error found here carries the number of the line that closed the
                // region.
                if (region) finishRegion(*region);
                region = nullptr;
                page = nullptr;
                if (!more) break;
                continue;
            }
            std::string key;
            std::string_view value;
            const bool isKey = keyValue(t, key, value);
            if (!page) {
                if (isKey) throw AtlasError("a page picture name is expected");
                atlas->m_pages.push_back(std::make_unique<AtlasPage>());
                // Pages and regions are held by unique_ptr, so this pointer and region->page stay
                // valid while the vectors grow.
                page = atlas->m_pages.back().get();
                page->name = std::string(t);
                continue;
            }
            if (!isKey) {
                // The first region name ends the page's keys, so the loader sees the size, format,
                // filter and repeat that were given.
                if (!page->loaded && loader) {
                    page->loaded = true;
                    loader->loadPage(*page, pagePath(dir, page->name, pictureOverride));
                }
                if (region) finishRegion(*region);
                atlas->m_regions.push_back(std::make_unique<AtlasRegion>());
                region = atlas->m_regions.back().get();
                region->name = std::string(t);
                region->page = page;
                continue;
            }
            if (region) readRegionKey(*region, key, value);
            else readPageKey(*page, key, value);
        }
        // A page without regions still gets its texture.
        if (loader)
            for (auto& p : atlas->m_pages)
                if (!p->loaded) {
                    p->loaded = true;
                    loader->loadPage(*p, pagePath(dir, p->name, pictureOverride));
                }
    } catch (const AtlasError& e) {
        error = fileName + " line " + std::to_string(reader.lineNumber()) + ": " + e.what();
        return nullptr;
    }
    return atlas;
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    // Of several regions with the same name the first in the file is found. The atlas keeps
    // ownership of the result.
    for (const auto& r : m_regions)
        if (r->name == name) return r.get();
    return nullptr;
}

}  // namespace skel
