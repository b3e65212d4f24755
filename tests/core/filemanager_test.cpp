/*
 * Runs the file manager against real files in a scratch folder: names are resolved to paths, then
 * read from a loose file, an archive or the cache, whole or as a stream. Most tests share a
 * fixture that writes loose files and archives and turns a failed read into a marker string. An
 * archive has to be on disk, and its key set, before its category is registered, because
 * registration opens it. The last test instead compares the archives of the build with their
 * sources.
 */
#include "core/FileManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "PackTool.h"
#include "PackWriter.h"
#include "core/PackFile.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using pack::PackWriter;
using testsupport::Bytes;
using testsupport::ScratchDir;

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::string>;

// Names on disk are UTF-8, so they come from u8 literals. Plain literals with Japanese text stand
// for the names the game passes in, where the second byte of 表 and ソ is 0x5C, the code of the
// backslash. The cast is needed because char8_t text does not convert to std::string by itself.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class FileManagerTest : public ::testing::Test {
protected:
    // The base folder is passed without a closing slash; getBaseDir() has to return it with one,
    // since the path test appends "sub/a.txt" straight to it.
    FileManagerTest() : files(1, kDefaultArchiveKey, kArchiveKeyLength) { files.setBaseDir(dir.path().string()); }

    // A loose file below the base folder (path on disk, UTF-8).
    void put(const std::string& relative, const std::string& bytes) {
        testsupport::writeText(dir.path() / relative, bytes);
    }

    void putArchive(const std::string& name, const PackWriter& writer) {
        testsupport::writeBytes(dir.path() / name, writer.build());
    }

    std::string read(const std::string& category, const std::string& file, FileMode mode, bool* ok = nullptr) {
        std::unique_ptr<char[]> buffer;
        // Starts at a value other than zero, so that a failed read has to reset it to pass the
        // check below.
        std::size_t size = 77;
        const bool result = files.getFile(category, file, buffer, size, mode);
        if (ok) *ok = result;
        if (!result) {
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(buffer, nullptr);
            // Differs from the empty string, which is what a successful read of an empty binary
            // file gives.
            return "<none>";
        }
        // The NUL lies one past the reported size, so the buffer is at least size + 1 long.
        EXPECT_EQ(buffer[size], '\0') << "a NUL follows every buffer";
        return std::string(buffer.get(), size);
    }

    std::string base() const { return files.getBaseDir(); }

    // Declared before the manager, so the manager and its worker are gone before the scratch
    // folder object is destroyed.
    ScratchDir dir;
    FileManager files;
};

TEST_F(FileManagerTest, ResolvesPathsAndRefusesUnsafeNames) {
    // The three flags mean, in order: the path is an archive, the path is absolute, and loose
    // files may be cached.
    files.addCategory("folder", "sub", false, false, true);
    files.addCategory("abs", "/opt/data", false, true, false);
    files.addCategory("top", "", false, false, true);
    put("arch.pck", "");
    putArchive("arch.pck", PackWriter());
    ASSERT_TRUE(files.addCategory("packed", "arch.pck", true, false, true));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub")) << "a folder is created";

    // An empty expected path means the name gives no path at all. That holds for names that climb
    // out, are absolute or carry a drive letter, and also for "packed", whose entries have no path
    // of their own on disk.
    const struct {
        const char* category;
        std::string file;
        std::string expected;  // after the base folder, unless absolute
    } cases[] = {
        {"folder", "a.txt", "sub/a.txt"},
        {"folder", "x\\y\\a.txt", "sub/x/y/a.txt"},
        {"folder", "x/y/a.txt", "sub/x/y/a.txt"},
        {"folder", "表\\ソ.txt", "sub/表/ソ.txt"},  // trail bytes 0x5C stay
        {"folder", "ソ..", "sub/ソ.."},
        {"top", "a.txt", "a.txt"},
        {"log", "flag.log", "log/flag.log"},  // unregistered: its own folder
        {"", "hadaka.dat", "hadaka.dat"},
        {"packed", "a.txt", ""},
        {"folder", "..\\a.txt", ""},
        {"folder", "x/../../a.txt", ""},
        {"folder", "..", ""},
        {"folder", "/etc/passwd", ""},
        {"folder", "\\a.txt", ""},
        {"folder", "C:\\a.txt", ""},
        {"folder", "c:a.txt", ""},
        {"..", "a.txt", ""},
        {"/etc", "passwd", ""},
    };
    for (const auto& c : cases) {
        const std::string expected = c.expected.empty() ? "" : base() + c.expected;
        EXPECT_EQ(files.resolvePath(c.category, c.file), expected) << c.category << " " << c.file;
    }
    // Checked apart from the table because an absolute category does not get the base folder in
    // front.
    EXPECT_EQ(files.resolvePath("abs", "a\\b.txt"), "/opt/data/a/b.txt");
}

