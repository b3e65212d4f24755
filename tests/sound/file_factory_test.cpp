// The engine's way to the game's files: names, and reads of archived sounds.
#include <thread>

#include "PackWriter.h"
#include "sound/CMyFileFactory.h"
#include "sound_fixture.h"

namespace {

using FileFactoryTest = SoundWorld;

TEST_F(FileFactoryTest, NamesAreOneCategoryAndOneFile) {
    write("music/a.ogg", "abc");
    CMyFileFactory factory;
    // The file music/a.ogg exists, yet a name without its category, with a further folder or with
    // a leading slash is turned down; so are an empty file part and a file that is not there.
    for (const char* name : {"a.ogg", "music/sub/a.ogg", "/music/a.ogg", "music/", "music/missing.ogg", ""}) {
        EXPECT_EQ(factory.createFileReader(name), nullptr) << name;
    }
    auto reader = factory.createFileReader("music/a.ogg");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->getSize(), 3);
    EXPECT_EQ(reader->getFileName(), "music/a.ogg");
}

TEST_F(FileFactoryTest, ArchivedSoundsReadAcrossBlocksOnAnotherThread) {
    struct Entry {
        const char* name;
        testsupport::Bytes bytes;
        pack::Compression mode;
    };
    // Neither 5003 nor 7001 is a multiple of 8, so both sounds end in a partial block, one stored
    // as it is and one compressed.
    const Entry entries[] = {{"stored.ogg", testsupport::noise(5003, 1), pack::Compression::Store},
                             {"packed.ogg", testsupport::repetitive(7001), pack::Compression::Always}};
    pack::PackWriter writer;
    for (const Entry& e : entries) {
        writer.add(e.name, e.bytes, e.mode);
    }
    writer.write(dir.path() / "voice.pck");
    // The archive has to be written before it is added as a category.
    ASSERT_TRUE(g_fileManager.addCategory("voice", "voice.pck", true, false, true));

    CMyFileFactory factory;
    for (const Entry& e : entries) {
        const std::string expected(e.bytes.begin(), e.bytes.end());
        std::unique_ptr<audio::FileReader> reader = factory.createFileReader(std::string("voice/") + e.name);
        ASSERT_TRUE(reader) << e.name;
        ASSERT_EQ(reader->getSize(), static_cast<std::int64_t>(expected.size()));

        // Read in odd pieces that straddle the cipher's 8-byte blocks, as the mixer thread does.
        std::string whole;
        std::thread mixer([&] {
            char buffer[64];
            // The sizes run 1, 7, 13 and so on up to 55, then 8, 14 and onwards. The largest
            // possible is 52 + 6 = 58, which fits the buffer of 64.
            for (int piece = 1;; piece = piece % 53 + 6) {
                const int got = reader->read(buffer, piece);
                if (got == 0) {
                    break;
                }
                whole.append(buffer, static_cast<size_t>(got));
            }
        });
        // Joined before the text is compared, since both threads use it without a lock.
        mixer.join();
        EXPECT_EQ(whole, expected) << e.name;
        EXPECT_EQ(reader->getPos(), reader->getSize());

        char buffer[16];
        // Position 29 lies inside a block (3 * 8 + 5), so the read has to start in its middle.
        ASSERT_TRUE(reader->seek(29, false));
        ASSERT_EQ(reader->read(buffer, 11), 11);
        EXPECT_EQ(std::string(buffer, 11), expected.substr(29, 11));
        // The read above ended at 29 + 11 = 40; five back from there is 35.
        ASSERT_TRUE(reader->seek(-5, true));
        ASSERT_EQ(reader->read(buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), expected.substr(35, 3));
        // Past the end there is nothing to read, and the count never goes below 0.
        ASSERT_TRUE(reader->seek(reader->getSize() + 100, false));
        EXPECT_EQ(reader->read(buffer, 16), 0);
        EXPECT_EQ(reader->read(buffer, -4), 0);
        // A position before the start is refused, while one past the end was accepted above.
        EXPECT_FALSE(reader->seek(-1, false));
    }
}

}  // namespace
