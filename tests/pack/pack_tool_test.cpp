/*
 * Runs the archive packer in process and reads its output back through PackFile, so writer and
 * reader are checked against each other. run() hands a made-up command line to runPackTool and
 * yields the exit code and error text; entry() then fetches one packed file's bytes by name.
 * Source trees are built in a ScratchDir, so a test that packs has its own folders. The conversion
 * to Shift-JIS is also called directly, and its failures arrive as PackError.
 */
#include "PackTool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "PackWriter.h"
#include "core/PackFile.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using testsupport::Bytes;
using testsupport::ScratchDir;

namespace {

// UTF-8 text from a u8 literal (plain literals are Shift-JIS in this program).
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A failed read is recorded without ending the test, and a null buffer then comes back as empty
// Bytes, so the caller's own comparison still runs.
Bytes entry(PackFile& pack, const std::string& name) {
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    std::string error;
    EXPECT_EQ(pack.getFile(name, buffer, size, error), PackFile::Result::Ok) << name << ": " << error;
    return buffer ? Bytes(buffer.get(), buffer.get() + size) : Bytes();
}

// The tool name goes in front as argv[0], so callers list only the real arguments. argv points
// into the strings of args, which therefore must not change once the loop has filled it.
int run(std::vector<std::string> args, std::string* errText = nullptr) {
    args.insert(args.begin(), "mireva-pack");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream err;
    const int rc = pack::runPackTool(static_cast<int>(argv.size()), argv.data(), err);
    if (errText) *errText = err.str();
    return rc;
}

TEST(PackToolTest, TextIsConvertedToShiftJis) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain ascii\r\n", "plain ascii\r\n"},
        {utf8(u8"こんにちは、世界"), "こんにちは、世界"},
        {utf8(u8"\uFEFF表示"), "表示"},  // the byte-order mark goes
        {utf8(u8"ソ\\n"), "ソ\\n"},      // 0x5C trail byte kept as it is
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pack::toShiftJis(c.in, "t.txt"), c.out) << c.in;
    }
}

TEST(PackToolTest, UnconvertibleTextNamesFileLineAndCharacter) {
    const struct {
        std::string in;
        std::string message;
    } cases[] = {
        {utf8(u8"一行目\n二行目 😀 です"),
         "story.scr:2: a character that Shift-JIS cannot hold: '" + utf8(u8"😀") + "' U+1F600"},
        {"ok\nok\nbad \xFF byte", "story.scr:3: a character that Shift-JIS cannot hold: byte 0xFF, not UTF-8"},
        {"cut \xE3\x81", "story.scr:1:"},
    };
    for (const auto& c : cases) {
        try {
            pack::toShiftJis(c.in, "story.scr");
            // Reached only when toShiftJis returns; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.in;
        } catch (const pack::PackError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(PackToolTest, PacksAFolderAsTheGameAsksForIt) {
    ScratchDir dir;
    const auto src = dir.path() / "content";
    testsupport::writeText(src / "data.ini", utf8(u8"[title]\nvoice=声.ogg\n"));
    // The capital extension must not keep this file from being converted like data.ini: both are
    // written as UTF-8 and expected back as Shift-JIS.
    testsupport::writeText(src / utf8(u8"表") / "Table.CSV", utf8(u8"1,剣\n"));
    testsupport::writeBytes(src / "bg" / "room.png", testsupport::noise(5000, 1));
    testsupport::writeBytes(src / "big.bin", testsupport::repetitive(20000));
    // Already compressed data that bzip2 shrinks by a few percent only.
    Bytes nearlyDense = testsupport::noise(9000, 2);
    // 9000 bytes of noise and 600 repetitive ones make 9600: the tail gives bzip2 something to
    // shrink, while the noise keeps the saving small.
    const Bytes tail = testsupport::repetitive(600);
    nearlyDense.insert(nearlyDense.end(), tail.begin(), tail.end());
    testsupport::writeBytes(src / "bg" / "dense.png", nearlyDense);
    testsupport::writeText(src / ".gitkeep", "");
    testsupport::writeText(src / ".hidden" / "x.txt", "x");
    const auto out = dir.path() / "data.pck";

    std::string err;
    ASSERT_EQ(run({src.string(), out.string()}, &err), 0) << err;
    PackFile pack(out.string(), kDefaultArchiveKey, kArchiveKeyLength);
    ASSERT_TRUE(pack.isOpen()) << pack.getError();

    std::vector<std::string> names;
    // Comparing the whole list also shows that the dot file and the dot folder were left out, and
    // that separators became backslashes beside 表, whose own trail byte is 0x5C.
    for (const auto& [name, e] : pack.getIndex()) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"bg\\dense.png", "bg\\room.png", "big.bin", "data.ini", "表\\Table.CSV"}));
    EXPECT_EQ(entry(pack, "data.ini"), testsupport::toBytes("[title]\nvoice=声.ogg\n"));
    EXPECT_EQ(entry(pack, "表\\Table.CSV"), testsupport::toBytes("1,剣\n"));
    EXPECT_EQ(entry(pack, "bg\\room.png"), testsupport::noise(5000, 1));
    EXPECT_EQ(entry(pack, "big.bin"), testsupport::repetitive(20000));
    EXPECT_LT(pack.getIndex().at("big.bin").storedSize, 20000) << "compressed when smaller";
    EXPECT_EQ(pack.getIndex().at("bg\\room.png").storedSize, 5000) << "stored when not";
    // Guards the next check: more than 64 bytes could be saved here, so a stored size of 9600
    // comes from the gain being too small, not from there being none.
    EXPECT_LT(pack::compress(nearlyDense).size() + 64, nearlyDense.size()) << "bzip2 does shrink it";
    EXPECT_EQ(pack.getIndex().at("bg\\dense.png").storedSize, 9600) << "stored when bzip2 saves little";
    EXPECT_EQ(entry(pack, "bg\\dense.png"), nearlyDense);

    ASSERT_EQ(run({"--store", src.string(), out.string()}, &err), 0) << err;
    PackFile stored(out.string(), kDefaultArchiveKey, kArchiveKeyLength);
    EXPECT_EQ(stored.getIndex().at("big.bin").storedSize, 20000);
    EXPECT_EQ(entry(stored, "big.bin"), testsupport::repetitive(20000));
}

