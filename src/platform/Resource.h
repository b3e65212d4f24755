#pragma once
// The raw data resources carried inside the program (the files of resources/,
// embedded at build time and named by their file name without extension).
#include <cstddef>
#include <string_view>

namespace platform {

struct ResourceView {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    explicit operator bool() const { return data != nullptr && size != 0; }
};

// The resource of that name, or an empty view when the program carries none.
ResourceView findResource(std::string_view name);

}  // namespace platform
