/*
 * Loads a file or borrows a buffer and serves checked reads from it. The reads rely on take for
 * the range check, the cursor and the failure state; readString looks for the NUL first. Integers
 * are built from single bytes, so neither host byte order nor alignment matters, and readFloat
 * reuses their bits.
 */
#include "core/BinaryReader.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/PathUtil.h"

BinaryReader::BinaryReader(const std::string& path) {
    FILE* f = std::fopen(toDiskPath(path).c_str(), "rb");
    if (f == nullptr) return;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Sizes and offsets are ints, so a larger file is treated like one that cannot be read.
        if (owned_.size() + n > static_cast<std::size_t>(INT_MAX)) {
            owned_.clear();
            break;
        }
        owned_.insert(owned_.end(), buf, buf + n);
    }
    // The error flag must be read before fclose; a partly read file is then dropped as a whole.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) owned_.clear();
    owned_.shrink_to_fit();
    // Set after shrink_to_fit, which may move the storage.
    data_ = owned_.empty() ? nullptr : owned_.data();
    size_ = static_cast<int>(owned_.size());
}

BinaryReader::BinaryReader(const void* data, int size)
    : data_(static_cast<const char*>(data)), size_(data != nullptr && size > 0 ? size : 0) {}

BinaryReader::~BinaryReader() = default;

int BinaryReader::remaining() const { return cursor >= 0 && cursor <= size_ ? size_ - cursor : 0; }

const char* BinaryReader::take(std::int64_t n, int offset) {
    if (failed_) return nullptr;
    const std::int64_t at = offset == -1 ? cursor : offset;
    // The cursor is public and may lie outside the data, so the position is checked too. With size
    // 10 and position 8, n 2 passes and n 3 fails.
    if (n < 0 || at < 0 || at > size_ || n > size_ - at) {
        failed_ = true;
        return nullptr;
    }
    if (offset == -1) cursor = static_cast<int>(at + n);
    return data_ + at;
}

unsigned char BinaryReader::readByte(int offset) {
    const char* p = take(1, offset);
    return p != nullptr ? static_cast<unsigned char>(*p) : 0;
}

int BinaryReader::readInt(int offset) {
    const char* p = take(4, offset);
    if (p == nullptr) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    const std::uint32_t v =
        std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return static_cast<int>(v);
}

float BinaryReader::readFloat(int offset) {
    const std::uint32_t bits = static_cast<std::uint32_t>(readInt(offset));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

const char* BinaryReader::readBytes(int n, int offset) { return take(n, offset); }

const char* BinaryReader::readString(int offset) {
    if (failed_) return "";
    const std::int64_t at = offset == -1 ? cursor : offset;
    if (at < 0 || at >= size_) {
        failed_ = true;
        return "";
    }
    const void* nul = std::memchr(data_ + at, '\0', static_cast<std::size_t>(size_ - at));
    if (nul == nullptr) {
        failed_ = true;
        return "";
    }
    const std::int64_t length = static_cast<const char*>(nul) - (data_ + at);
    // Takes the NUL as well, so reading "ab" at the cursor moves it by 3, onto the next field.
    return take(length + 1, offset);
}
