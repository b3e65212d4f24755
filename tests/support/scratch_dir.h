#pragma once
// A fresh empty folder for a test's files under the system's temporary folder,
// removed with everything in it at the end of the scope.
#include <filesystem>
#include <string>

namespace testsupport {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path of a file in the folder, as a plain string.
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    std::string operator/(const std::string& name) const { return file(name); }

private:
    std::filesystem::path m_path;
};

}  // namespace testsupport
