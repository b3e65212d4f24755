// "cgevent.ini": read as the gallery reads it, then every entry's unlock test
// and the page counts of both lists.
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "core/BinProperty.h"
#include "core/FileManager.h"
#include "core/TextProperty.h"
#include "scenes/GalleryTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    // Has to come before the write below, which needs the "data" folder to exist.
    fuzzFolders();
    writeCategoryFile("data", "cgevent.ini", data, size);
    guarded([&] {
        std::unique_ptr<char[]> text;
        std::size_t length = 0;
        // A file that can't be read, or gives no buffer, ends this input quietly.
        if (!g_fileManager.getText("data", "cgevent.ini", text, length) || !text) return;
        TextProperty ini(text.get(), length);
        GalleryTable table;
        table.parse(ini);
        BinProperty sysData(scratchFolder() + "/sys.dat");
        // One stored value, so that the unlock tests don't run against an empty store only.
        sysData.setString("300", "1");
        for (const GalleryCg& cg : table.cgs) isGalleryUnlocked(cg.flag, &sysData);
        for (const GalleryEvent& event : table.events) isGalleryUnlocked(event.flag, &sysData);
        // Called for the arithmetic alone; a table without entries tests a count of zero.
        GalleryTable::pageCount(table.cgs.size());
        GalleryTable::pageCount(table.events.size());
    });
    return 0;
}
