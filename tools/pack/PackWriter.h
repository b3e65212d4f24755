#pragma once
// The archive writer: builds pack archives that the game's PackFile reads.
// Used by mireva-pack, the tests and the benchmarks.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace pack {

using Bytes = std::vector<unsigned char>;

// Every failure of the writer and the tool: the text names the file and what
// is wrong.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Compression {
    Auto,    // bzip2 when that makes the stored bytes smaller
    Store,   // never
    Always,  // always bzip2
};

// The default key as bytes, and a key from 20 hexadecimal digits (throws
// PackError for anything else).
Bytes defaultKey();
Bytes parseKey(const std::string& hex);

// bzip2 (block size 9) of the bytes.
Bytes compress(const Bytes& data);

class PackWriter {
public:
    explicit PackWriter(Bytes key = defaultKey());

    // Adds a file under its index name (Shift-JIS, '\' between folders).
    // Names are written as given and in the order given.
    void add(const std::string& name, const Bytes& data, Compression mode = Compression::Auto);
    // Adds a record as it is: the unpacked size written to the index, the flag
    // byte, and the plain stored bytes (enciphered when written; padded with
    // zeros to whole blocks).
    void addRaw(const std::string& name, std::int32_t unpackedSize, unsigned char flag, const Bytes& plainStored);
    // Writes this file count in place of the number of entries.
    void setFileCount(std::int32_t count) {
        fileCount_ = count;
        fileCountSet_ = true;
    }

    std::size_t size() const { return entries_.size(); }
    bool contains(const std::string& name) const;

    // The plain index: for each entry the unpacked size, the NUL-terminated
    // name and the stored size; zero padding keeps the last entry readable and
    // makes the length a multiple of 8.
    Bytes plainIndex() const;
    // The records one after another: a flag byte and the enciphered bytes.
    Bytes dataArea() const;
    // The whole archive.
    Bytes build() const;
    // Writes the archive to a temporary file beside the path and renames it
    // over the path, so that no half archive is ever left behind.
    void write(const std::filesystem::path& path) const;

    const Bytes& key() const { return key_; }

private:
    struct Entry {
        std::string name;
        std::int32_t unpackedSize;
        unsigned char flag;
        Bytes stored;  // enciphered, whole blocks
    };
    Bytes key_;
    std::vector<Entry> entries_;
    std::int32_t fileCount_ = 0;
    bool fileCountSet_ = false;
};

// "PACK_FILE001", the file count, the index size, the index enciphered with
// the key (its length rounded up to whole blocks), then the data area.
Bytes assembleArchive(const Bytes& key, std::int32_t fileCount, const Bytes& plainIndex, const Bytes& dataArea);

// Writes bytes to a temporary file in the path's folder and renames it over
// the path.
void writeFileAtomically(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace pack
