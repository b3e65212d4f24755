/*
 * Reads and writes whole files in binary mode and makes byte sequences for tests. The string
 * functions report no failure, while writeBytes and readBytes throw; writeText goes through
 * writeBytes and so also makes missing folders.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testsupport {

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string readFileBytes(const std::string& path) { return readWholeFile(path); }

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    // A bare file name has an empty parent path, so there is no folder to make.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeText(const std::filesystem::path& path, const std::string& text) { writeBytes(path, toBytes(text)); }

Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes noise(std::size_t count, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes out(count);
    // Keeps the low 8 bits of each draw.
    for (auto& b : out) b = static_cast<unsigned char>(gen());
    return out;
}

Bytes repetitive(std::size_t count) {
    Bytes out(count);
    // Repeats seven characters, shifted by 0, 1 or 2 per block of 4096 bytes: at i = 4096 the
    // index is 1 and the shift 1, so 'i' becomes 'j'.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>("mireva "[i % 7] + (i / 4096) % 3);
    return out;
}

}  // namespace testsupport
