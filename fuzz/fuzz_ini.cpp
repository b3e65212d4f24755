// The ini grammar of both stores, and the typed reads the game makes.
#include <string>

#include "FuzzInput.h"
#include "core/PropertyIni.h"
#include "core/TextProperty.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    // The bytes have no terminating null, so the size goes along with the pointer to both stores.
    const char* text = reinterpret_cast<const char*>(data);
    guarded([&] {
        PropertyIni ini(text, size);
        ini.get("system", "maxCG", nullptr);
        TextProperty store(text, size);
        // The empty name asks for the keys of a section without a name.
        for (const std::string& section : {std::string("window"), std::string("system"), std::string()}) {
            for (const std::string& key : store.getKeys(section)) {
                // Each value is read as all three types, so text such as "abc" also reaches the
                // number conversions.
                store.getString(section, key, "");
                store.getInt(section, key, 0);
                store.getFloat(section, key, 0.0f);
            }
        }
    });
    return 0;
}
