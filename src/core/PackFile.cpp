/*
 * Opens a pack archive, builds a map from names to record positions and serves entries from it.
 * The constructor reads the index once; after that the key and the map stay unchanged, so lookups
 * take no lock. getFile reads through the shared stream_ under streamLock_, while openEntry opens
 * a stream of its own for each entry found. Both locate the flag byte at dataStart_ plus the
 * entry's offset. A compressed entry is unpacked whole by readEntry; a stored one is read whole by
 * getFile or deciphered in chunks by PackEntryHandle.
 */
#include "core/PackFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/BZLib.h"
#include "core/Crypt.h"
#include "core/Logger.h"

namespace {

// Little-endian: the bytes 00 01 00 00 give 256. Widening to unsigned first keeps the top byte's
// shift out of the sign bit.
std::int32_t readLe32(const unsigned char* b) {
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                                     (std::uint32_t(b[3]) << 24));
}

// Both values travel as long long, so every conversion in fmt must be %lld; values the format does
// not use are ignored.
std::string format(const char* fmt, long long a = 0, long long b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

// Index names use '\' between folders; callers may write '/' (never a
// Shift-JIS trail byte, so the swap is safe).
std::string indexName(const std::string& name) {
    std::string out = name;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// Ciphertext is handled in 8-byte blocks: 13 becomes 16, while 16 and 0 stay as they are.
std::size_t roundUp8(std::size_t n) { return (n + 7) / 8 * 8; }

// Seeking and reading are two steps on the file's position, so a stream shared between threads
// needs a lock around the call. A short read counts as failure.
bool readAt(std::FILE* file, std::int64_t pos, void* out, std::size_t n) {
    if (std::fseek(file, static_cast<long>(pos), SEEK_SET) != 0) {
        return false;
    }
    return n == 0 || std::fread(out, 1, n, file) == n;
}

// A stored entry read through its own stream; blocks are deciphered as they
// are reached (ECB lets any block be deciphered on its own).
class PackEntryHandle : public FileHandle {
public:
    // Takes over the file and closes it in the destructor. start is the first enciphered byte,
    // behind the flag byte; size must not exceed stored.
    PackEntryHandle(std::FILE* file, std::int64_t start, std::size_t stored, std::size_t size,
                    const std::vector<unsigned char>& key)
        : FileHandle(size),
          file_(file),
          start_(start),
          stored_(stored),
          crypt_(key.data(), static_cast<int>(key.size())) {}
    ~PackEntryHandle() override { std::fclose(file_); }

    std::size_t read(void* buffer, std::size_t n) override {
        std::size_t count = available(n);
        auto* out = static_cast<unsigned char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            // An empty chunk_ also lands here, which covers the first read and a read after a
            // failed load.
            if (pos_ < chunkStart_ || pos_ >= chunkStart_ + chunk_.size()) {
                // A chunk must start on a block boundary: position 20003 loads from 20000 and
                // copying begins at byte 3 of the chunk. A failed load ends the read with the
                // bytes copied so far.
                if (!loadChunk(pos_ / 8 * 8)) {
                    break;
                }
            }
            const std::size_t from = pos_ - chunkStart_;
            const std::size_t take = std::min(count - done, chunk_.size() - from);
            std::memcpy(out + done, chunk_.data() + from, take);
            done += take;
            pos_ += take;
        }
        return done;
    }

private:
    static constexpr std::size_t kChunk = 16384;

    bool loadChunk(std::size_t at) {
        const std::size_t end = std::min(roundUp8(stored_), at + kChunk);
        chunk_.assign(end - at, 0);
        chunkStart_ = at;
        // With 13 stored bytes the chunk is 16 long, 13 come from the file and the last 3 stay
        // zero, so that the final block is complete for decryptBlocks.
        const std::size_t present = std::min(end, stored_) - at;  // bytes that lie in the file
        if (!readAt(file_, start_ + static_cast<std::int64_t>(at), chunk_.data(), present)) {
            // Drops the half-read bytes, so that a later read loads again instead of handing out
            // undeciphered data.
            chunk_.clear();
            return false;
        }
        crypt_.decryptBlocks(chunk_.data(), chunk_.size());
        return true;
    }

    std::FILE* file_;
    std::int64_t start_;
    std::size_t stored_;
    Crypt crypt_;
    // Deciphered bytes of the entry, beginning at chunkStart_.
    std::vector<unsigned char> chunk_;
    std::size_t chunkStart_ = 0;
};

}  // namespace

PackFile::PackFile(const std::string& nativePath, const unsigned char* key, int keyLength) : path_(nativePath) {
    if (keyLength <= 0 || keyLength > kMaxKeyLength || key == nullptr) {
        error_ = format("PackFile::PackFile keylength error:%lld", keyLength);
        return;
    }
    key_.assign(key, key + keyLength);
    std::error_code ec;
    // Refuses folders, which fopen can open for reading on some systems; with ec a failed query
    // does not throw.
    if (!std::filesystem::is_regular_file(nativePath, ec)) {
        error_ = "cannot be opened";
        return;
    }
    stream_ = std::fopen(nativePath.c_str(), "rb");
    if (stream_ == nullptr) {
        error_ = "cannot be opened";
        return;
    }
    // The index may fail after some entries were added, so a failure also empties the map and
    // leaves no stream for the destructor to close.
    open_ = readIndex(key_.data(), keyLength);
    if (!open_) {
        std::fclose(stream_);
        stream_ = nullptr;
        index_.clear();
    }
}

