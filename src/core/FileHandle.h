#pragma once
// A read-only stream over one file's bytes as the game sees them: a loose file,
// or an archive entry deciphered (and decompressed) on the fly. Every handle
// owns its own file stream, so handles may be read on other threads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class FileHandle {
public:
    virtual ~FileHandle() = default;

    // Reads up to n bytes at the position and advances past them; 0 at or past
    // the end.
    virtual std::size_t read(void* buffer, std::size_t n) = 0;
    // Moves the position (from the start, or from the position when relative).
    // A position past the end is allowed (reads then give nothing); a negative
    // one is refused with false.
    bool seek(std::int64_t offset, bool relative);
    std::size_t getSize() const { return size_; }
    std::size_t getPos() const { return pos_; }

protected:
    explicit FileHandle(std::size_t size) : size_(size) {}
    // Bytes left from the position, at most n.
    std::size_t available(std::size_t n) const { return pos_ >= size_ ? 0 : std::min(n, size_ - pos_); }

    std::size_t size_;
    std::size_t pos_ = 0;
};

// A whole file held in memory (decompressed archive entries).
class MemoryFileHandle : public FileHandle {
public:
    explicit MemoryFileHandle(std::vector<unsigned char> bytes);
    std::size_t read(void* buffer, std::size_t n) override;

private:
    std::vector<unsigned char> bytes_;
};

// A loose file read through its own stream.
class LooseFileHandle : public FileHandle {
public:
    // Opens the file at a path on disk (UTF-8); null when it cannot be opened.
    static std::unique_ptr<LooseFileHandle> open(const std::string& nativePath);
    ~LooseFileHandle() override;
    std::size_t read(void* buffer, std::size_t n) override;

private:
    LooseFileHandle(std::FILE* file, std::size_t size) : FileHandle(size), file_(file) {}
    std::FILE* file_;
};