TEST_F(FileManagerTest, ReadsLooseFilesInTextAndBinaryMode) {
    put("data/unix.txt", "a\nb\n");
    put("data/dos.txt", "a\r\nb\r\n\r\r\n");
    put(utf8(u8"data/表/ソ.bin"), "x\r\ny");
    put("data/empty.txt", "");

    // Text mode counts the closing NUL as part of the size: four characters plus one make 5.
    EXPECT_EQ(read("data", "unix.txt", FileMode::Text), std::string("a\nb\n\0", 5));
    // Only a CR directly before an LF is dropped. In the final CR CR LF the first CR stays, which
    // leaves CR LF.
    EXPECT_EQ(read("data", "dos.txt", FileMode::Text), std::string("a\nb\n\r\n\0", 7));
    EXPECT_EQ(read("data", "dos.txt", FileMode::Binary), "a\r\nb\r\n\r\r\n");
    EXPECT_EQ(read("data", "表\\ソ.bin", FileMode::Binary), "x\r\ny");
    // Even an empty file has size 1 in text mode because of the counted NUL, while binary mode
    // succeeds with size 0.
    EXPECT_EQ(read("data", "empty.txt", FileMode::Text), std::string("\0", 1));
    EXPECT_EQ(read("data", "empty.txt", FileMode::Binary), "");
    EXPECT_EQ(read("data", "missing.txt", FileMode::Binary), "<none>");
    EXPECT_EQ(read("data", "", FileMode::Binary), "<none>");
    // Refused for its form alone: followed literally, the path would lead back to a file that
    // exists.
    EXPECT_EQ(read("data", "..\\data\\unix.txt", FileMode::Binary), "<none>");
}

TEST_F(FileManagerTest, CachesLooseFilesPerMode) {
    files.addCategory("nocache", "nocache", false, false, false);
    // "data" is not registered here. Such a category reads from the folder of its own name and is
    // cached.
    put("data/f.txt", "a\r\nb");
    put("nocache/f.txt", "n");

    EXPECT_EQ(read("data", "f.txt", FileMode::Text), std::string("a\nb\0", 4));
    EXPECT_EQ(files.getHitCount(), 0);
    put("data/f.txt", "changed on disk");
    EXPECT_EQ(read("data", "f.txt", FileMode::Text), std::string("a\nb\0", 4)) << "served from the cache";
    EXPECT_EQ(files.getHitCount(), 1);
    // A binary read never gets the text copy.
    EXPECT_EQ(read("data", "f.txt", FileMode::Binary), "changed on disk");
    // Misses count as requests too: two text reads and one binary read, of which only the second
    // was a hit.
    EXPECT_EQ(files.getRequestCount(), 3);

    EXPECT_EQ(read("nocache", "f.txt", FileMode::Binary), "n");
    EXPECT_FALSE(files.isCached("nocache", "f.txt", FileMode::Binary));

    // Writing a file drops its cached copies.
    files.writeBinary("data", "f.txt", "new", 3);
    // The write has to drop both copies. Otherwise this read would give "changed on disk" and the
    // text read below the first contents.
    EXPECT_EQ(read("data", "f.txt", FileMode::Binary), "new");
    EXPECT_EQ(read("data", "f.txt", FileMode::Text), std::string("new\0", 4));

    files.clearCache();
    EXPECT_EQ(files.getCache().getCount(), 0u);
}

