#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>

namespace testsupport {

ScratchDir::ScratchDir() {
    // Test programs run in parallel: the name carries the test, a random number and a counter.
    static std::atomic<int> counter{0};
    std::random_device seed;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = "mireva-" + std::string(test ? test->name() : "test") + "-";
    // Parameterised tests are named "Case/param": the name must stay one folder.
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         (prefix + std::to_string(seed()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace testsupport
