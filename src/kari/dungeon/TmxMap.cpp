/*
 * Reads a map's XML into sizes and a wall grid. parse checks the four sizes first, because they
 * fix the number of cells, then fills the cells from the first layer named kabe. Numbers go
 * through parseGid, sizes as well as gids. Use the members only after parse returned true, since a
 * failure can come after some sizes are already stored.
 */
#include "kari/dungeon/TmxMap.h"

#include <cctype>
#include <pugixml.hpp>

namespace {

constexpr const char* kWallLayer = "kabe";

bool readSize(const pugi::xml_node& map, const char* name, int limit, int& out, std::string& error) {
    // A missing attribute gives an empty text, which parseGid reads as 0 and the range check
    // refuses.
    const long long value = TmxMap::parseGid(map.attribute(name).as_string(""));
    if (value <= 0 || value > limit) {
        error = std::string("map ") + name + " must be 1 to " + std::to_string(limit);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

}  // namespace

long long TmxMap::parseGid(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    // Clamped: a gid only matters when it is 0, 1 or 2.
    long long value = 0;
    for (; *text; ++text) {
        const int c = static_cast<unsigned char>(*text);
        int digit;
        if (std::isdigit(c)) digit = c - '0';
        else if (base == 16 && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
        else break;
        value = value * base + digit;
        // Clamping at each digit keeps the next multiplication, by 16 at most, far within long
        // long. "0x1F" runs 1, then 1 * 16 + 15 = 31.
        if (value > (1LL << 40)) value = 1LL << 40;
    }
    return negative ? -value : value;
}

bool TmxMap::parse(const char* text, std::size_t size, std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text, size);
    if (!parsed) {
        error = std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
        return false;
    }
    const pugi::xml_node map = doc.child("map");
    if (!map) {
        error = "no element map";
        return false;
    }
    if (!readSize(map, "width", kMaxTiles, width, error) || !readSize(map, "height", kMaxTiles, height, error) ||
        !readSize(map, "tilewidth", kMaxTileSize, tileWidth, error) ||
        !readSize(map, "tileheight", kMaxTileSize, tileHeight, error))
        return false;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Cells start free, so a map without the layer, or with too few tiles, has no walls there.
    walls.assign(cells, 0);
    for (const pugi::xml_node layer : map.children("layer")) {
        if (std::string(layer.attribute("name").as_string("")) != kWallLayer) continue;
        const pugi::xml_node data = layer.child("data");
        if (data.attribute("encoding")) {
            error = "layer kabe must hold XML tiles, not encoded data";
            return false;
        }
        std::size_t i = 0;
        for (const pugi::xml_node tile : data.children("tile")) {
            if (i >= cells) break;
            // A tile without a gid still takes its cell, so the tiles after it keep their places.
            const long long gid = tile.attribute("gid") ? parseGid(tile.attribute("gid").as_string("")) : 0;
            walls[i++] = (gid >= 0 && gid <= 2) ? static_cast<std::uint8_t>(gid) : 0;
        }
        break;  // only the first wall layer counts
    }
    return true;
}
