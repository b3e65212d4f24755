#pragma once
// Helpers of the file tests: a scratch folder and whole-file reads and writes.
#include <filesystem>
#include <string>
#include <vector>

namespace files_test {

using Bytes = std::vector<unsigned char>;

// A fresh empty folder below the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / relative, as a string.
    std::string file(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path& path, const Bytes& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);
Bytes readBytes(const std::filesystem::path& path);

Bytes toBytes(const std::string& text);
// count bytes of a fixed pseudo-random sequence (the same for a seed).
Bytes noise(std::size_t count, unsigned seed);
// count bytes that bzip2 shrinks well.
Bytes repetitive(std::size_t count);

}  // namespace files_test
