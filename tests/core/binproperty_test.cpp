/*
 * Checks a store of numbered blobs and named texts that is kept in one binary file. A store loads
 * its file on construction, answers from memory and writes everything back on save, or on a
 * numbered change when autosave is on. The file is an 11-byte magic, a count with key, length and
 * bytes per numbered entry, then a count with two NUL-ended texts per named entry. The tests build
 * such files by hand from the small helpers below, whole or damaged, and check which entries
 * survive.
 */
#include "core/BinProperty.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using testsupport::Bytes;
using testsupport::ScratchDir;

namespace {

// Appends the low byte first. The cast to unsigned comes before the shift so that negative values
// give their two's complement bytes: -4 becomes FC FF FF FF.
void le(Bytes& out, std::int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// Passing false for nul leaves the text open, which is how a record without its end is built.
void text(Bytes& out, const std::string& s, bool nul = true) {
    out.insert(out.end(), s.begin(), s.end());
    if (nul) out.push_back(0);
}

Bytes magic() { return testsupport::toBytes("KORVENBIN00"); }

TEST(BinPropertyTest, SavesTheExactLayoutInKeyAndNameOrder) {
    ScratchDir dir;
    const std::string path = dir.file("sys.dat");
    {
        BinProperty store(path);
        store.setInt(5, -12);
        store.setText(2, "既読");
        store.setString("b", "2");
        store.setString("a", "");
        store.setString("\x88\x9F", "high");  // sorts after ASCII names
        store.save(path);
    }
    Bytes expected = magic();
    le(expected, 2);
    le(expected, 2);
    // The length counts the closing NUL. The narrow literals are Shift-JIS, so two characters take
    // 4 bytes and the length is 5; the -12 below is stored as text with length 4.
    le(expected, 5);
    text(expected, "既読");
    le(expected, 5);
    le(expected, 4);
    text(expected, "-12");
    le(expected, 3);
    text(expected, "a");
    text(expected, "");
    text(expected, "b");
    text(expected, "2");
    // Names are compared as unsigned bytes. As a signed char 0x88 would be negative and this name
    // would come before the others.
    text(expected, "\x88\x9F");
    text(expected, "high");
    EXPECT_EQ(testsupport::readBytes(path), expected);

    // A second store reads the file back, so these values come from disk and not from the first
    // store's memory.
    BinProperty again(path);
    EXPECT_EQ(again.getInt(5, 0), -12);
    EXPECT_STREQ(again.getString("b"), "2");
    EXPECT_STREQ(again.getString("\x88\x9F"), "high");
    ASSERT_NE(again.getBlob(2), nullptr);
    EXPECT_EQ(std::string(again.getBlob(2)->data.data()), "既読");
    EXPECT_EQ(again.getBlob(2)->kind, 2) << "loaded entries are kind 2";
}

TEST(BinPropertyTest, GettersAndDefaults) {
    ScratchDir dir;
    BinProperty store(dir.file("none.dat"));
    EXPECT_EQ(store.getInt(2, -1), -1);
    EXPECT_STREQ(store.getString("missing"), "");
    store.setText(7, "not a number");
    // The default is for missing entries only. An entry that exists but does not start with a
    // number reads as 0.
    EXPECT_EQ(store.getInt(7, 99), 0);
    store.setText(8, "42abc");
    EXPECT_EQ(store.getInt(8, 0), 42);
    store.setBlob(9, "17", 2, 2);  // no NUL stored
    // The conversion has to stop at the stored length, since no NUL marks the end of these two
    // bytes.
    EXPECT_EQ(store.getInt(9, 0), 17);
    store.setInt(9, 3);
    EXPECT_EQ(store.getInt(9, 0), 3);
    // Entry 9 has kind 2 after setInt replaced its bytes, while entry 7, made by setText, has kind
    // 1.
    EXPECT_EQ(store.getBlob(9)->kind, 2);
    EXPECT_EQ(store.getBlob(7)->kind, 1);
}

TEST(BinPropertyTest, AutosaveWritesNumberedChangesAndCarriesNamedOnes) {
    ScratchDir dir;
    const std::string path = dir.file("sys.dat");
    BinProperty store(path);
    store.setAutoSave(true);
    store.setString("seen", "1");
    EXPECT_FALSE(std::filesystem::exists(path)) << "a named text waits for the next save";
    // A numbered change writes the whole store, so the named text set before it goes to disk along
    // with it.
    store.setInt(4, 1234);
    BinProperty disk(path);
    EXPECT_EQ(disk.getInt(4, 0), 1234);
    EXPECT_STREQ(disk.getString("seen"), "1");

    BinProperty manual(dir.file("other.dat"));
    manual.setInt(1, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.dat"))) << "no autosave by default";
}

TEST(BinPropertyTest, ForeignOrEmptyFilesGiveAnEmptyStore) {
    ScratchDir dir;
    const struct {
        const char* what;
        Bytes bytes;
        // What a direct load returns: -1 when the magic is absent or different, 0 when it matches,
        // even if no entries follow.
        int result;
    } cases[] = {
        {"empty file", {}, -1},
        {"foreign magic", testsupport::toBytes("KORVENBIN01\0\0\0\0\0\0\0\0"), -1},
        {"short magic", testsupport::toBytes("KORVEN"), -1},
        {"magic and two zero counts",
         [] {
             Bytes b = magic();
             le(b, 0);
             le(b, 0);
             return b;
         }(),
         0},
        {"magic and negative counts",
         [] {
             // Negative counts are read as no entries, not as a broken file.
             Bytes b = magic();
             le(b, -3);
             le(b, -1);
             return b;
         }(),
         0},
    };
    for (const auto& c : cases) {
        testsupport::writeBytes(dir.path() / "s.dat", c.bytes);
        BinProperty store(dir.file("s.dat"));
        // The constructor has already tried the file here; load is then called once more because
        // only it reports a result.
        EXPECT_EQ(store.getBlobCount() + store.getStringCount(), 0u) << c.what;
        EXPECT_EQ(store.load(dir.file("s.dat")), c.result) << c.what;
    }
    BinProperty missing(dir.file("missing.dat"));
    EXPECT_EQ(missing.load(dir.file("missing.dat")), -1);
}

TEST(BinPropertyTest, DuplicatesKeepTheirFirstRecord) {
    ScratchDir dir;
    Bytes b = magic();
    // The header announces two numbered records, both with key 3. The second is read past and
    // dropped, so the store ends up with one entry and the named pair that follows is still found
    // at the right place.
    le(b, 2);
    le(b, 3);
    le(b, 2);
    text(b, "1");
    le(b, 3);
    le(b, 2);
    text(b, "2");
    le(b, 2);
    text(b, "n");
    text(b, "first");
    text(b, "n");
    text(b, "second");
    testsupport::writeBytes(dir.path() / "s.dat", b);
    BinProperty store(dir.file("s.dat"));
    EXPECT_EQ(store.getInt(3, 0), 1);
    EXPECT_STREQ(store.getString("n"), "first");
    EXPECT_EQ(store.getBlobCount(), 1u);
}

TEST(BinPropertyTest, DamagedFilesKeepWhatCameBeforeTheDamage) {
    ScratchDir dir;
    auto good = [] {
        Bytes b = magic();
        le(b, 2);
        le(b, 1);
        le(b, 2);
        text(b, "7");
        le(b, 2);
        le(b, 3);
        text(b, "42");
        le(b, 1);
        text(b, "name");
        text(b, "value");
        return b;
    }();

    // Every prefix loads without reading outside the file.
    for (std::size_t cut = 0; cut <= good.size(); ++cut) {
        testsupport::writeBytes(dir.path() / "s.dat", Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
        BinProperty store(dir.file("s.dat"));
        // 11 bytes of magic, 4 of count and 10 for the first record (key, length and the text 7
        // with its NUL) make 25. From that cut on, the first entry must be there.
        if (cut >= 11 + 4 + 10) {
            EXPECT_EQ(store.getInt(1, 0), 7) << cut;
        }
        // The named pair ends the 45-byte file. At a cut of 44 only the NUL of its value is
        // missing, and the pair is already dropped.
        if (cut < good.size()) {
            EXPECT_STREQ(store.getString("name"), "") << cut;
        }
    }

    const struct {
        const char* what;
        Bytes bytes;
        // How many numbered entries must remain after loading. Counts and lengths in the file are
        // only claims: reading ends where the data ends or a length cannot be right, and whole
        // records before that point stay.
        std::size_t blobs;
    } cases[] = {
        {"a huge count",
         [] {
             Bytes b = magic();
             le(b, 0x7FFFFFFF);
             le(b, 1);
             le(b, 2);
             text(b, "5");
             return b;
         }(),
         1},
        {"a negative length",
         [] {
             Bytes b = magic();
             le(b, 2);
             le(b, 1);
             le(b, 2);
             text(b, "5");
             le(b, 2);
             // The second record's length is negative, so loading stops there and keeps the first
             // record.
             le(b, -4);
             return b;
         }(),
         1},
        {"a length past the end",
         [] {
             Bytes b = magic();
             le(b, 1);
             le(b, 1);
             // The length reaches far beyond the file. The record is dropped although some of its
             // bytes are present.
             le(b, 0x7FFFFFF0);
             text(b, "5");
             return b;
         }(),
         0},
        {"a name without NUL",
         [] {
             Bytes b = magic();
             le(b, 0);
             le(b, 1);
             text(b, "name", false);
             return b;
         }(),
         0},
        {"a huge named count",
         [] {
             Bytes b = magic();
             le(b, 0);
             le(b, 0x7FFFFFFF);
             text(b, "a");
             text(b, "b");
             return b;
         }(),
         0},
    };
    for (const auto& c : cases) {
        testsupport::writeBytes(dir.path() / "s.dat", c.bytes);
        BinProperty store(dir.file("s.dat"));
        EXPECT_EQ(store.getBlobCount(), c.blobs) << c.what;
    }
    // The huge named count keeps the one whole record.
    BinProperty last(dir.file("s.dat"));
    // Each case overwrote the same file, so it still holds the last one, whose count promises far
    // more than the single pair present.
    EXPECT_STREQ(last.getString("a"), "b");
}

}  // namespace