PackFile::~PackFile() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

bool PackFile::readIndex(const unsigned char* key, int keyLength) {
    if (std::fseek(stream_, 0, SEEK_END) != 0 || (fileSize_ = std::ftell(stream_)) < 0) {
        error_ = "cannot be read";
        return false;
    }
    unsigned char header[kHeaderSize];
    std::size_t got = 0;
    if (std::fseek(stream_, 0, SEEK_SET) == 0) {
        got = std::fread(header, 1, kHeaderSize, stream_);
    }
    // The magic is tested before the full header length, so a file of 12 to 19 bytes that begins
    // correctly is reported as truncated and not as a foreign file.
    if (got < static_cast<std::size_t>(kMagicLength) || std::memcmp(header, kMagic, kMagicLength) != 0) {
        error_ = "not a pack archive (no \"PACK_FILE001\")";
        return false;
    }
    if (got < static_cast<std::size_t>(kHeaderSize)) {
        error_ = format("truncated header (%lld bytes)", fileSize_);
        return false;
    }
    const std::int32_t fileCount = readLe32(header + 12);
    const std::int32_t indexSize = readLe32(header + 16);
    if (fileCount < 0) {
        error_ = format("negative file count %lld", fileCount);
        return false;
    }
    // The sum is made in 64 bits so that a huge size cannot overflow, and the test comes before
    // the allocation, which is thus bounded by the file's size.
    if (indexSize < 0 || kHeaderSize + static_cast<std::int64_t>(indexSize) > fileSize_) {
        error_ = format("index size %lld runs past the end of the file (%lld bytes)", indexSize, fileSize_);
        return false;
    }

    std::vector<unsigned char> sealed(static_cast<std::size_t>(indexSize));
    if (!readAt(stream_, kHeaderSize, sealed.data(), sealed.size())) {
        error_ = "cannot read the index";
        return false;
    }
    std::vector<unsigned char> plain;
    const std::size_t length = Crypt(key, keyLength).decrypt(sealed.data(), plain, sealed.size());
    headSize_ = static_cast<std::int32_t>(length);
    dataStart_ = kHeaderSize + indexSize;
    Logger::print(&g_mainLog, "headsize:%d", headSize_);

    std::size_t cursor = 0;
    // The index holds no positions: each record's offset is the sum of the records before it, so
    // entries must be walked in index order.
    std::int64_t offset = 0;
    std::int32_t taken = 0;
    while (cursor + 12 < length && taken < fileCount) {
        const std::int32_t unpacked = readLe32(plain.data() + cursor);
        const auto* nameStart = reinterpret_cast<const char*>(plain.data() + cursor + 4);
        // Bytes left behind the 4-byte unpacked size; they must hold the name, its NUL and the
        // 4-byte stored size. A name of 5 bytes needs 10.
        const std::size_t room = length - cursor - 4;
        const void* nul = std::memchr(nameStart, 0, room);
        const std::size_t nameLength =
            nul == nullptr ? room : static_cast<std::size_t>(static_cast<const char*>(nul) - nameStart);
        if (nameLength + 1 + 4 > room) {
            break;  // the name or the stored size would run past the index
        }
        const std::int32_t stored = readLe32(plain.data() + cursor + 4 + nameLength + 1);
        std::string name(nameStart, nameLength);
        if (unpacked < 0 || stored < 0) {
            error_ =
                "entry \"" + name + "\": " + format("negative size (unpacked %lld, stored %lld)", unpacked, stored);
            return false;
        }
        // The 1 is the flag byte. Checking here lets a damaged size fail when the archive is
        // opened, before a reader allocates memory for it.
        if (dataStart_ + offset + 1 + stored > fileSize_) {
            error_ = "entry \"" + name + "\": " +
                     format("runs past the end of the file (stored %lld bytes at %lld)", stored, dataStart_ + offset);
            return false;
        }
        Logger::print(&g_mainLog, "%s: file=%d, pos=%d, len=%d start=%d", name.c_str(), stored,
                      static_cast<int>(offset), unpacked, static_cast<int>(offset + headSize_));
        // emplace keeps the first entry of a repeated name; the later one still counts and still
        // moves offset past its record.
        index_.emplace(std::move(name), PackEntry{unpacked, stored, static_cast<std::int32_t>(offset)});
        // A record with 16 stored bytes takes 17, so the next one starts 17 further on.
        offset += static_cast<std::int64_t>(stored) + 1;
        // 9 is the two 4-byte sizes and the NUL: the name "a.txt" advances the cursor by 14.
        cursor += nameLength + 9;
        ++taken;
    }
    if (taken < fileCount) {
        // Damaged, or sealed with another key: either way nothing can be trusted.
        error_ = format("the index holds %lld of its %lld entries (damaged, or another key)", taken, fileCount);
        return false;
    }
    return true;
}

