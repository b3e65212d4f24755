/*
 * Builds pack archives in memory, writes them to a scratch folder and reads them back through
 * PackFile, whole with getFile and piecewise with openEntry. An archive starts with a 12-byte
 * magic and two little-endian 32-bit numbers, the file count at offset 12 and the index size at
 * 16; the encrypted index follows at 20 and the entry records after it. PackWriter's add makes
 * well-formed entries, while addRaw, appendEntry and assembleArchive allow sizes, flags or counts
 * that disagree. Damage to the header or index must show on opening, damage inside a record only
 * when that entry is read.
 */
#include "core/PackFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

#include "PackWriter.h"
#include "core/Crypt.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using pack::Compression;
using pack::PackWriter;
using testsupport::Bytes;
using testsupport::ScratchDir;

namespace {

const Bytes kKey(std::begin(kDefaultArchiveKey), std::end(kDefaultArchiveKey));

// Writes the bytes and opens them with the default key. With the default name, a second call in
// the same folder replaces the file of the first, so read what you need from an earlier PackFile
// before opening the next. The result may be an archive that failed to open; isOpen tells.
std::unique_ptr<PackFile> openArchive(const ScratchDir& dir, const Bytes& archive,
                                      const std::string& name = "test.pck") {
    testsupport::writeBytes(dir.file(name), archive);
    return std::make_unique<PackFile>(dir.file(name), kKey.data(), static_cast<int>(kKey.size()));
}

Bytes entryBytes(PackFile& pack, const std::string& name, PackFile::Result expected = PackFile::Result::Ok) {
    std::unique_ptr<char[]> buffer;
    std::size_t size = 99;
    std::string error;
    EXPECT_EQ(pack.getFile(name, buffer, size, error), expected) << name << ": " << error;
    if (expected != PackFile::Result::Ok) {
        return {};
    }
    EXPECT_EQ(buffer[size], '\0') << "a NUL follows every entry";
    return Bytes(buffer.get(), buffer.get() + size);
}

// Reads one entry through a stream in pieces of chunk bytes. A short read does not end the loop,
// only a read of 0 does. ASSERT_TRUE cannot be used in a function that returns a value, so a
// missing handle is reported by EXPECT_TRUE and then left by hand.
Bytes streamBytes(PackFile& pack, const std::string& name, std::size_t chunk) {
    std::size_t size = 0;
    std::string error;
    auto handle = pack.openEntry(name, size, error);
    EXPECT_TRUE(handle) << name << ": " << error;
    if (!handle) return {};
    EXPECT_EQ(handle->getSize(), size);
    Bytes out;
    Bytes part(chunk);
    for (;;) {
        const std::size_t got = handle->read(part.data(), chunk);
        if (got == 0) break;
        out.insert(out.end(), part.begin(), part.begin() + static_cast<long>(got));
    }
    return out;
}

// Plain index bytes for hand-made indexes.
void appendEntry(Bytes& index, std::int32_t unpacked, const std::string& name, std::int32_t stored) {
    // Lowest byte first: 9 gives 09 00 00 00. The cast to unsigned keeps the shift well defined
    // for negative sizes, so -1 gives FF FF FF FF, as the damage tests need.
    auto le = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            index.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
    };
    le(unpacked);
    index.insert(index.end(), name.begin(), name.end());
    index.push_back(0);
    le(stored);
}

TEST(PackFileTest, EntriesReadBackIdenticalToTheirSources) {
    ScratchDir dir;
    PackWriter writer;
    const Bytes stored = testsupport::noise(1000, 1);     // does not compress
    const Bytes packed = testsupport::repetitive(50000);  // compresses well
    const Bytes exact = testsupport::noise(64, 2);        // whole blocks, no padding
    writer.add("noise.bin", stored);
    writer.add("text\\long.txt", packed);
    writer.add("表\\ソース.dat", exact);  // trail bytes 0x5C in the names
    writer.add("forced.bin", testsupport::noise(10, 3), Compression::Always);
    auto pack = openArchive(dir, writer.build());
    ASSERT_TRUE(pack->isOpen()) << pack->getError();

    EXPECT_EQ(pack->getIndex().size(), 4u);
    EXPECT_EQ(pack->getIndex().at("noise.bin").storedSize, 1000);  // padded to whole blocks
    EXPECT_LT(pack->getIndex().at("text\\long.txt").storedSize, 50000);
    EXPECT_EQ(entryBytes(*pack, "noise.bin"), stored);
    EXPECT_EQ(entryBytes(*pack, "text\\long.txt"), packed);
    EXPECT_EQ(entryBytes(*pack, "text/long.txt"), packed) << "'/' is read as '\\'";
    EXPECT_EQ(entryBytes(*pack, "表\\ソース.dat"), exact);
    EXPECT_EQ(entryBytes(*pack, "forced.bin"), testsupport::noise(10, 3));
    entryBytes(*pack, "NOISE.BIN", PackFile::Result::Missing);  // case matters
    entryBytes(*pack, "", PackFile::Result::Missing);
}

