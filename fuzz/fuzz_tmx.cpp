// A dungeon room's Tiled map as the dungeon reads it.
#include <string>

#include "FuzzInput.h"
#include "kari/dungeon/TmxMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    guarded([&] {
        TmxMap map;
        std::string error;
        if (map.parse(reinterpret_cast<const char*>(data), size, error) &&
            map.walls.size() != std::size_t(map.width) * std::size_t(map.height))
            __builtin_trap();  // a map must come with exactly one wall cell per tile
    });
    return 0;
}
