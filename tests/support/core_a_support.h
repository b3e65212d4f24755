#pragma once
// A fresh folder for a test's files, removed with everything in it at the end.
#include <filesystem>
#include <string>

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path of a file in the folder, as a plain string.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// The whole content of a file; empty when it cannot be read.
std::string readWholeFile(const std::string& path);
