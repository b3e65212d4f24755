/*
 * Checks the game's log for lines in a given order and picks a number out of the bytes of its
 * "sys.dat".
 */
#include "e2e/support/game_files.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace e2e {

::testing::AssertionResult linesInOrder(const std::string& log, const std::vector<std::string>& expected) {
    std::istringstream in(log);
    std::size_t next = 0;
    // One pass with a cursor: other lines may lie between the expected ones, and each log line
    // meets at most one of them.
    for (std::string line; next < expected.size() && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const std::string& want = expected[next];
        const bool prefix = want.back() == ':';
        if (prefix ? line.rfind(want, 0) == 0 : line == want) ++next;
    }
    if (next == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing or out of order: \"" << expected[next] << "\"";
}

int sysDatNumber(const std::string& sys, int key) {
    auto int32 = [&](std::size_t at) {
        return int(std::uint8_t(sys[at])) | int(std::uint8_t(sys[at + 1])) << 8 | int(std::uint8_t(sys[at + 2])) << 16 |
               int(std::uint8_t(sys[at + 3])) << 24;
    };
    // The key is looked for at every byte offset, so a match counts only when a length of 1 to 12
    // that fits the data and digits follow.
    for (std::size_t at = 0; at + 8 < sys.size(); ++at) {
        if (int32(at) != key) continue;
        const int length = int32(at + 4);
        if (length <= 0 || length > 12 || at + 8 + std::size_t(length) > sys.size()) continue;
        const std::string text = sys.substr(at + 8, std::size_t(length));
        // The explicit 11 keeps the NUL in the set, so "42\0" passes and atoi stops at the NUL.
        if (text.find_first_not_of(std::string("0123456789\0", 11)) == std::string::npos)
            return std::atoi(text.c_str());
    }
    return -1;
}

}  // namespace e2e