TEST_F(FileManagerTest, ServesArchivesAndFallsBackToLooseFiles) {
    PackWriter writer;
    writer.add("voice.csv", testsupport::toBytes("a\r\nb\r\n"));
    writer.add("bg\\room.png", testsupport::noise(3000, 1));
    writer.add("empty.txt", {});
    putArchive("data.pck", writer);
    // For an archive category the loose fallback is the base folder itself, not the folder named
    // after the category. This file is therefore found below, and the one in data/ is not.
    put("only-loose.txt", "below the program");
    put("data/folder-only.txt", "in the folder");
    ASSERT_TRUE(files.addCategory("data", "data.pck", true, false, true));

    const Bytes room = testsupport::noise(3000, 1);
    EXPECT_EQ(read("data", "bg\\room.png", FileMode::Binary), std::string(room.begin(), room.end()));
    // Either separator finds the entry, although it was added with a backslash.
    EXPECT_EQ(read("data", "bg/room.png", FileMode::Binary).size(), 3000u);
    EXPECT_EQ(read("data", "voice.csv", FileMode::Text), "a\r\nb\r\n") << "entries are handed out as stored";
    Lines lines;
    ASSERT_TRUE(files.readLines("data", "voice.csv", lines));
    // Without text conversion there is no counted NUL either, so no empty third line appears as it
    // does for a loose file.
    EXPECT_EQ(lines, (Lines{"a", "b"}));
    EXPECT_FALSE(files.isCached("data", "voice.csv", FileMode::Text)) << "archive entries are not cached";

    bool ok = true;
    read("data", "empty.txt", FileMode::Binary, &ok);
    EXPECT_FALSE(ok) << "an empty entry reads as a failure";
    EXPECT_EQ(read("data", "only-loose.txt", FileMode::Binary), "below the program");
    EXPECT_EQ(read("data", "folder-only.txt", FileMode::Binary), "<none>");

    // The working folder is never consulted.
    testsupport::writeText("cwd-only.txt", "working folder");
    EXPECT_EQ(read("data", "cwd-only.txt", FileMode::Binary), "<none>");
    std::filesystem::remove("cwd-only.txt");

    EXPECT_TRUE(files.exists("data", "voice.csv"));
    EXPECT_TRUE(files.exists("data", "only-loose.txt"));
    // Agrees with reading: an empty entry is a failure there and does not exist here.
    EXPECT_FALSE(files.exists("data", "empty.txt"));
    EXPECT_FALSE(files.exists("data", "missing.txt"));
    EXPECT_FALSE(files.exists("data", "../data.pck"));
}

TEST_F(FileManagerTest, AMissingOrDamagedArchiveLeavesTheCategoryToItsFolder) {
    put("image/a.png", "loose a");
    // False reports that no archive could be opened, yet the category stays usable and reads from
    // the folder of its name.
    EXPECT_FALSE(files.addCategory("image", "image.pck", true, false, true));
    EXPECT_EQ(read("image", "a.png", FileMode::Binary), "loose a");

    // An archive without entries is enough, since the damage lies in its header.
    Bytes damaged = PackWriter().build();
    damaged[16] = 0x40;  // an index size beyond the file
    testsupport::writeBytes(dir.path() / "image.pck", damaged);
    EXPECT_FALSE(files.addCategory("image", "image.pck", true, false, true));
    EXPECT_EQ(read("image", "a.png", FileMode::Binary), "loose a");
}

TEST_F(FileManagerTest, ARegistrationReplacesTheEarlierOne) {
    put("one/f.txt", "one");
    put("two/f.txt", "two");
    files.addCategory("cat", "one", false, false, false);
    files.addCategory("cat", "two", false, false, false);
    EXPECT_EQ(read("cat", "f.txt", FileMode::Binary), "two");
}

TEST_F(FileManagerTest, ExistsOnFolders) {
    put("data/sub/f.txt", "f");
    EXPECT_TRUE(files.exists("data", "sub\\f.txt"));
    EXPECT_TRUE(files.exists("data", "sub")) << "a folder counts";
    EXPECT_FALSE(files.exists("data", "sub\\g.txt"));
    // Although a folder counts, an empty name does not stand for the category's own folder.
    EXPECT_FALSE(files.exists("data", ""));
}

