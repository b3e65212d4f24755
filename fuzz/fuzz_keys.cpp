// "key.cfg" read by the input device, and the same bytes as "keycode.csv".
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/FileManager.h"
#include "input/InputDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    const std::string path = scratchFolder() + "/key.cfg";
    writeWholeFile(path, data, size);
    guarded([&] {
        // Made anew for each input, so no key settings carry over from the one before.
        InputDevice input;
        input.init(0, path);
        std::vector<std::string> lines;
        std::string line;
        // Splits at '\n' only, so a '\r' stays in its line. The last piece is added after the
        // loop: "a\n" gives "a" and an empty line, and an empty input gives one empty line.
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(data[i]);
            }
        }
        lines.push_back(line);
        std::vector<std::vector<std::string>> rows;
        FileManager::parseCsv(lines, rows);
        input.loadKeyCodeNames(rows);
        // Asks for every code from 0 to 255, whether or not the table named it.
        for (int code = 0; code < 256; ++code) input.getKeyName(code);
    });
    return 0;
}
