#pragma once
// Test helpers of the core services: a scratch folder and an environment
// variable set for one scope.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace coreb {

// A fresh empty folder under the system's temporary folder, removed with its
// contents at the end of the scope.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The folder joined with a name, as a string.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Sets (or with nullopt unsets) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Writes the bytes to the file (replacing it).
void writeFileBytes(const std::string& path, const std::string& bytes);
// The whole file, or "" when it cannot be read.
std::string readFileBytes(const std::string& path);

}  // namespace coreb
