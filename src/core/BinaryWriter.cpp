/*
 * Appends bytes through a pointer that aims at the writer's own vector or the caller's, so the
 * methods work the same for both. writeInt32 needs only a vector and can be mixed with a writer
 * through getBytes(). writeFile passes the collected bytes to the current FileWriter.
 */
#include "core/BinaryWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/FileWriter.h"
#include "core/PathUtil.h"

BinaryWriter::BinaryWriter() : bytes_(&own_) {}

BinaryWriter::BinaryWriter(std::vector<char>& bytes) : bytes_(&bytes) {}

BinaryWriter::~BinaryWriter() = default;

void BinaryWriter::writeByte(unsigned char value) { bytes_->push_back(static_cast<char>(value)); }

void BinaryWriter::writeBytes(const void* data, std::size_t n) {
    if (n == 0) return;
    const char* src = static_cast<const char*>(data);
    std::vector<char>& v = *bytes_;
    const char* begin = v.data();
    const bool inside = !v.empty() && src >= begin && src < begin + v.size();
    if (inside) {
        // Growing may move the storage: keep the source as an offset.
        const std::size_t from = static_cast<std::size_t>(src - begin);
        const std::size_t old = v.size();
        v.resize(old + n);
        // Both positions are computed anew from v.data(), since the resize may have left src
        // dangling.
        std::memmove(v.data() + old, v.data() + from, n);
    } else {
        v.insert(v.end(), src, src + n);
    }
}

bool BinaryWriter::writeFile(const std::string& path) const {
    if (path.empty()) return false;
    const std::vector<char>& v = *bytes_;
    return FileWriter::current().replaceFile(toDiskPath(path), v.data(), v.size());
}

void writeInt32(int value, std::vector<char>& out) {
    // Unsigned, so negative values shift cleanly: 258 gives the bytes 2, 1, 0, 0 and -1 gives four
    // times 0xFF.
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.insert(out.end(), bytes, bytes + 4);
}