TEST(PackFileTest, IndexLayoutRules) {
    ScratchDir dir;
    {
        SCOPED_TRACE("short names at the end of the index stay readable");
        PackWriter writer;
        writer.add("abcdefgh", testsupport::toBytes("long name"));
        writer.add("a", testsupport::toBytes("one"));
        auto pack = openArchive(dir, writer.build());
        EXPECT_EQ(entryBytes(*pack, "a"), testsupport::toBytes("one"));
        EXPECT_EQ(entryBytes(*pack, "abcdefgh"), testsupport::toBytes("long name"));
    }
    {
        SCOPED_TRACE("a file count below the entries present limits the index");
        PackWriter writer;
        writer.add("first", testsupport::toBytes("1"));
        writer.add("second", testsupport::toBytes("2"));
        writer.add("third", testsupport::toBytes("3"));
        writer.setFileCount(2);
        auto pack = openArchive(dir, writer.build());
        EXPECT_EQ(pack->getIndex().size(), 2u);
        EXPECT_EQ(entryBytes(*pack, "second"), testsupport::toBytes("2"));
        entryBytes(*pack, "third", PackFile::Result::Missing);
    }
    {
        SCOPED_TRACE("a name that occurs twice keeps its first entry, offsets go on");
        PackWriter writer;
        // Both records are in the data area. The second entry is left out of the index map, yet
        // its record size still has to be added to the running offset, or "after" would be read
        // from the second record.
        writer.add("same", testsupport::toBytes("first"));
        writer.add("same", testsupport::toBytes("second"));
        writer.add("after", testsupport::toBytes("after"));
        auto pack = openArchive(dir, writer.build());
        EXPECT_EQ(entryBytes(*pack, "same"), testsupport::toBytes("first"));
        EXPECT_EQ(entryBytes(*pack, "after"), testsupport::toBytes("after"));
    }
    {
        SCOPED_TRACE("an index of 8 bytes or less holds no entries");
        Bytes index;
        appendEntry(index, 1, "", 0);  // 9 bytes, cut to 8 by the archive's N
        index.resize(8);
        auto empty = openArchive(dir, pack::assembleArchive(kKey, 0, index, {}));
        ASSERT_TRUE(empty->isOpen()) << empty->getError();
        EXPECT_TRUE(empty->getIndex().empty());
        auto counted = openArchive(dir, pack::assembleArchive(kKey, 1, index, {0}));
        EXPECT_FALSE(counted->isOpen()) << "a file count the index cannot hold is damage";
        EXPECT_NE(counted->getError().find("holds 0 of its 1 entries"), std::string::npos) << counted->getError();
    }
    {
        SCOPED_TRACE("an empty archive");
        auto pack = openArchive(dir, PackWriter().build());
        ASSERT_TRUE(pack->isOpen()) << pack->getError();
        EXPECT_TRUE(pack->getIndex().empty());
        EXPECT_EQ(pack->getHeadSize(), 0);
    }
}