TEST_F(FileManagerTest, StreamsEqualWholeReads) {
    PackWriter writer;
    // The sizes are no multiples of the 4099-byte block, so each stream ends in a short read:
    // 50001 bytes are 12 full blocks and 813 bytes more.
    writer.add("stored.ogg", testsupport::noise(50001, 3));
    writer.add("packed.wav", testsupport::repetitive(40000));
    putArchive("music.pck", writer);
    ASSERT_TRUE(files.addCategory("music", "music.pck", true, false, true));
    testsupport::writeBytes(dir.path() / "voice" / "v.ogg", testsupport::noise(20000, 4));
    testsupport::writeBytes(dir.path() / "loose.ogg", testsupport::noise(100, 5));

    const struct {
        const char* category;
        // Two archive entries, a file in the folder of an unregistered category, and a loose file
        // reached through an archive category.
        const char* file;
    } cases[] = {{"music", "stored.ogg"}, {"music", "packed.wav"}, {"voice", "v.ogg"}, {"music", "loose.ogg"}};
    for (const auto& c : cases) {
        const std::string whole = read(c.category, c.file, FileMode::Binary);
        std::size_t size = 0;
        auto handle = files.openHandle(c.category, c.file, size);
        ASSERT_TRUE(handle) << c.file;
        EXPECT_EQ(size, whole.size());
        std::string streamed;
        char block[4099];
        // A read of 0 bytes marks the end. Only the bytes reported are appended, because the rest
        // of the block still holds older data.
        for (std::size_t got; (got = handle->read(block, sizeof block)) != 0;) streamed.append(block, got);
        EXPECT_EQ(streamed, whole) << c.file;
    }

    // Not zero beforehand, so the check after the first failed open shows that the size is reset.
    std::size_t size = 5;
    EXPECT_EQ(files.openHandle("music", "", size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(files.openHandle("music", "missing.ogg", size), nullptr);
    EXPECT_EQ(files.openHandle("voice", "../music.pck", size), nullptr);
    EXPECT_EQ(files.openHandle("voice", "", size), nullptr);
}

TEST_F(FileManagerTest, LinesAndCsvRows) {
    put("data/lines.txt", "a\nb\n");
    put("data/mac.txt", "a\rb\rc");
    put("data/table.csv", "#comment,1\n1,\"x,y\",z\n\n,\n");
    Lines lines;
    ASSERT_TRUE(files.readLines("data", "lines.txt", lines));
    EXPECT_EQ(lines, (Lines{"a", "b", ""})) << "the counted NUL makes a last empty line";
    lines.clear();
    ASSERT_TRUE(files.readLines("data", "mac.txt", lines));
    // Here the counted NUL closes the line "c" and does not add an empty one, since no line end
    // comes before it.
    EXPECT_EQ(lines, (Lines{"a", "b", "c"})) << "a lone CR ends a line and eats nothing";

    // Filled beforehand to show that rows are appended, not replaced.
    Rows rows = {{"kept"}};
    ASSERT_TRUE(files.readCsv("data", "table.csv", rows));
    // Behind the kept row: the comment is dropped, the empty line gives one empty field, the lone
    // comma two, and the counted NUL at the end a last row with one empty field.
    EXPECT_EQ(rows, (Rows{{"kept"}, {"1", "x,y", "z"}, {""}, {"", ""}, {""}}));
    EXPECT_FALSE(files.readCsv("data", "missing.csv", rows));
    // The failed read leaves the five rows from before alone.
    EXPECT_EQ(rows.size(), 5u);
}

TEST(FileManagerCsvTest, ParsingRules) {
    // No rows at all means the line was dropped; a row with one empty string means the line was
    // kept and had one empty field.
    const struct {
        std::string line;
        Rows rows;
    } cases[] = {
        {"a,b,c", {{"a", "b", "c"}}},
        {"a,\"b,c\",d", {{"a", "b,c", "d"}}},  // a quoted comma stays
        {"a\"\"b", {{"a\"b"}}},                // two marks outside quotes: one mark
        {"\"a\"\"b\"", {{"ab"}}},              // inside quotes the pair closes and reopens
        {"\"\"", {{"\""}}},                    // a field of two marks is one mark
        {"x,\"\"", {{"x", "\""}}},
        {"#a,b", {}},               // a comment row is dropped
        {" #a,b", {{" #a", "b"}}},  // not after a blank
        {"\"#a\",b", {}},           // the parsed field counts
        {",#a", {{"", "#a"}}},
        {"a\\nb,c", {{"a\nb", "c"}}},  // backslash n is a line feed
        {"\"q\\n\",c", {{"q\n", "c"}}},
        {"ソn,表n", {{"ソn", "表n"}}},  // 0x5C trail bytes are no backslash
        {"", {{""}}},
        {",", {{"", ""}}},
        {"\"open,end", {{"open,end"}}},  // an unclosed quote ends with its line
    };
    for (const auto& c : cases) {
        Rows rows;
        FileManager::parseCsv({c.line}, rows);
        EXPECT_EQ(rows, c.rows) << c.line;
    }
    Rows rows;
    // The quote opened on the first line must not swallow the comma of the second, which still
    // splits into two fields.
    FileManager::parseCsv({"\"open", "next,row"}, rows);
    EXPECT_EQ(rows, (Rows{{"open"}, {"next", "row"}})) << "quote state does not carry over";
}

TEST_F(FileManagerTest, WritesReplaceFilesWhole) {
    files.addCategory("savedata", "savedata", false, false, false);
    // The size is that of the text handed in. On disk the LF becomes CR LF, so 3 bytes turn into
    // 4.
    ASSERT_TRUE(files.writeText("savedata", "t.txt", "a\nb", 3));
    EXPECT_EQ(testsupport::readBytes(dir.path() / "savedata" / "t.txt"), testsupport::toBytes("a\r\nb"));
    ASSERT_TRUE(files.writeBinary("savedata", "b.bin", "a\nb", 3));
    ASSERT_TRUE(files.writeBinary("savedata", "b.bin", "xy", 2));
    // The second write is shorter than the first. Writing over the old bytes in place would leave
    // its last "b" behind.
    EXPECT_EQ(testsupport::readBytes(dir.path() / "savedata" / "b.bin"), testsupport::toBytes("xy"));
    // Size 0 still creates a file, and the name passed in Shift-JIS appears on disk in UTF-8.
    ASSERT_TRUE(files.writeBinary("savedata", "表.bin", "", 0));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "savedata" / utf8(u8"表.bin")));
    // No temporary file may be left once the writes are done.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "savedata")) {
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    }
}

