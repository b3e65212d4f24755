#pragma once
// Reading what the game leaves behind: its logs and its "sys.dat".
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

// The lines of the log, in order, must include these (a ':' at the end of an
// expected line matches any line that begins with it).
::testing::AssertionResult linesInOrder(const std::string& log, const std::vector<std::string>& expected);

// The decimal text a "sys.dat" holds under a numbered key (a 32-bit key, a
// 32-bit length, the bytes); -1 when it has none.
int sysDatNumber(const std::string& sys, int key);

}  // namespace e2e
