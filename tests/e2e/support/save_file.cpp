/*
 * Parses a save file's bytes front to back through one Cursor and stops at the first departure
 * from the layout. readSaveFile runs the header, summary and block readers in that order, because
 * each starts where the one before left the cursor. Each returns an error text, empty on success,
 * and the next runs only after a success. Fields read before a failure stay filled in, so `error`
 * has to be looked at before the rest is relied on.
 */
#include "e2e/support/save_file.h"

namespace e2e {

namespace {

constexpr std::uint32_t kHeaderSize = 8232;
constexpr std::uint32_t kCommentSize = 100;
constexpr std::uint32_t kEndMarker = 12345678;

// Reads little-endian fields from the file, remembering the first overrun.
class Cursor {
public:
    // Keeps a reference, so the string must outlive the cursor.
    explicit Cursor(const std::string& bytes) : m_bytes(bytes) {}

    bool take(std::size_t n, std::string* out = nullptr) {
        // m_at stays within the size, so the subtraction cannot wrap, while m_at + n could for a
        // huge n. A failure sticks: later reads fail too and leave the position alone, which lets
        // callers read several fields and ask ok() once.
        if (!m_ok || n > m_bytes.size() - m_at) return m_ok = false;
        if (out) *out = m_bytes.substr(m_at, n);
        m_at += n;
        return true;
    }
    std::uint32_t u32() {
        std::string b;
        if (!take(4, &b)) return 0;
        // The step through uint8_t keeps bytes from 0x80 up from being sign-extended. The bytes 28
        // 20 00 00 (hex) give 0x2028 = 8232.
        return std::uint32_t(std::uint8_t(b[0])) | std::uint32_t(std::uint8_t(b[1])) << 8 |
               std::uint32_t(std::uint8_t(b[2])) << 16 | std::uint32_t(std::uint8_t(b[3])) << 24;
    }
    int u8() {
        std::string b;
        return take(1, &b) ? int(std::uint8_t(b[0])) : 0;
    }
    std::string text() {
        // Needs a NUL before the end of the file; it is consumed but left out of the result.
        const std::size_t end = m_ok ? m_bytes.find('\0', m_at) : std::string::npos;
        if (end == std::string::npos) {
            m_ok = false;
            return {};
        }
        std::string t = m_bytes.substr(m_at, end - m_at);
        m_at = end + 1;
        return t;
    }
    // Reads without moving the cursor and without a bounds check: the four bytes from `at` must
    // lie inside the file.
    std::uint32_t u32At(std::size_t at) const {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(m_bytes[at + std::size_t(i)]);
        return v;
    }
    bool ok() const { return m_ok; }
    std::size_t at() const { return m_at; }
    std::size_t size() const { return m_bytes.size(); }

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

std::string readHeader(Cursor& c, SaveFileLayout& file) {
    std::string tag;
    if (!c.take(4, &tag) || tag != "RGMH") return "no RGMH tag";
    if (c.u32() != 1) return "header field 1 is not 1";
    file.headerSize = c.u32();
    file.thumbnailOffset = c.u32();
    if (c.u32() != 0) return "header field 4 is not 0";
    file.headerThumbnailSize = c.u32();
    std::string rest;
    // The tag and the five numbers took 4 + 5 * 4 = 24 bytes, which leaves 8208. A file that ended
    // inside those numbers fails here at the latest, because the earlier overrun sticks.
    if (!c.take(kHeaderSize - 24, &rest)) return "short header";
    if (rest.find_first_not_of('\0') != std::string::npos) return "header padding is not zero";
    if (file.headerSize != kHeaderSize) return "header size is not 8232";
    return {};
}

std::string readSummary(Cursor& c, SaveFileLayout& file) {
    std::string magic;
    if (!c.take(4, &magic) || magic != "KVRD") return "no KVRD magic after the header";
    file.version = c.u32();
    const std::uint32_t size = c.u32();
    if (size != file.headerThumbnailSize) return "thumbnail sizes differ between header and body";
    // The magic, the version and the size take 12 bytes after the header, so the offset accepted
    // here is 8232 + 12 = 8244.
    if (c.at() != file.thumbnailOffset) return "thumbnail offset is not where the thumbnail starts";
    if (!c.take(size, &file.thumbnail)) return "thumbnail runs past the end";
    std::string comment;
    if (!c.take(kCommentSize, &comment)) return "comment runs past the end";
    // The comment field has a fixed length: text, a NUL, then zeros to the end. At most 99 bytes
    // of text fit, as a field without a NUL is refused.
    const std::size_t nul = comment.find('\0');
    if (nul == std::string::npos) return "comment without NUL";
    if (comment.find_first_not_of('\0', nul) != std::string::npos) return "bytes after the comment's NUL";
    file.comment = comment.substr(0, nul);
    file.year = int(c.u32());
    file.month = c.u8();
    file.day = c.u8();
    file.hour = c.u8();
    file.minute = c.u8();
    file.second = c.u8();
    file.description = c.text();
    // One check covers the date and the description, since a number read past the end comes back
    // as 0 and marks the cursor as failed.
    return c.ok() ? std::string() : "date or description runs past the end";
}

std::string readBlocks(Cursor& c, SaveFileLayout& file) {
    const std::uint32_t count = c.u32();
    if (!c.ok()) return "no block count";
    // The count comes from the file, so nothing is reserved from it; a count that is too large
    // ends at the first block that overruns.
    for (std::uint32_t i = 0; i < count; ++i) {
        SaveFileBlock block;
        block.name = c.text();
        block.size = c.u32();
        block.bodyStart = c.at();
        if (!c.ok()) return "block " + std::to_string(i) + " header runs past the end";
        // The size includes the four-byte marker, so a smaller one is refused, and the marker read
        // below stays inside the block. A size of 10 means 6 bytes of content with the marker at
        // bodyStart + 6.
        if (block.size < 4 || !c.take(block.size)) return "block \"" + block.name + "\" runs past the end";
        if (c.u32At(c.at() - 4) != kEndMarker) return "block \"" + block.name + "\" lacks its end marker";
        file.blocks.push_back(block);
    }
    return c.at() == c.size() ? std::string() : "bytes after the last block";
}

}  // namespace

std::vector<std::string> SaveFileLayout::blockNames() const {
    std::vector<std::string> names;
    for (const SaveFileBlock& b : blocks) names.push_back(b.name);
    return names;
}

SaveFileLayout readSaveFile(const std::string& bytes) {
    SaveFileLayout file;
    Cursor c(bytes);
    file.error = readHeader(c, file);
    if (file.error.empty()) file.error = readSummary(c, file);
    if (file.error.empty()) file.error = readBlocks(c, file);
    return file;
}

}  // namespace e2e
