/*
 * Gives tests a scratch folder and an environment variable that last for one scope, plus raw
 * whole-file reads and writes. Both classes act in the constructor and undo it in the destructor,
 * so ScopedEnv objects for the same name must end in reverse order of creation.
 */
#include "support/core_b_support.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace coreb {

ScratchFolder::ScratchFolder() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("mireva-test-" + std::to_string(rd()));
        // False means the folder already exists, so a name in use leads to another draw and not to
        // a shared folder.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no scratch folder");
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied before the change, since setenv may invalidate getenv's pointer; old_ stays empty for
    // an unset variable.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace coreb