using FileManagerDeathTest = FileManagerTest;

TEST_F(FileManagerDeathTest, WritingWhereNothingCanBeWrittenIsFatal) {
    // In this style the child process runs the test binary again up to the tested statement
    // instead of only forking. That suits a manager which can have a worker thread; it also means
    // that the setup above runs again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    putArchive("data.pck", PackWriter());
    ASSERT_TRUE(files.addCategory("data", "data.pck", true, false, true));
    // An archive category has no folder to write into.
    EXPECT_EXIT(files.writeBinary("data", "x.bin", "x", 1), ::testing::ExitedWithCode(1),
                "category:data filename:x.bin");
    EXPECT_EXIT(files.writeBinary("savedata", "../x.bin", "x", 1), ::testing::ExitedWithCode(1), "filename:../x.bin");
    // An unregistered category can be written only if its folder exists; the cache test writes to
    // "data" that way, but here there is no such folder.
    EXPECT_EXIT(files.writeBinary("nofolder", "x.bin", "x", 1), ::testing::ExitedWithCode(1), "category:nofolder");
}

TEST_F(FileManagerDeathTest, ADamagedEntryIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PackWriter writer;
    // The noise is stored as it is and does not begin with a bzip2 header, so unpacking stops at
    // the magic check named in the message below.
    writer.addRaw("bad.txt", 100, 1, testsupport::noise(64, 1));
    putArchive("data.pck", writer);
    ASSERT_TRUE(files.addCategory("data", "data.pck", true, false, true));
    EXPECT_EXIT(read("data", "bad.txt", FileMode::Text), ::testing::ExitedWithCode(1),
                "data.pck bad.txt: bzip2 BZ_DATA_ERROR_MAGIC");
}

