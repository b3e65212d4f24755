/*
 * Reads files through a position kept in the base class. seek() moves only pos_ and touches no
 * stream; each read() clips its request with available() and advances pos_ by the bytes it
 * delivered.
 */
#include "core/FileHandle.h"

#include <cstring>
#include <filesystem>
#include <limits>

bool FileHandle::seek(std::int64_t offset, bool relative) {
    std::int64_t target = offset;
    if (relative) {
        // Keeps the sum within the signed 64-bit range: the limit is the largest int64 less pos_.
        if (offset > 0 && static_cast<std::uint64_t>(offset) > std::numeric_limits<std::uint64_t>::max() / 2 - pos_) {
            return false;
        }
        target = static_cast<std::int64_t>(pos_) + offset;
    }
    if (target < 0) {
        return false;
    }
    pos_ = static_cast<std::size_t>(target);
    return true;
}

// bytes.size() is read before the move, because the base class is initialised before bytes_.
MemoryFileHandle::MemoryFileHandle(std::vector<unsigned char> bytes)
    : FileHandle(bytes.size()), bytes_(std::move(bytes)) {}

std::size_t MemoryFileHandle::read(void* buffer, std::size_t n) {
    const std::size_t count = available(n);
    if (count != 0) {
        std::memcpy(buffer, bytes_.data() + pos_, count);
        pos_ += count;
    }
    return count;
}

std::unique_ptr<LooseFileHandle> LooseFileHandle::open(const std::string& nativePath) {
    std::error_code ec;
    // fopen can succeed on a folder, so the type is checked first.
    if (!std::filesystem::is_regular_file(nativePath, ec)) {
        return nullptr;
    }
    std::FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);  // a folder or something else that cannot be read as a file
        return nullptr;
    }
    return std::unique_ptr<LooseFileHandle>(new LooseFileHandle(file, static_cast<std::size_t>(length)));
}

LooseFileHandle::~LooseFileHandle() { std::fclose(file_); }

std::size_t LooseFileHandle::read(void* buffer, std::size_t n) {
    const std::size_t count = available(n);
    if (count == 0) {
        return 0;
    }
    // The stream is positioned here on every read, which is how an earlier seek() takes effect.
    if (std::fseek(file_, static_cast<long>(pos_), SEEK_SET) != 0) {
        return 0;
    }
    const std::size_t got = std::fread(buffer, 1, count, file_);
    pos_ += got;
    return got;
}