TEST(PackToolTest, KeyOption) {
    ScratchDir dir;
    testsupport::writeText(dir.path() / "src" / "a.txt", "a");
    const auto out = dir.file("a.pck");
    // Two digits make one byte, so these 20 digits are the 10 bytes of the key below.
    ASSERT_EQ(run({"--key", "00112233445566778899", dir.file("src"), out}), 0);
    const Bytes key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
    PackFile pack(out, key.data(), 10);
    EXPECT_EQ(entry(pack, "a.txt"), testsupport::toBytes("a"));
    // Under another key the lookup has to come back null, not with a wrong entry.
    PackFile withDefault(out, kDefaultArchiveKey, kArchiveKeyLength);
    EXPECT_EQ(withDefault.findEntry("a.txt"), nullptr);
}

TEST(PackToolTest, FailuresAreLoudAndLeaveTheOldArchive) {
    ScratchDir dir;
    const auto src = dir.path() / "src";
    testsupport::writeText(src / "ok.txt", "fine");
    const auto out = dir.file("out.pck");
    ASSERT_EQ(run({src.string(), out}), 0);
    const Bytes before = testsupport::readBytes(out);

    testsupport::writeText(src / "sub" / "bad.scr", utf8(u8"line\nsmile 😀\n"));
    std::string err;
    EXPECT_EQ(run({src.string(), out}, &err), 1);
    EXPECT_NE(err.find("bad.scr:2:"), std::string::npos) << err;
    EXPECT_EQ(testsupport::readBytes(out), before);
    // A failed run may not leave a partial file beside the archive either.
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    // The bad file has to go, or the case with the unwritable output could stop at its character
    // instead.
    std::filesystem::remove_all(src / "sub");

    // Code 2 is for a command line that cannot be understood, 1 for one that is understood but
    // fails on a value or path. The key ending in Z has the full 20 characters, so it passes the
    // length check and fails on the digit.
    const struct {
        std::vector<std::string> args;
        int rc;
        const char* message;
    } cases[] = {
        {{}, 2, "usage"},
        {{src.string()}, 2, "usage"},
        {{"--key"}, 2, "--key needs a value"},
        {{"--bogus", src.string(), out}, 2, "unknown option --bogus"},
        {{"--key", "0011", src.string(), out}, 1, "20 hexadecimal digits"},
        {{"--key", "0011223344556677889Z", src.string(), out}, 1, "not a hexadecimal digit"},
        {{dir.file("missing"), out}, 1, "not a folder"},
        {{src.string(), dir.file("no/such/folder/out.pck")}, 1, "cannot be written"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args, &err), c.rc) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

}  // namespace
