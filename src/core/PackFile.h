#pragma once
// One pack archive (".pck"): "PACK_FILE001", the file count, the index size N,
// the enciphered index, then one record per entry (a flag byte and the
// enciphered stored bytes; flag bit 0: the deciphered bytes are a bzip2 stream).
// The index is parsed and checked against the archive's real size when it is
// opened; entries are read, deciphered and decompressed at every request.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/FileHandle.h"

// The archive key compiled into the game and the pack tool. The window
// settings resource carries the same value as "archive"/"key", which the game
// uses in its place.
inline constexpr unsigned char kDefaultArchiveKey[10] = {0x5F, 0xAA, 0xA7, 0xF0, 0x98, 0xB1, 0xDA, 0xAC, 0xFC, 0xCA};
inline constexpr int kArchiveKeyLength = 10;

struct PackEntry {
    std::int32_t unpackedSize;  // the length handed out
    std::int32_t storedSize;    // the enciphered bytes behind the flag byte
    std::int32_t offset;        // of the record (flag byte) within the data area
};

class PackFile {
public:
    static constexpr char kMagic[] = "PACK_FILE001";
    static constexpr int kMagicLength = 12;
    static constexpr int kHeaderSize = 20;
    static constexpr int kMaxKeyLength = 400;

    enum class Result { Ok, Missing, Corrupt };

    // Opens and indexes the archive at a path on disk. A file that cannot be
    // opened, a wrong magic or a damaged index leaves it closed, and getError
    // says why.
    PackFile(const std::string& nativePath, const unsigned char* key, int keyLength);
    ~PackFile();

    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    bool isOpen() const { return open_; }
    const std::string& getError() const { return error_; }
    const std::string& getPath() const { return path_; }
    const std::map<std::string, PackEntry>& getIndex() const { return index_; }
    // The deciphered index length ("headsize"), N rounded up to a multiple of 8.
    std::int32_t getHeadSize() const { return headSize_; }

    // The entry of a name ('/' is read as '\'), or null.
    const PackEntry* findEntry(const std::string& name) const;

    // The entry's bytes, deciphered and decompressed, with a NUL after them
    // (not counted in size). Missing: the name is not in the index (or the
    // archive is closed). Corrupt: error says what is wrong with the entry.
    Result getFile(const std::string& name, std::unique_ptr<char[]>& buffer, std::size_t& size, std::string& error);

    // A stream over the same bytes as getFile: stored entries are deciphered
    // block by block as they are read, compressed ones are decompressed when
    // the stream is opened. Null with an empty error for a missing name, null
    // with the error for a damaged entry. Safe on any thread.
    std::unique_ptr<FileHandle> openEntry(const std::string& name, std::size_t& size, std::string& error) const;

private:
    bool readIndex(const unsigned char* key, int keyLength);
    Result readEntry(std::FILE* file, const PackEntry& entry, std::vector<unsigned char>& out,
                     std::string& error) const;

    bool open_ = false;
    std::string path_;
    std::string error_;
    std::map<std::string, PackEntry> index_;
    std::FILE* stream_ = nullptr;
    std::mutex streamLock_;
    std::int64_t fileSize_ = 0;
    std::int32_t dataStart_ = 0;
    std::int32_t headSize_ = 0;
    std::vector<unsigned char> key_;
};
