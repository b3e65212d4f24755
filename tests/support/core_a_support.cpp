/*
 * Makes a uniquely named folder for one test and deletes it with the object, and reads whole files
 * as raw bytes.
 */
#include "support/core_a_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

ScratchDir::ScratchDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    // Outside a running test gtest has no current test info, so the name falls back to "test".
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "mireva-" + std::string(test ? test->name() : "test") + "-" + std::to_string(random());
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
