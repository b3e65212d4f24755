/*
 * Checks a little-endian reader over a memory buffer or a file, and a writer that appends to a
 * vector. The reader moves a public cursor, or takes an absolute offset and leaves the cursor
 * alone; its first failed read blocks the later ones until the failure is cleared. The writer
 * fills its own vector or one lent by the caller, and its output is read back through the reader.
 * Saving to disk either replaces the whole target or reports failure.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using testsupport::readFileBytes;
using testsupport::ScratchDir;
using testsupport::writeFileBytes;

namespace {

// Takes ints because values such as 0xFE do not fit a signed char and would be refused as
// narrowing inside a braced list of char.
std::vector<char> bytes(std::initializer_list<int> values) {
    std::vector<char> out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

}  // namespace

TEST(BinaryReader, ReadsLittleEndianValuesAtTheCursorOrAnOffset) {
    const std::vector<char> data =
        bytes({0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0xAB, 'h', 'i', 0, 'x'});
    BinaryReader r(data.data(), static_cast<int>(data.size()));

    EXPECT_EQ(r.readInt(8 - 4), -2);  // absolute offset: the cursor stays
    EXPECT_EQ(r.cursor, 0);
    EXPECT_EQ(r.readInt(), 0x12345678);
    EXPECT_EQ(r.readInt(), -2);
    // The bytes 00 00 C0 3F form 0x3FC00000, which is 1.5 as an IEEE float.
    EXPECT_EQ(r.readFloat(), 1.5f);
    EXPECT_EQ(r.readByte(), 0xAB);
    EXPECT_STREQ(r.readString(), "hi");
    // 4 + 4 + 4 + 1 bytes of numbers and 3 for the text make 16: readString also steps over the
    // closing NUL.
    EXPECT_EQ(r.cursor, 16);
    EXPECT_EQ(r.readBytes(1), data.data() + 16);  // inside the buffer, no copy
    EXPECT_EQ(r.remaining(), 0);
    EXPECT_FALSE(r.failed());
}

TEST(BinaryReader, ReadsPastTheEndFailAndTouchNothing) {
    const std::vector<char> data = bytes({1, 2, 3, 4, 5, 'a', 'b'});
    struct Case {
        const char* what;
        int cursor;
        std::function<bool(BinaryReader&)> read;  // true when the result is the empty one
    };
    // The buffer holds 7 bytes, so an int at offset 5 would need bytes 5 to 8. The cases near
    // INT_MAX matter because position plus length overflows an int there; a bounds check that adds
    // first could wrap to a negative number and let the read through.
    const Case cases[] = {
        {"int over the end", 4, [](BinaryReader& r) { return r.readInt() == 0; }},
        {"int at an offset over the end", 0, [](BinaryReader& r) { return r.readInt(5) == 0; }},
        {"byte at the end", 0, [](BinaryReader& r) { return r.readByte(7) == 0; }},
        {"negative offset", 0, [](BinaryReader& r) { return r.readByte(-2) == 0; }},
        {"negative cursor", -3, [](BinaryReader& r) { return r.readInt() == 0; }},
        {"cursor far out", INT_MAX - 1, [](BinaryReader& r) { return r.readInt() == 0; }},
        {"bytes too many", 0, [](BinaryReader& r) { return r.readBytes(8) == nullptr; }},
        {"negative count", 0, [](BinaryReader& r) { return r.readBytes(-1) == nullptr; }},
        {"huge count", 0, [](BinaryReader& r) { return r.readBytes(INT_MAX, 1) == nullptr; }},
        {"text without NUL", 5, [](BinaryReader& r) { return *r.readString() == '\0'; }},
        {"float over the end", 0, [](BinaryReader& r) { return r.readFloat(6) == 0.0f; }},
    };
    for (const Case& c : cases) {
        BinaryReader r(data.data(), static_cast<int>(data.size()));
        // The cursor is a plain field and accepts anything, so the check has to happen in the
        // read.
        r.cursor = c.cursor;
        EXPECT_TRUE(c.read(r)) << c.what;
        EXPECT_TRUE(r.failed()) << c.what;
        // A failed read does not advance, not even by the bytes that were still there.
        EXPECT_EQ(r.cursor, c.cursor) << c.what;
    }
}

TEST(BinaryReader, FailureStaysUntilCleared) {
    const std::vector<char> data = bytes({1, 0, 0, 0});
    BinaryReader r(data.data(), 4);
    // An int at offset 2 would need bytes 2 to 5 of a 4-byte buffer.
    EXPECT_EQ(r.readInt(2), 0);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.readInt(), 0);  // would fit, but the reader has failed
    EXPECT_EQ(r.cursor, 0);
    r.clearFailure();
    EXPECT_EQ(r.readInt(), 1);
    EXPECT_FALSE(r.failed());
}

TEST(BinaryReader, ReadsAWholeFileAndAMissingOneAsEmpty) {
    ScratchDir dir;
    // The length is given because the data contains NUL bytes: 4 for the int, 2 for the letters
    // and 1 for the closing NUL.
    writeFileBytes(dir / "data.bin", std::string("\x05\x00\x00\x00ok\x00", 7));
    BinaryReader file(dir / "data.bin");
    EXPECT_EQ(file.getSize(), 7);
    EXPECT_EQ(file.readInt(), 5);
    EXPECT_STREQ(file.readString(), "ok");

    // A missing file behaves like a buffer of size 0, and so does the empty one below, where
    // readString still returns an empty text instead of null.
    BinaryReader missing(dir / "none.bin");
    EXPECT_EQ(missing.getSize(), 0);
    EXPECT_EQ(missing.readInt(), 0);
    EXPECT_TRUE(missing.failed());

    writeFileBytes(dir / "empty.bin", "");
    BinaryReader empty(dir / "empty.bin");
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_STREQ(empty.readString(), "");
    EXPECT_TRUE(empty.failed());
}

TEST(BinaryWriter, AppendsAndRoundTripsThroughTheReader) {
    std::vector<char> out = {'X'};
    {
        BinaryWriter w(out);
        // getBytes hands out the caller's own vector, so the free function and the writer's
        // methods append to the same place, behind the X.
        writeInt32(-2, w.getBytes());
        writeInt32(0x01020304, w.getBytes());
        w.writeByte(0xFF);
        const float f = -0.25f;
        w.writeBytes(&f, 4);
        // The count of 5 includes the NUL, without which readString would fail later.
        w.writeBytes("name", 5);
    }
    ASSERT_EQ(out.size(), 1u + 4 + 4 + 1 + 4 + 5);  // the caller's vector outlives the writer
    EXPECT_EQ(std::vector<char>(out.begin() + 1, out.begin() + 9),
              bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01}));

    BinaryReader r(out.data(), static_cast<int>(out.size()));
    // Skips the X that was in the vector before the writer began.
    r.cursor = 1;
    EXPECT_EQ(r.readInt(), -2);
    EXPECT_EQ(r.readInt(), 0x01020304);
    EXPECT_EQ(r.readByte(), 0xFF);
    EXPECT_EQ(r.readFloat(), -0.25f);
    EXPECT_STREQ(r.readString(), "name");
    EXPECT_FALSE(r.failed());
}

TEST(BinaryWriter, CopiesFromItsOwnStorage) {
    BinaryWriter w;
    w.writeBytes("abcd", 4);
    for (int i = 0; i < 6; ++i) {
        // Each append may move the storage it reads from.
        w.writeBytes(w.getBytes().data(), w.getBytes().size());
    }
    // Six doublings of 4 bytes give 256.
    ASSERT_EQ(w.getBytes().size(), 4u << 6);
    for (std::size_t i = 0; i < w.getBytes().size(); ++i) ASSERT_EQ(w.getBytes()[i], "abcd"[i % 4]);
}

TEST(BinaryWriter, WriteFileReplacesTheFileOrKeepsTheOldOne) {
    ScratchDir dir;
    writeFileBytes(dir / "sys.dat", "old");
    BinaryWriter w;
    // 3 letters, a NUL and 4 letters: the count decides the length, so the NUL does not end the
    // data.
    w.writeBytes("new\0data", 8);
    EXPECT_TRUE(w.writeFile(dir / "sys.dat"));
    EXPECT_EQ(readFileBytes(dir / "sys.dat"), std::string("new\0data", 8));
    // The temporary neighbour must be gone once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir / "sys.dat.tmp"));

    // The writer does not create missing folders; it reports false.
    EXPECT_FALSE(w.writeFile(dir / "missing/sys.dat"));
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(w.writeFile(dir / "folder"));  // a folder is not replaced by a file
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}
