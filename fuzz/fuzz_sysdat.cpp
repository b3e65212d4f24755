// "sys.dat": the system data file as start-up loads it, then read back.
#include "FuzzInput.h"
#include "core/BinProperty.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    const std::string path = scratchFolder() + "/sys.dat";
    writeWholeFile(path, data, size);
    guarded([&] {
        BinProperty sys(path);
        for (int key = -1; key < 8; ++key) sys.getInt(key, 0);
        sys.getString("marker");
        sys.setInt(1, 2);
    });
    return 0;
}
