/*
 * Turns named byte blocks into one archive held in memory and puts it on disk. Each added file is
 * compressed if that pays, padded and enciphered at once, then kept as an entry in the order of
 * adding. Building walks those entries twice, once for the index and once for the data area, and
 * joins the two behind a plain header. The index stores sizes but no offsets, so both walks must
 * keep the same order.
 */
#include "PackWriter.h"

#include <bzlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/Crypt.h"
#include "core/PackFile.h"

namespace pack {
namespace {

// Appends the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// The shifts work on an unsigned copy, so a negative value gives its two's complement bytes.
void appendLe32(Bytes& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 24));
}

// Rounds up to the cipher's 8-byte blocks: 13 gives 16, while 16 and 0 stay as they are.
std::size_t roundUp8(std::size_t n) { return (n + 7) / 8 * 8; }

// The game decompresses an entry every time it reads it, and bzip2 is slow to
// undo: an already compressed picture or sound that it shrinks by a few
// percent is stored as it is. Only a saving of an eighth or more pays.
bool worthCompressing(std::size_t packed, std::size_t plain) {
    // Sizes are compared after padding, since that is what the archive holds. For 100 plain bytes
    // (104 padded), 90 packed bytes become 96 and save 8, less than 12, so they are refused; 88
    // save 16 and pass. The first test also keeps the unsigned subtraction from wrapping.
    return roundUp8(packed) < roundUp8(plain) && roundUp8(plain) - roundUp8(packed) >= plain / 8;
}

// Takes the bytes by value because padding and enciphering happen in place; the caller's data
// stays plain.
Bytes seal(const Bytes& key, Bytes plain) {
    plain.resize(roundUp8(plain.size()), 0);
    Crypt(key.data(), static_cast<int>(key.size())).encryptBlocks(plain.data(), plain.size());
    return plain;
}

// Sizes and counts are signed 32-bit fields in the archive, so anything above INT32_MAX throws
// before it is narrowed.
std::int32_t checkedSize(std::size_t n, const std::string& what) {
    if (n > static_cast<std::size_t>(INT32_MAX)) {
        throw PackError(what + " is too large for a pack archive (" + std::to_string(n) + " bytes)");
    }
    return static_cast<std::int32_t>(n);
}

}  // namespace

Bytes defaultKey() { return Bytes(std::begin(kDefaultArchiveKey), std::end(kDefaultArchiveKey)); }

Bytes parseKey(const std::string& hex) {
    if (hex.size() != 2 * kArchiveKeyLength) {
        throw PackError("the key must be " + std::to_string(2 * kArchiveKeyLength) + " hexadecimal digits: \"" + hex +
                        "\"");
    }
    Bytes key;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // Two digits make one byte, the high one first: "1f" gives 1 * 16 + 15 = 31. The length
        // check above guarantees that the second digit exists.
        int value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            const char c = hex[j];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else throw PackError("the key holds a character that is not a hexadecimal digit: \"" + hex + "\"");
            value = value * 16 + digit;
        }
        key.push_back(static_cast<unsigned char>(value));
    }
    return key;
}

Bytes compress(const Bytes& data) {
    // bzip2's documented bound: 1% more plus 600 bytes.
    unsigned int length = static_cast<unsigned int>(data.size() + data.size() / 100 + 600);
    Bytes out(length);
    // On entry length is the room in out; on success bzip2 sets it to the bytes used, and out is
    // cut to that below.
    const int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length,
                                            const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                            static_cast<unsigned int>(data.size()), 9, 0, 0);
    if (rc != BZ_OK) {
        throw PackError("bzip2 compression failed (" + std::to_string(rc) + ")");
    }
    out.resize(length);
    return out;
}

PackWriter::PackWriter(Bytes key) : key_(std::move(key)) {
    // Tests the member, not the parameter, which has already been moved from.
    if (key_.empty() || key_.size() > static_cast<std::size_t>(PackFile::kMaxKeyLength)) {
        throw PackError("bad key length " + std::to_string(key_.size()));
    }
}

