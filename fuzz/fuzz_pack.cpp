// A pack archive: its index when the category is registered, then every entry
// it lists, read whole and as a stream, as the game reads them.
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "core/FileManager.h"
#include "core/PackFile.h"

namespace {
// Far below the game's own limit: an entry may still claim all of it.
constexpr std::size_t kEntryLimit = std::size_t(16) << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    static FileManager files(1, kDefaultArchiveKey, kArchiveKeyLength);
    static const bool ready = [] {
        files.setBaseDir(scratchFolder());
        files.setEntryLimit(kEntryLimit);
        return true;
    }();
    (void)ready;
    writeWholeFile(scratchFolder() + "/data.pck", data, size);
    if (!files.addCategory("data", "data.pck", true, false, false)) return 0;
    PackFile pack(scratchFolder() + "/data.pck", kDefaultArchiveKey, kArchiveKeyLength);
    for (const auto& item : pack.getIndex()) {
        const std::string& name = item.first;
        guarded([&] {
            std::unique_ptr<char[]> buffer;
            std::size_t length = 0;
            files.getBinary("data", name, buffer, length);
        });
        std::size_t length = 0;
        if (auto handle = files.openHandle("data", name, length)) {
            std::vector<char> chunk(4096);
            while (handle->read(chunk.data(), chunk.size()) > 0) {}
        }
    }
    return 0;
}
