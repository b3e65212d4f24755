/*
 * Builds the shared test list on first use, whatever the static initialisation order.
 */
#include "TestList.h"

namespace config_test {

std::vector<TestFactory>& testClasses() {
    static std::vector<TestFactory> list;
    return list;
}

}  // namespace config_test
