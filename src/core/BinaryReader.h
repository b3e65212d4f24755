#pragma once
// Reads the game's binary encodings (little-endian 32-bit integers and floats,
// bytes, NUL-terminated Shift-JIS texts) from a whole file or a caller's buffer.
//
// Every read takes an offset: -1 reads at the cursor and moves it past what was
// read; any other value reads at that absolute offset and leaves the cursor.
// Reads are checked: one that does not fit inside the data (or a text without
// its NUL) sets the failure state, returns 0, "" or null and moves nothing.
// The failure state stays set, and every later read fails the same way, until
// clearFailure(); callers test failed() after a run of reads.
#include <cstdint>
#include <string>
#include <vector>

class BinaryReader {
public:
    // Reads the whole file; a file that cannot be read gives size 0.
    explicit BinaryReader(const std::string& path);
    // Reads the caller's buffer, which must outlive the reader.
    BinaryReader(const void* data, int size);
    virtual ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    unsigned char readByte(int offset = -1);
    int readInt(int offset = -1);
    float readFloat(int offset = -1);
    // A pointer to n bytes inside the data (no copy); null on failure.
    const char* readBytes(int n, int offset = -1);
    // A pointer to the NUL-terminated text inside the data; "" on failure.
    const char* readString(int offset = -1);

    int getSize() const { return size_; }
    const char* getData() const { return data_; }
    // Bytes from the cursor to the end (0 when the cursor lies outside).
    int remaining() const;
    bool failed() const { return failed_; }
    void clearFailure() { failed_ = false; }

    // The read position; callers skip data by adding to it.
    int cursor = 0;

private:
    // The start of n bytes at the offset (or the cursor), advancing the cursor
    // for -1; null (and the failure state) when they do not lie inside the data.
    const char* take(std::int64_t n, int offset);

    std::vector<char> owned_;  // the file's bytes when the reader read the file
    const char* data_ = nullptr;
    int size_ = 0;
    bool failed_ = false;
};
