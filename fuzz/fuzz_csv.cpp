// A CSV table read by the file manager from a loose file.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/FileManager.h"
#include "core/PackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    static FileManager files(0, kDefaultArchiveKey, kArchiveKeyLength);
    // The manager is static and lives across inputs, so its folder and category are set once and
    // only the file changes.
    static const bool ready = [] {
        files.setBaseDir(scratchFolder());
        files.addCategory("data", "data", false, false, false);
        return true;
    }();
    (void)ready;
    writeWholeFile(scratchFolder() + "/data/table.csv", data, size);
    guarded([&] {
        // Declared inside the guarded body, so a fatal report thrown midway still frees the rows.
        std::vector<std::vector<std::string>> rows;
        files.readCsv("data", "table.csv", rows);
    });
    return 0;
}