TEST(PackFileTest, RecordsAreCutAtTheUnpackedSize) {
    ScratchDir dir;
    const Bytes text = testsupport::toBytes("0123456789abcdefghij");
    PackWriter writer;
    // addRaw takes the unpacked size, the flag and the stored bytes as given, without making them
    // agree. The unpacked size is an upper limit: 5 yields the first 5 of the 20 bytes, and 1000
    // yields only the 20 that the stream holds, so the size to use is the one getFile returns, not
    // the one in the index.
    writer.addRaw("stored-short", 5, 0, text);                    // 5 of 20 bytes
    writer.addRaw("packed-short", 7, 1, pack::compress(text));    // stream longer than 7
    writer.addRaw("packed-long", 1000, 1, pack::compress(text));  // stream shorter than 1000
    // 0xFE has bit 0 clear, so the record is read as uncompressed although the other seven bits
    // are set.
    writer.addRaw("flag-bits", 4, 0xFE, text);                    // only bit 0 counts
    writer.addRaw("empty", 0, 0, {});
    auto pack = openArchive(dir, writer.build());
    ASSERT_TRUE(pack->isOpen()) << pack->getError();
    EXPECT_EQ(entryBytes(*pack, "stored-short"), testsupport::toBytes("01234"));
    EXPECT_EQ(entryBytes(*pack, "packed-short"), testsupport::toBytes("0123456"));
    EXPECT_EQ(entryBytes(*pack, "packed-long"), text);
    EXPECT_EQ(entryBytes(*pack, "flag-bits"), testsupport::toBytes("0123"));
    EXPECT_TRUE(entryBytes(*pack, "empty").empty());
}

TEST(PackFileTest, DamagedEntriesAreReportedNotServed) {
    ScratchDir dir;
    PackWriter writer;
    writer.addRaw("not-bzip2", 100, 1, testsupport::noise(64, 5));
    // Noise hardly compresses, so half of the stream is far from enough for 50000 bytes and the
    // decompressor runs out of input before the end of the stream.
    writer.addRaw("cut-stream", 50000, 1, [] {
        Bytes s = pack::compress(testsupport::noise(50000, 6));
        s.resize(s.size() / 2);
        return s;
    }());
    writer.addRaw("too-long", 100, 0, testsupport::noise(16, 7));  // claims more than is stored
    auto pack = openArchive(dir, writer.build());
    ASSERT_TRUE(pack->isOpen()) << pack->getError();

    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"not-bzip2", "BZ_DATA_ERROR_MAGIC"},
        {"cut-stream", "BZ_UNEXPECTED_EOF"},
        {"too-long", "exceeds the stored size"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<char[]> buffer;
        // Starts at 1 so that the check for 0 below shows that a failed read resets it.
        std::size_t size = 1;
        std::string error;
        EXPECT_EQ(pack->getFile(c.name, buffer, size, error), PackFile::Result::Corrupt) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(size, 0u);
        EXPECT_FALSE(pack->openEntry(c.name, size, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PackFileTest, DamagedArchivesDoNotOpen) {
    ScratchDir dir;
    PackWriter writer;
    writer.add("a.txt", testsupport::toBytes("alpha"));
    writer.add("b.bin", testsupport::noise(300, 9));
    const Bytes good = writer.build();
    const std::int32_t n = static_cast<std::int32_t>(writer.plainIndex().size());

    // Returns a copy of the good archive with one little-endian number replaced: offset 12 is the
    // file count, 16 the index size. Each case starts from the untouched original.
    auto patch32 = [&](std::size_t at, std::int32_t value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i));
        return b;
    };
    // Makes an archive with one entry whose sizes are freely chosen. The entry x takes 10 bytes
    // and is filled up with zeros to 16, two whole blocks. With 9 data bytes a stored size of 8
    // fits and 9 is already too much, since a record has one byte besides its stored bytes.
    auto withIndex = [&](std::int32_t unpacked, std::int32_t stored) {
        Bytes index;
        appendEntry(index, unpacked, "x", stored);
        index.resize(16, 0);
        return pack::assembleArchive(kKey, 1, index, Bytes(9, 0));
    };
    const struct {
        const char* what;
        Bytes archive;
        const char* error;
    } cases[] = {
        {"empty file", {}, "not a pack archive"},
        {"short magic", testsupport::toBytes("PACK_FI"), "not a pack archive"},
        {"wrong magic",
         [&] {
             Bytes b = good;
             b[11] = '2';
             return b;
         }(),
         "not a pack archive"},
        {"no counts", Bytes(good.begin(), good.begin() + 14), "truncated header"},
        {"negative file count", patch32(12, -1), "negative file count"},
        {"negative index size", patch32(16, -8), "index size -8"},
        {"index past the end", patch32(16, 0x7FFFFFF8), "runs past the end"},
        {"truncated index", Bytes(good.begin(), good.begin() + 20 + n - 8), "runs past the end"},
        {"truncated data", Bytes(good.begin(), good.end() - 1), "runs past the end"},
        {"negative stored size", withIndex(1, -1), "negative size"},
        {"negative unpacked size", withIndex(-5, 8), "negative size"},
        {"stored size past the end", withIndex(8, 9), "runs past the end"},
        {"huge stored size", withIndex(8, 0x7FFFFFFF), "runs past the end"},
    };
    for (const auto& c : cases) {
        auto pack = openArchive(dir, c.archive);
        EXPECT_FALSE(pack->isOpen()) << c.what;
        EXPECT_NE(pack->getError().find(c.error), std::string::npos) << c.what << ": " << pack->getError();
        EXPECT_EQ(pack->findEntry("a.txt"), nullptr);
    }

    PackFile missing(dir.file("no-such.pck"), kKey.data(), static_cast<int>(kKey.size()));
    EXPECT_FALSE(missing.isOpen());
    PackFile folder(dir.path().string(), kKey.data(), static_cast<int>(kKey.size()));
    EXPECT_FALSE(folder.isOpen());
}