void PackWriter::add(const std::string& name, const Bytes& data, Compression mode) {
    const std::int32_t unpacked = checkedSize(data.size(), name);
    // Empty data skips compression even with Always and becomes an entry with flag 0 and no stored
    // bytes.
    if (mode != Compression::Store && !data.empty()) {
        Bytes packed = compress(data);
        if (mode == Compression::Always || worthCompressing(packed.size(), data.size())) {
            addRaw(name, unpacked, 1, packed);
            return;
        }
    }
    addRaw(name, unpacked, 0, data);
}

void PackWriter::addRaw(const std::string& name, std::int32_t unpackedSize, unsigned char flag,
                        const Bytes& plainStored) {
    checkedSize(plainStored.size(), name);
    entries_.push_back(Entry{name, unpackedSize, flag, seal(key_, plainStored)});
}

// Compares names byte for byte over all entries. add does not call this, so a caller that wants
// unique names must ask first.
bool PackWriter::contains(const std::string& name) const {
    for (const Entry& e : entries_) {
        if (e.name == name) return true;
    }
    return false;
}

Bytes PackWriter::plainIndex() const {
    Bytes index;
    std::size_t lastStart = 0;
    for (const Entry& e : entries_) {
        lastStart = index.size();
        appendLe32(index, e.unpackedSize);
        index.insert(index.end(), e.name.begin(), e.name.end());
        index.push_back(0);
        // This is the padded size without the flag byte, so each record takes one byte more in the
        // data area than its index entry says.
        appendLe32(index, static_cast<std::int32_t>(e.stored.size()));
    }
    // The reader takes an entry only while 12 bytes remain after its start, so
    // a last entry with a short name needs padding behind it.
    std::size_t length = index.size();
    if (!entries_.empty()) {
        // An entry takes 9 bytes plus its name. After "a.txt" (14 bytes) an entry "b" ends at 24,
        // already a multiple of 8 but only 10 bytes past its start; 14 + 13 = 27 rounds up to 32
        // instead.
        length = std::max(length, lastStart + 13);
    }
    index.resize(roundUp8(length), 0);
    checkedSize(index.size(), "the index");
    return index;
}

Bytes PackWriter::dataArea() const {
    Bytes data;
    for (const Entry& e : entries_) {
        data.push_back(e.flag);
        data.insert(data.end(), e.stored.begin(), e.stored.end());
    }
    return data;
}

Bytes PackWriter::build() const {
    // A separate flag marks an override, so any count, even 0 or a negative one, can be written.
    const std::int32_t count = fileCountSet_ ? fileCount_ : checkedSize(entries_.size(), "the file count");
    Bytes archive = assembleArchive(key_, count, plainIndex(), dataArea());
    checkedSize(archive.size(), "the archive");
    return archive;
}

void PackWriter::write(const std::filesystem::path& path) const { writeFileAtomically(path, build()); }

Bytes assembleArchive(const Bytes& key, std::int32_t fileCount, const Bytes& plainIndex, const Bytes& dataArea) {
    Bytes archive(PackFile::kMagic, PackFile::kMagic + PackFile::kMagicLength);
    // Sealed before the header is written because the size field holds the padded length. The
    // magic, the count and that size stay unenciphered.
    const Bytes index = seal(key, plainIndex);
    appendLe32(archive, fileCount);
    appendLe32(archive, static_cast<std::int32_t>(index.size()));
    archive.insert(archive.end(), index.begin(), index.end());
    archive.insert(archive.end(), dataArea.begin(), dataArea.end());
    return archive;
}

void writeFileAtomically(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw PackError(path.string() + ": cannot be written (" + temp.string() + " cannot be created)");
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a late write error shows in the test below,
        // before the old file is replaced.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw PackError(path.string() + ": cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // A second error code keeps the rename's own error in ec for the message.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw PackError(path.string() + ": cannot be replaced (" + ec.message() + ")");
    }
}

}  // namespace pack