// The pointer refers into index_, which does not change after construction, so it stays valid as
// long as the PackFile. The lookup is case-sensitive.
const PackEntry* PackFile::findEntry(const std::string& name) const {
    if (!open_) {
        return nullptr;
    }
    auto it = index_.find(indexName(name));
    return it == index_.end() ? nullptr : &it->second;
}

// Works on the stream it is given, so the caller decides on locking: getFile holds streamLock_,
// openEntry passes a private stream.
PackFile::Result PackFile::readEntry(std::FILE* file, const PackEntry& entry, std::vector<unsigned char>& out,
                                     std::string& error) const {
    const std::int64_t at = dataStart_ + static_cast<std::int64_t>(entry.offset);
    const std::size_t stored = static_cast<std::size_t>(entry.storedSize);
    // For 13 stored bytes this makes 17: 14 are read and 3 stay zero. Without the flag byte, 16
    // remain, two whole blocks.
    std::vector<unsigned char> bytes(roundUp8(stored) + 1, 0);
    // The flag byte and the stored bytes in one read.
    if (!readAt(file, at, bytes.data(), stored + 1)) {
        error = "cannot be read (the archive is shorter than its index says)";
        return Result::Corrupt;
    }
    const unsigned char flag = bytes[0];
    // The flag byte is not enciphered; it must go first so that the blocks line up with the start
    // of the ciphertext.
    bytes.erase(bytes.begin());
    Crypt(key_.data(), static_cast<int>(key_.size())).decryptBlocks(bytes.data(), bytes.size());

    const std::size_t unpacked = static_cast<std::size_t>(entry.unpackedSize);
    if (flag & 1) {
        const int rc = BZLib::decompress(bytes.data(), bytes.size(), out, unpacked);
        if (rc < 0) {
            error = std::string("bzip2 ") + BZLib::errorName(rc);
            return Result::Corrupt;
        }
        return Result::Ok;
    }
    // Must precede the resize, which would otherwise lengthen the data with bytes the entry does
    // not have. An unpacked size below the stored one just cuts the tail.
    if (unpacked > stored) {
        error = format("unpacked size %lld exceeds the stored size %lld", entry.unpackedSize, entry.storedSize);
        return Result::Corrupt;
    }
    bytes.resize(unpacked);
    out = std::move(bytes);
    return Result::Ok;
}

PackFile::Result PackFile::getFile(const std::string& name, std::unique_ptr<char[]>& buffer, std::size_t& size,
                                   std::string& error) {
    size = 0;
    const PackEntry* entry = findEntry(name);
    if (entry == nullptr) {
        return Result::Missing;
    }
    std::vector<unsigned char> bytes;
    Result result;
    {
        // Keeps another getFile from moving the position between the seek and the read; the copy
        // below needs no lock.
        std::lock_guard<std::mutex> lock(streamLock_);
        result = readEntry(stream_, *entry, bytes, error);
    }
    if (result != Result::Ok) {
        return result;
    }
    // The extra byte holds the NUL, so an empty entry still gives a valid empty string. On failure
    // buffer is left as it was.
    buffer.reset(new char[bytes.size() + 1]);
    if (!bytes.empty()) {
        std::memcpy(buffer.get(), bytes.data(), bytes.size());
    }
    buffer[bytes.size()] = '\0';
    size = bytes.size();
    return Result::Ok;
}

std::unique_ptr<FileHandle> PackFile::openEntry(const std::string& name, std::size_t& size, std::string& error) const {
    size = 0;
    error.clear();
    const PackEntry* entry = findEntry(name);
    if (entry == nullptr) {
        return nullptr;
    }
    // A private stream lets the handle keep its own file position, independent of stream_ and
    // streamLock_.
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot be opened";
        return nullptr;
    }
    const std::int64_t at = dataStart_ + static_cast<std::int64_t>(entry->offset);
    unsigned char flag = 0;
    if (!readAt(file, at, &flag, 1)) {
        std::fclose(file);
        error = "cannot be read (the archive is shorter than its index says)";
        return nullptr;
    }
    // A compressed entry is unpacked at once and served from memory, so its file can be closed
    // here; readEntry seeks back to the flag byte itself.
    if (flag & 1) {
        std::vector<unsigned char> bytes;
        const Result result = readEntry(file, *entry, bytes, error);
        std::fclose(file);
        if (result != Result::Ok) {
            return nullptr;
        }
        size = bytes.size();
        return std::make_unique<MemoryFileHandle>(std::move(bytes));
    }
    // PackEntryHandle relies on this: a position past the stored bytes would make its count of
    // present bytes wrap around.
    if (entry->unpackedSize > entry->storedSize) {
        std::fclose(file);
        error = format("unpacked size %lld exceeds the stored size %lld", entry->unpackedSize, entry->storedSize);
        return nullptr;
    }
    size = static_cast<std::size_t>(entry->unpackedSize);
    // at + 1 skips the flag byte. The handle now owns the file.
    return std::make_unique<PackEntryHandle>(file, at + 1, static_cast<std::size_t>(entry->storedSize), size, key_);
}