// Every prefix and many single-byte changes of an archive either fail to open
// or serve entries within their bounds; the sanitizer build checks the bounds.
TEST(PackFileTest, TruncatedAndFlippedArchivesNeverReadOutOfBounds) {
    ScratchDir dir;
    PackWriter writer;
    writer.add("s", testsupport::noise(40, 1));
    writer.add("packed.txt", testsupport::repetitive(3000));
    writer.add("dir\\x", testsupport::toBytes("x"));
    const Bytes good = writer.build();

    // Reads everything the archive offers in both ways. isOpen is not checked, as a damaged
    // archive may open or not and either is accepted. Entries are read by the names in the index,
    // so the loop follows whatever the damage made of them.
    auto exercise = [&](const Bytes& archive) {
        auto pack = openArchive(dir, archive);
        for (const auto& [name, entry] : pack->getIndex()) {
            std::unique_ptr<char[]> buffer;
            std::size_t size = 0;
            std::string error;
            if (pack->getFile(name, buffer, size, error) == PackFile::Result::Ok) {
                EXPECT_LE(size, static_cast<std::size_t>(entry.unpackedSize));
            }
            auto handle = pack->openEntry(name, size, error);
            if (handle) {
                Bytes sink(64);
                while (handle->read(sink.data(), sink.size()) != 0) {}
            }
        }
    };
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        exercise(Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
    }
    std::mt19937 gen(1234);
    for (int round = 0; round < 400; ++round) {
        Bytes bad = good;
        // 1 + gen() % 255 lies in 1 to 255, never 0, so the XOR always changes the byte. The fixed
        // seed repeats the same 400 changes in each run.
        bad[gen() % bad.size()] ^= static_cast<unsigned char>(1 + gen() % 255);
        exercise(bad);
    }
}

TEST(PackFileTest, WrongKeyGivesAnError) {
    ScratchDir dir;
    PackWriter writer;
    writer.add("file.txt", testsupport::toBytes("hello"));
    testsupport::writeBytes(dir.file("k.pck"), writer.build());
    // The magic and the counts are not encrypted, so they pass with this key too; the wrong key
    // shows only in the decrypted index, hence an error of its own.
    const Bytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    PackFile pack(dir.file("k.pck"), other.data(), static_cast<int>(other.size()));
    EXPECT_FALSE(pack.isOpen());
    EXPECT_NE(pack.getError().find("another key"), std::string::npos) << pack.getError();
}

