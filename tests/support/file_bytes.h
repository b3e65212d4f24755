#pragma once
// Whole-file reads and writes, and byte sequences for the file tests.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

// The whole content of a file; empty when it cannot be read.
std::string readWholeFile(const std::string& path);
// The whole file, or "" when it cannot be read.
std::string readFileBytes(const std::string& path);
// Writes the bytes to the file (replacing it).
void writeFileBytes(const std::string& path, const std::string& bytes);

// Writes (making the folders) or reads a whole file; throws when it cannot.
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);
Bytes readBytes(const std::filesystem::path& path);

Bytes toBytes(const std::string& text);
// count bytes of a fixed pseudo-random sequence (the same for a seed).
Bytes noise(std::size_t count, unsigned seed);
// count bytes that bzip2 shrinks well.
Bytes repetitive(std::size_t count);

}  // namespace testsupport
