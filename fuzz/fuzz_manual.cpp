// "manual.csv": read as the manual screen reads it, then every manual's gate
// (flags and once-only keys), the list and its first page names.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/BinProperty.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "scenes/ManualTable.h"

namespace {
constexpr int kPages = 3;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    fuzzFolders();
    writeCategoryFile("data", "manual.csv", data, size);
    guarded([&] {
        std::vector<std::vector<std::string>> rows;
        g_fileManager.readCsv("data", "manual.csv", rows);
        ManualTable table;
        table.parse(rows);
        FlagValue flags;
        BinProperty sysData(scratchFolder() + "/sys.dat");
        for (const auto& [id, entry] : table.getManuals()) {
            table.hasManual(id, &flags, &sysData);
            table.hasManual(id, nullptr, nullptr);
            for (int page = 0; page < kPages && page < entry.pageCount; ++page) entry.pageFile(page);
        }
        table.getList();
    });
    return 0;
}