TEST(PackFileTest, KeyLengthIsChecked) {
    ScratchDir dir;
    const Bytes longKey = testsupport::noise(401, 4);
    // 400 bytes is the longest key. The archive is written with the first 400 of the 401 bytes, so
    // the same buffer opens it at length 400 and is refused at 401.
    PackWriter writer(Bytes(longKey.begin(), longKey.begin() + 400));
    writer.add("file.txt", testsupport::toBytes("long key"));
    testsupport::writeBytes(dir.file("k.pck"), writer.build());

    PackFile tooLong(dir.file("k.pck"), longKey.data(), 401);
    EXPECT_FALSE(tooLong.isOpen());
    EXPECT_NE(tooLong.getError().find("keylength error:401"), std::string::npos);
    PackFile longest(dir.file("k.pck"), longKey.data(), 400);
    EXPECT_EQ(entryBytes(longest, "file.txt"), testsupport::toBytes("long key"));
}

TEST(PackFileTest, StreamsEqualGetFileAcrossBlockBoundaries) {
    ScratchDir dir;
    PackWriter writer;
    const Bytes big = testsupport::noise(40000, 11);      // stored, spans several chunks
    const Bytes odd = testsupport::noise(1003, 12);       // padded last block
    const Bytes packed = testsupport::repetitive(30000);  // compressed
    writer.add("big.ogg", big);
    writer.add("odd.wav", odd);
    writer.add("packed.txt", packed);
    auto pack = openArchive(dir, writer.build());
    ASSERT_TRUE(pack->isOpen());

    for (const char* name : {"big.ogg", "odd.wav", "packed.txt"}) {
        const Bytes whole = entryBytes(*pack, name);
        // 7, 8 and 9 lie around the 8-byte block, 1 asks for single bytes, and 100000 is more than
        // the largest entry holds, so reads begin and end at many places within a block.
        for (std::size_t chunk : {1u, 7u, 8u, 9u, 4096u, 16385u, 100000u}) {
            EXPECT_EQ(streamBytes(*pack, name, chunk), whole) << name << " in chunks of " << chunk;
        }
    }

    std::size_t size = 0;
    std::string error;
    auto handle = pack->openEntry("odd.wav", size, error);
    ASSERT_TRUE(handle);
    EXPECT_EQ(size, odd.size());
    Bytes part(10);
    // 997 of 1003 leaves 6 bytes, and the position then stands at 1003. The relative seek of -990
    // lands on 13, inside the second block (bytes 8 to 15), so reading must resume from the middle
    // of a decrypted block.
    ASSERT_TRUE(handle->seek(997, false));
    EXPECT_EQ(handle->read(part.data(), 10), 6u) << "reads stop at the end";
    EXPECT_EQ(Bytes(part.begin(), part.begin() + 6), Bytes(odd.end() - 6, odd.end()));
    ASSERT_TRUE(handle->seek(-990, true));
    EXPECT_EQ(handle->getPos(), 13u);
    EXPECT_EQ(handle->read(part.data(), 2), 2u);
    EXPECT_EQ(part[0], odd[13]);
    EXPECT_FALSE(handle->seek(-1, false));
    EXPECT_TRUE(handle->seek(5000, false));
    EXPECT_EQ(handle->read(part.data(), 10), 0u) << "nothing past the end";

    // A missing entry differs from a damaged one: the handle is null in both cases, but here the
    // error text stays empty.
    EXPECT_FALSE(pack->openEntry("missing", size, error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(size, 0u);
}

// Four threads share one PackFile, each with its own stream and a getFile between streams. Odd
// threads stream the entry a, even ones the repetitive b, in pieces of 333 to 336 bytes, so reads
// at different places in the archive can interleave. Mismatches are counted in an atomic and
// checked after the join.
TEST(PackFileTest, StreamsReadOnOtherThreads) {
    ScratchDir dir;
    PackWriter writer;
    const Bytes data = testsupport::noise(20000, 21);
    writer.add("a", data);
    writer.add("b", testsupport::repetitive(20000));
    auto pack = openArchive(dir, writer.build());
    const Bytes a = entryBytes(*pack, "a");
    const Bytes b = entryBytes(*pack, "b");
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                if (streamBytes(*pack, t % 2 ? "a" : "b", 333 + t) != (t % 2 ? a : b)) ++mismatches;
                std::unique_ptr<char[]> buffer;
                std::size_t size = 0;
                std::string error;
                pack->getFile("a", buffer, size, error);
                if (Bytes(buffer.get(), buffer.get() + size) != a) ++mismatches;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
