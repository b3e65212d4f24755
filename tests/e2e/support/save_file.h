#pragma once
// An independent reader of the game's save files, written from the file
// layout alone (not with the game's own reader): the fixed header, the
// thumbnail, the comment, the date, the description and the chain of named
// blocks, each ending with its marker. Whatever does not follow the layout is
// named in `error`.
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct SaveFileBlock {
    std::string name;
    std::uint32_t size = 0;     // the body with its end marker
    std::size_t bodyStart = 0;  // offset of the body in the file
};

struct SaveFileLayout {
    std::string error;  // empty when the whole file follows the layout
    std::uint32_t headerSize = 0, thumbnailOffset = 0, headerThumbnailSize = 0;
    std::uint32_t version = 0;
    std::string thumbnail;  // the PNG bytes
    std::string comment;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::string description;
    std::vector<SaveFileBlock> blocks;

    std::vector<std::string> blockNames() const;
};

SaveFileLayout readSaveFile(const std::string& bytes);

}  // namespace e2e