TEST_F(FileManagerTest, PreloadFillsTheCacheAndStopsWithTheManager) {
    put("data/p.txt", "preloaded");
    put("data/q.txt", "q");
    PackWriter writer;
    writer.add("entry.bin", testsupport::toBytes("from the archive"));
    putArchive("arch.pck", writer);
    files.addCategory("arch", "arch.pck", true, false, true);
    files.preload("data", "p.txt");
    // Preloading does cache an archive entry, unlike an ordinary read.
    files.preload("arch", "entry.bin");
    files.preload("data", "missing.txt");
    // The worker fills the cache in the background, so this polls for up to 2000 × 5 ms, about 10
    // seconds, and leaves as soon as both files are there. A timeout shows up in the checks below.
    for (int i = 0; i < 2000 && !(files.isCached("data", "p.txt", FileMode::Binary) &&
                                  files.isCached("arch", "entry.bin", FileMode::Binary));
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(files.isCached("data", "p.txt", FileMode::Binary));
    EXPECT_TRUE(files.isCached("arch", "entry.bin", FileMode::Binary));
    EXPECT_EQ(read("arch", "entry.bin", FileMode::Binary), "from the archive");

    // A manager destroyed with requests still queued stops and joins its worker.
    auto other = std::make_unique<FileManager>(1, kDefaultArchiveKey, kArchiveKeyLength);
    other->setBaseDir(dir.path().string());
    // Far more requests than are likely to be done before the reset on the next line, which has to
    // return and not hang.
    for (int i = 0; i < 50; ++i) other->preload("data", "q.txt");
    other.reset();
}

TEST(FileManagerKeyTest, TakesTheKeySetting) {
    ScratchDir dir;
    // Ten bytes, written as 20 hex digits when the key is passed as text.
    const Bytes key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
    PackWriter writer(key);
    writer.add("f.txt", testsupport::toBytes("keyed"));
    testsupport::writeBytes(dir.path() / "k.pck", writer.build());

    FileManager files(1, kDefaultArchiveKey, kArchiveKeyLength);
    files.setBaseDir(dir.path().string() + "/");
    // Refused in turn: too few digits, too many (22), and the right length with a G, which is no
    // hex digit. The default key stays in force after each.
    EXPECT_FALSE(files.setArchiveKey("0011"));
    EXPECT_FALSE(files.setArchiveKey("00112233445566778899AA"));
    EXPECT_FALSE(files.setArchiveKey("0011223344556677889G"));
    EXPECT_FALSE(files.addCategory("k", "k.pck", true, false, true)) << "the default key does not fit";
    // The key has to be set before the category is added, because the archive is opened with it
    // there.
    ASSERT_TRUE(files.setArchiveKey("00112233445566778899"));
    ASSERT_TRUE(files.addCategory("k", "k.pck", true, false, true));
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    ASSERT_TRUE(files.getBinary("k", "f.txt", buffer, size));
    EXPECT_EQ(std::string(buffer.get(), size), "keyed");
}

// The archives of the normal build hold every file of content/, as the game
// asks for it, identical to its source after the Shift-JIS conversion.
TEST(ContentArchivesTest, EveryEntryReadsBackAsItsSource) {
    const std::filesystem::path source = std::filesystem::path(MIREVA_SOURCE_DIR) / "content";
    const std::filesystem::path game = std::filesystem::path(MIREVA_BINARY_DIR) / "game";
    std::ifstream info(std::filesystem::path(MIREVA_SOURCE_DIR) / "resources" / "INFOFILE.ini");
    std::string line, key;
    bool inArchive = false;
    while (std::getline(info, line)) {
        // Each section header switches the flag, so a "key=" line in another section is ignored.
        if (line.starts_with("[")) inArchive = line.starts_with("[archive]");
        // Skips the 4 characters of "key=" and takes 20 digits, which leaves out a CR at the end
        // of the line.
        if (inArchive && line.starts_with("key=")) key = line.substr(4, 20);
    }
    FileManager files(1, kDefaultArchiveKey, kArchiveKeyLength);
    ASSERT_TRUE(files.setArchiveKey(key)) << key;
    files.setBaseDir(game.string());
    for (const char* category : {"image", "sprite", "music", "voice", "script", "data"}) {
        ASSERT_TRUE(files.addCategory(category, std::string(category) + ".pck", true, false, true)) << category;
        for (auto it = std::filesystem::recursive_directory_iterator(source / category);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (it->path().filename().string().starts_with(".")) {
                // Skipping the entry alone would not be enough: the iterator would still enter a
                // hidden folder and visit files whose own names have no dot.
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file()) continue;
            const std::string name = pack::archiveName(it->path().lexically_relative(source / category));
            Bytes expected = testsupport::readBytes(it->path());
            // Text files are converted when packed, so the source goes through the same conversion
            // before comparing; other files have to match byte for byte.
            if (pack::isTextFile(it->path())) {
                expected = testsupport::toBytes(pack::toShiftJis(std::string(expected.begin(), expected.end()), ""));
            }
            std::unique_ptr<char[]> buffer;
            std::size_t size = 0;
            // An empty file in content/ would stop the test here, because an empty entry reads as
            // a failure.
            ASSERT_TRUE(files.getBinary(category, name, buffer, size)) << it->path();
            EXPECT_EQ(Bytes(buffer.get(), buffer.get() + size), expected) << it->path();
        }
    }
}

}  // namespace
