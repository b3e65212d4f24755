#pragma once
// What the dungeon takes from a Tiled map: the size in tiles and pixels, and
// the walls of the layer "kabe" (values 0, 1 and 2; anything else reads 0).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TmxMap {
public:
    // Larger maps are no room of any dungeon; refusing them keeps a damaged
    // file from asking for gigabytes of grid.
    static constexpr int kMaxTiles = 1000;
    static constexpr int kMaxTileSize = 256;

    // Parses the text of a map; false with a description in error when it is
    // not a map this game can use.
    bool parse(const char* text, std::size_t size, std::string& error);

    int width = 0, height = 0;
    int tileWidth = 0, tileHeight = 0;
    std::vector<std::uint8_t> walls;  // width * height cells, row by row

    // A "gid" as Tiled writes it: leading blanks, an optional '-', decimal or "0x" hexadecimal.
    static long long parseGid(const char* text);
};
