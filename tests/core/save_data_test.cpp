/*
 * Writes save files through SaveData into a scratch folder and checks them byte by byte at fixed
 * offsets as well as through the loading and summary calls. The fixture registers three
 * FakeBlocks, and their registration order is the order of the blocks in the file. Tests of damage
 * take the bytes of a good file, cut them or change a field, and write them back. Queued and
 * rotated saves are written in the background, so a test waits, loads the file or destroys the
 * SaveData before it looks at the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/BinaryReader.h"
#include "core/FileManager.h"
#include "core/SaveBase.h"
#include "core/SaveData.h"
#include "core/SaveListener.h"
#include "core/ScenePart.h"
#include "platform/MessageBox.h"
#include "support/core/scene_parts.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

// A save block that writes fixed bytes and records what it reads back.
class FakeBlock : public SaveBase {
public:
    explicit FakeBlock(std::string bytes) : bytes(std::move(bytes)) {}

    // Reads as many bytes as the block would write now, so a test must give it a body of the right
    // length before a load. Setting consume leaves part of the stored body unread.
    int loadData(BinaryReader& reader, int version, Logger*) override {
        const int n = consume >= 0 ? consume : static_cast<int>(bytes.size());
        const char* p = reader.readBytes(n);
        // A failed read is recorded as "<failed>" to keep it apart from the "" that an empty body
        // gives.
        loaded.push_back(p ? std::string(p, n) : std::string("<failed>"));
        versions.push_back(version);
        return 0;
    }
    // Appends the body alone; the size in front and the marker behind it are added by SaveData.
    int saveData(std::vector<char>& out, Logger*) override {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return 0;
    }
    // Without checked the base class answers, as for a block that has no check of its own. With
    // checked the body is read at its present length, so the caller can compare the bytes used
    // with the stored size, and damaged alone decides the answer.
    bool checkData(BinaryReader& reader, int, Logger*) override {
        ++checks;
        if (!checked) return SaveBase::checkData(reader, 0, nullptr);
        reader.readBytes(static_cast<int>(bytes.size()));
        return !damaged;
    }

    std::string bytes;
    int consume = -1;  // bytes read back; -1: as many as written
    std::vector<std::string> loaded;
    std::vector<int> versions;
    bool checked = false;  // checkData reads the body as written, and finds it damaged when damaged is set
    bool damaged = false;
    int checks = 0;
};

class CountingDescription : public SaveListener {
public:
    // Numbers the descriptions from 1, so the text in a file tells which save made it. This relies
    // on one call for each save.
    std::string getSaveDescription() override { return "save " + std::to_string(++count); }
    int count = 0;
};

// Uses memcpy because an offset need not be a multiple of four: the block count in the layout test
// lies at 8367. The bytes are taken in the machine's own order, and offset + 4 must not pass the
// end.
std::int32_t intAt(const std::string& bytes, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Overwrites in place, so the length and the later offsets stay as they were.
void putInt(std::string& bytes, std::size_t offset, std::int32_t v) { std::memcpy(&bytes[offset], &v, 4); }

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        saves = std::make_unique<SaveFolder>(dir);
        // The offsets computed in the tests depend on this order: save, music, scene.
        save.addListener("save", &saveBlock);
        save.addListener("music", &musicBlock);
        save.addListener("scene", &sceneBlock);
        save.setSaveListener(&description);
    }

    std::string savePath(const std::string& name) const { return saves->path(name); }
    void writeRaw(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps line-end bytes from being translated, which would shift offsets. The
        // temporary stream closes at the end of the statement, so the file is complete on return.
        std::ofstream(savePath(name), std::ios::binary) << bytes;
    }
    std::string readRaw(const std::string& name) const { return readWholeFile(savePath(name)); }
    bool nothingLoaded() const {
        return saveBlock.loaded.empty() && musicBlock.loaded.empty() && sceneBlock.loaded.empty();
    }

    ScratchDir dir;
    std::unique_ptr<SaveFolder> saves;
    FakeBlock saveBlock{"SAVE"};
    // The length is given because a plain C string would end after "mu". The NUL inside shows that
    // bodies are handled by size.
    FakeBlock musicBlock{std::string("mu\0sic", 6)};
    // An empty body still makes a block, whose stored size is 4 for the marker alone.
    FakeBlock sceneBlock{""};
    CountingDescription description;
    RecordingPart current{"current"};
    RecordingPart saveScreen{"savepart"};
    // Declared last and so destroyed first, while the listeners it points to and the folder it
    // writes to still exist.
    SaveData save;
};

TEST_F(SaveDataTest, WritesTheFileLayoutAndLoadsItBack) {
    ASSERT_EQ(save.saveFile("save_3.dat", "PNGDATA", 7, "コメント", false), 0);
    const std::string file = readRaw("save_3.dat");
    ASSERT_GT(file.size(), 8300u);
    EXPECT_EQ(file.substr(0, 4), "RGMH");
    EXPECT_EQ(intAt(file, 4), 1);
    // Both numbers are offsets into this file: "KVRD" begins at 8232, and three four-byte fields
    // later, at 8244, the thumbnail begins.
    EXPECT_EQ(intAt(file, 8), 8232);
    EXPECT_EQ(intAt(file, 12), 8244);
    EXPECT_EQ(intAt(file, 16), 0);
    // The thumbnail's size is stored twice, here and at 8240.
    EXPECT_EQ(intAt(file, 20), 7);
    EXPECT_EQ(file.substr(24, 8208), std::string(8208, '\0'));
    EXPECT_EQ(file.substr(8232, 4), "KVRD");
    EXPECT_EQ(intAt(file, 8236), 27);
    EXPECT_EQ(intAt(file, 8240), 7);
    EXPECT_EQ(file.substr(8244, 7), "PNGDATA");
    // Four characters of two bytes and a NUL make 9; 91 zero bytes fill the field up to 100.
    EXPECT_EQ(file.substr(8251, 9), std::string("コメント") + '\0');
    EXPECT_EQ(file.substr(8251 + 9, 91), std::string(91, '\0'));
    // The thumbnail ends at 8244 + 7 = 8251. The comment takes 100 bytes and the date 9, which
    // vary from run to run and are not compared, so the description starts at 8360.
    std::size_t at = 8251 + 100 + 4 + 5;
    EXPECT_EQ(file.substr(at, 7), std::string("save 1") + '\0');
    at += 7;
    EXPECT_EQ(intAt(file, at), 3);
    at += 4;
    // Blocks in registration order: name, size (body + end marker), body, marker.
    const std::vector<std::pair<std::string, std::string>> blocks = {
        {"save", "SAVE"}, {"music", std::string("mu\0sic", 6)}, {"scene", ""}};
    // For "save" the steps are 5 bytes of name, 4 of size, 4 of body and 4 of marker. The stored
    // size is 8, as it counts the marker but not itself.
    for (const auto& [name, body] : blocks) {
        EXPECT_EQ(file.substr(at, name.size() + 1), name + '\0');
        at += name.size() + 1;
        EXPECT_EQ(intAt(file, at), static_cast<int>(body.size() + 4)) << name;
        EXPECT_EQ(file.substr(at + 4, body.size()), body);
        EXPECT_EQ(intAt(file, at + 4 + body.size()), 12345678);
        at += 4 + body.size() + 4;
    }
    // Nothing may follow the last block.
    EXPECT_EQ(at, file.size());

    EXPECT_EQ(save.loadFile("save_3.dat", &current, &saveScreen), 0);
    EXPECT_EQ(saveBlock.loaded, std::vector<std::string>{"SAVE"});
    EXPECT_EQ(musicBlock.loaded, std::vector<std::string>{std::string("mu\0sic", 6)});
    EXPECT_EQ(sceneBlock.loaded, std::vector<std::string>{""});
    EXPECT_EQ(saveBlock.versions, std::vector<int>{27});
    EXPECT_EQ(current.calls, "dispose;");
    EXPECT_EQ(saveScreen.calls, "dispose;");

    const SaveInfo info = save.readSaveInfo("save_3.dat");
    // The date comes from the clock, so only its range can be tested.
    EXPECT_GE(info.year, 2024);
    EXPECT_GE(info.month, 1);
    EXPECT_LE(info.month, 12);
    EXPECT_EQ(info.comment, "コメント");
    EXPECT_EQ(info.description, "save 1");

    int size = 0;
    std::string comment, text;
    // The caller owns the returned array, and its length comes from size.
    std::unique_ptr<char[]> thumbnail(save.readThumbnail("save_3.dat", &size, &comment, &text));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(std::string(thumbnail.get(), size), "PNGDATA");
    EXPECT_EQ(comment, "コメント");
    EXPECT_EQ(text, "save 1");

    std::unique_ptr<char[]> block(save.readListenerBlock("save_3.dat", &size));
    ASSERT_TRUE(block);
    // The end marker is returned with the body: 4 + 4 bytes.
    EXPECT_EQ(size, 8);
    EXPECT_EQ(std::string(block.get(), 4), "SAVE");
    EXPECT_EQ(intAt(std::string(block.get(), 8), 4), 12345678);
}

// Without a thumbnail the comment starts right at 8244. Reading such a file gives a non-null
// pointer and size 0, which sets it apart from the nullptr that a damaged file gives.
TEST_F(SaveDataTest, FileWithoutThumbnail) {
    ASSERT_EQ(save.saveFile("save_0.dat", nullptr, 0, "", false), 0);
    const std::string file = readRaw("save_0.dat");
    EXPECT_EQ(intAt(file, 12), 8244);
    EXPECT_EQ(intAt(file, 20), 0);
    EXPECT_EQ(intAt(file, 8240), 0);
    // Starts at -1, so a 0 proves that the call wrote it.
    int size = -1;
    std::unique_ptr<char[]> thumbnail(save.readThumbnail("save_0.dat", &size, nullptr, nullptr));
    EXPECT_TRUE(thumbnail);
    EXPECT_EQ(size, 0);
}

// The field holds 99 bytes and a NUL. Sixty characters of two bytes make 120, so the cut falls
// after the 49th, at 98. With a one-byte letter in front, 1 + 98 = 99 fills the field exactly.
TEST_F(SaveDataTest, LongCommentIsCutAtACharacterBoundary) {
    std::string wide;
    for (int i = 0; i < 60; ++i) wide += "あ";
    ASSERT_EQ(save.saveFile("save_1.dat", nullptr, 0, wide.c_str(), false), 0);
    EXPECT_EQ(save.readSaveInfo("save_1.dat").comment.size(), 98u);  // 99 would split a character
    ASSERT_EQ(save.saveFile("save_2.dat", nullptr, 0, ("a" + wide).c_str(), false), 0);
    EXPECT_EQ(save.readSaveInfo("save_2.dat").comment, "a" + wide.substr(0, 98));
}

TEST_F(SaveDataTest, BlockWithoutListenerIsSkipped) {
    FakeBlock extra{"EXTRA-BYTES"};
    save.addListener("extra", &extra);  // written last
    // Adding scene again puts it behind extra. Its block is then found only if the load steps over
    // the unknown one by the stored size, 11 + 4 = 15.
    save.removeListener("scene");
    save.addListener("scene", &sceneBlock);
    ASSERT_EQ(save.saveFile("save_4.dat", nullptr, 0, "", false), 0);
    save.removeListener("extra");
    // Both scene parts may be null; then there is nothing to dispose.
    EXPECT_EQ(save.loadFile("save_4.dat", nullptr, nullptr), 0);
    EXPECT_TRUE(extra.loaded.empty());
    EXPECT_EQ(saveBlock.loaded.size(), 1u);
    EXPECT_EQ(sceneBlock.loaded.size(), 1u);
}

// The result tells the reason: 2 for the magic, 3 for the version and 1 for the other kinds of
// damage.
TEST_F(SaveDataTest, DamagedFilesAreRefusedBeforeAnythingIsDisposed) {
    ASSERT_EQ(save.saveFile("good.dat", nullptr, 0, "", false), 0);
    const std::string good = readRaw("good.dat");
    // header, thumbnail size, comment, date, "save 1": then the block count
    const std::size_t blocks = 8244 + 100 + 9 + 7;
    // Guards the offset worked out by hand, 8360. If the layout moves, the test stops here instead
    // of damaging some other field.
    ASSERT_EQ(intAt(good, blocks), 3);
    // count, "save\0", size, "SAVE", marker, "music\0": then the music block's size
    const std::size_t musicSize = blocks + 4 + 5 + 4 + 4 + 4 + 6;
    ASSERT_EQ(intAt(good, musicSize), 10);

    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    std::vector<Case> cases;
    // Leaves one byte of the last end marker.
    cases.push_back({"truncated in a block", good.substr(0, good.size() - 3), 1});
    cases.push_back({"truncated in the header", good.substr(0, 100), 1});
    cases.push_back({"empty", "", 1});
    std::string magic = good;
    magic[8232] = 'X';
    cases.push_back({"wrong magic", magic, 2});
    std::string version = good;
    // One above the 27 that is written, so the file counts as unknown.
    putInt(version, 8236, 28);
    cases.push_back({"version 28", version, 3});
    std::string longer = good;
    putInt(longer, musicSize, 1000);
    cases.push_back({"block size past the end", longer, 1});
    std::string shorter = good;
    // With 6 instead of 10 the block ends right after its body, so its last four bytes are not the
    // marker.
    putInt(shorter, musicSize, 6);
    cases.push_back({"block size short of the marker", shorter, 1});
    std::string negative = good;
    // The size is signed; a negative one must not become a step backwards or a huge length.
    putInt(negative, musicSize, -8);
    cases.push_back({"negative block size", negative, 1});
    std::string marker = good;
    // The last four bytes are the marker of the scene block.
    putInt(marker, good.size() - 4, 0);
    cases.push_back({"missing end marker", marker, 1});
    std::string count = good;
    putInt(count, blocks, 4);
    cases.push_back({"more blocks than the file holds", count, 1});
    std::string thumb = good;
    // Close to the int limit: adding the offset 8244 to it in an int would overflow, so a check
    // has to avoid that sum.
    putInt(thumb, 8240, 0x7FFFFFF0);
    cases.push_back({"thumbnail past the end", thumb, 1});

    for (const Case& c : cases) {
        writeRaw("damaged.dat", c.bytes);
        // The same parts and blocks serve all cases, so one early dispose or load would show here.
        EXPECT_EQ(save.loadFile("damaged.dat", &current, &saveScreen), c.result) << c.what;
        EXPECT_TRUE(nothingLoaded()) << c.what;
        EXPECT_EQ(current.calls, "") << c.what;
        EXPECT_EQ(saveScreen.calls, "") << c.what;
    }
    EXPECT_EQ(save.loadFile("missing.dat", &current, &saveScreen), 1);

    // Summaries of damaged files are empty, never a crash.
    writeRaw("damaged.dat", good.substr(0, 8240));
    // The 8240 bytes end just before the thumbnail's size field.
    EXPECT_EQ(save.readSaveInfo("damaged.dat").year, 0);
    int size = 0;
    EXPECT_EQ(save.readThumbnail("damaged.dat", &size, nullptr, nullptr), nullptr);
    EXPECT_EQ(save.readListenerBlock("damaged.dat", &size), nullptr);
    EXPECT_EQ(save.readSaveInfo("missing.dat").year, 0);
}

// The search steps from block to block by stored size and does not look at the markers on the way.
// A missing marker therefore does no harm, while a size of 1000 leads past the end.
TEST_F(SaveDataTest, TheSaveBlockIsFoundByBlockSizesAlone) {
    // A separate object puts music in front of save. It has no description listener, so the
    // description is a single NUL.
    SaveData musicFirst;
    musicFirst.addListener("music", &musicBlock);
    musicFirst.addListener("save", &saveBlock);
    ASSERT_EQ(musicFirst.saveFile("order.dat", nullptr, 0, "", false), 0);
    const std::string good = readRaw("order.dat");
    // header, empty thumbnail, comment, date, empty description: then the block count
    const std::size_t blocks = 8244 + 100 + 9 + 1;
    ASSERT_EQ(intAt(good, blocks), 2);
    // The count takes 4 bytes and "music" with its NUL 6, so the size lies at 8354 + 10 = 8364.
    const std::size_t musicSize = blocks + 4 + 6;
    ASSERT_EQ(intAt(good, musicSize), 10);
    const std::size_t musicMarker = musicSize + 4 + 6;

    std::string noMarker = good;
    putInt(noMarker, musicMarker, 0);
    std::string pastTheEnd = good;
    putInt(pastTheEnd, musicSize, 1000);
    std::string noSave = good;
    // Counted from the end: marker 4, body 4, size 4, and "save" with its NUL 5.
    noSave[good.size() - 4 - 4 - 4 - 5] = 'x';  // "save" becomes "xave"
    const struct {
        const char* what;
        std::string bytes;
        bool found;
    } cases[] = {
        {"whole", good, true},
        {"a block before it without its end marker", noMarker, true},
        {"a block before it running past the end", pastTheEnd, false},
        {"no block named save", noSave, false},
    };
    for (const auto& c : cases) {
        writeRaw("case.dat", c.bytes);
        int size = -1;
        std::unique_ptr<char[]> block(musicFirst.readListenerBlock("case.dat", &size));
        EXPECT_EQ(block != nullptr, c.found) << c.what;
        if (block)
            EXPECT_EQ(std::string(block.get(), size), std::string("SAVE") + good.substr(good.size() - 4)) << c.what;
        // A failed search must also overwrite the -1.
        if (!block) EXPECT_EQ(size, 0) << c.what;
    }
}

// A block that cannot be checked apart from loading it, read short by its
// listener: the load stops there with a read error, and play goes on.
TEST_F(SaveDataTest, ListenerThatReadsAnotherSizeFailsTheLoad) {
    ASSERT_EQ(save.saveFile("save_5.dat", nullptr, 0, "", false), 0);
    musicBlock.consume = 2;
    EXPECT_EQ(save.loadFile("save_5.dat", nullptr, nullptr), SaveData::kReadError);
    // Scene follows music in the file, so an empty list shows that the load stopped at music.
    EXPECT_TRUE(sceneBlock.loaded.empty());
    EXPECT_EQ(save.checkFile("save_5.dat"), SaveData::kLoaded);  // nothing tells it apart before the load
}

// A block its listener finds damaged inside (a count, a type, a reference
// that cannot be): the whole file is refused before anything is disposed or
// loaded, and the same check tells the slot list the file is damaged.
TEST_F(SaveDataTest, ABlockDamagedInsideRefusesTheWholeFileBeforeAnythingChanges) {
    ASSERT_EQ(save.saveFile("save_6.dat", nullptr, 0, "", false), 0);
    for (FakeBlock* block : {&saveBlock, &musicBlock, &sceneBlock}) block->checked = true;
    EXPECT_EQ(save.checkFile("save_6.dat"), SaveData::kLoaded);
    // Damages the first, middle and last block in turn. For scene, the last, nothing may be loaded
    // from the two before it, so the checks must all be done before the first load.
    for (FakeBlock* damaged : {&saveBlock, &musicBlock, &sceneBlock}) {
        damaged->damaged = true;
        EXPECT_EQ(save.checkFile("save_6.dat"), SaveData::kReadError);
        EXPECT_EQ(save.loadFile("save_6.dat", &current, &saveScreen), SaveData::kReadError);
        EXPECT_TRUE(nothingLoaded());
        EXPECT_EQ(current.calls, "");
        EXPECT_EQ(saveScreen.calls, "");
        damaged->damaged = false;
    }
    // A check that reads another size than the block holds is damage too.
    musicBlock.bytes = "mus";
    // The check reads three of the six stored bytes and still answers true, so only the number of
    // bytes read can refuse the file.
    EXPECT_EQ(save.loadFile("save_6.dat", &current, &saveScreen), SaveData::kReadError);
    EXPECT_TRUE(nothingLoaded());
    musicBlock.bytes = std::string("mu\0sic", 6);
    EXPECT_EQ(save.loadFile("save_6.dat", &current, &saveScreen), SaveData::kLoaded);
    EXPECT_EQ(sceneBlock.loaded.size(), 1u);
    // The outer structure is checked first, as by the load.
    writeRaw("cut.dat", readRaw("save_6.dat").substr(0, 8300));
    // The cut at 8300 falls inside the comment, which spans 8244 to 8343.
    EXPECT_EQ(save.checkFile("cut.dat"), SaveData::kReadError);
    EXPECT_EQ(save.checkFile("missing.dat"), SaveData::kReadError);
}

TEST_F(SaveDataTest, QuickSavesRotateInJobOrder) {
    // Two quick saves in a row, without waiting: the first becomes file 1.
    save.rotateSave("q", nullptr, 0);
    save.rotateSave("q", nullptr, 0);
    // Without this wait the reads below could find files not yet written.
    save.waitForWrites();
    EXPECT_EQ(save.readSaveInfo("save_q0.dat").description, "save 2");
    EXPECT_EQ(save.readSaveInfo("save_q1.dat").description, "save 1");
    EXPECT_FALSE(std::filesystem::exists(savePath("save_q2.dat")));

    // Nine saves: the oldest is dropped, eight files remain, newest first.
    for (int i = 0; i < 7; ++i) save.rotateSave("q", nullptr, 0);
    save.waitForWrites();
    // The descriptions run from 1 to 9: file 0 holds "save 9", file 7 holds "save 2", and "save 1"
    // is gone.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(save.readSaveInfo(SaveData::rotationName("q", i).c_str()).description,
                  "save " + std::to_string(9 - i));
    }
    EXPECT_FALSE(std::filesystem::exists(savePath("save_q8.dat")));
    // The auto saves keep their own rotation.
    EXPECT_FALSE(std::filesystem::exists(savePath("save_a0.dat")));
}

TEST_F(SaveDataTest, LoadWaitsForThePendingSaveOfItsFile) {
    writeRaw("save_q0.dat", "old and broken");
    saveBlock.bytes = "NEW!";
    save.rotateSave("q", nullptr, 0);
    // No waitForWrites comes first: loadFile itself has to wait, or it would read the broken text.
    EXPECT_EQ(save.loadFile("save_q0.dat", nullptr, nullptr), 0);
    EXPECT_EQ(saveBlock.loaded, std::vector<std::string>{"NEW!"});
    // The old file rotated to number 1.
    EXPECT_EQ(readRaw("save_q1.dat"), "old and broken");
}

TEST_F(SaveDataTest, QueuedSavesAreWrittenInOrderAndBeforeExit) {
    {
        SaveData queued;
        // Locals are destroyed in reverse order, so block is gone before queued finishes its
        // writes. The bytes of a queued save must therefore be gathered during the saveFile call.
        FakeBlock block{"first"};
        queued.addListener("save", &block);
        queued.saveFile("save_6.dat", nullptr, 0, "", true);
        // Both saves use one file name, so the content that remains tells which was written last.
        block.bytes = "second";
        queued.saveFile("save_6.dat", nullptr, 0, "", true);
        for (int i = 0; i < 5; ++i)
            queued.saveFile(("save_1" + std::to_string(i) + ".dat").c_str(), nullptr, 0, "", true);
    }  // destroyed at once: every queued file is still written
    // The body given here only sets how many bytes the load reads: six.
    FakeBlock reader{"second"};
    SaveData check;
    check.addListener("save", &reader);
    EXPECT_EQ(check.loadFile("save_6.dat", nullptr, nullptr), 0);
    EXPECT_EQ(reader.loaded, std::vector<std::string>{"second"});
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(std::filesystem::exists(savePath("save_1" + std::to_string(i) + ".dat")));
    EXPECT_EQ(check.getPendingCount(), 0);
}

// The child prints "writer done" between the wait and the report. Expecting that line ahead of the
// file name shows that the message did not come from the writer.
TEST_F(SaveDataTest, WriteFailuresAreReportedByTheMainThread) {
    // This style runs the test binary anew for the child instead of only forking, which matters
    // where other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::create_directories(savePath("save_9.dat"));  // a folder in the file's place
    // A synchronous save reports its failure to the caller.
    EXPECT_EQ(save.saveFile("save_9.dat", nullptr, 0, "", false), -1);
    // A queued one is held until the main thread asks, which then ends the
    // program through the fatal-error service.
    EXPECT_EXIT(
        {
            save.saveFile("save_9.dat", nullptr, 0, "", true);
            save.waitForWrites();
            std::fputs("writer done\n", stderr);
            save.reportWriteError();
        },
        ::testing::ExitedWithCode(1), "writer done(.|\n)*save_9.dat");
}

TEST_F(SaveDataTest, ListenerRegistration) {
    std::string shown;
    // The hook answers the message box at once and copies the text, which the view does not own.
    // It refers to a local variable, so it is taken out again right after the call.
    platform::setMessageBoxHook([&](std::string_view text, std::string_view) {
        shown = text;
        return platform::MessageBoxButton::Close;
    });
    save.addListener("broken", nullptr);
    platform::setMessageBoxHook({});
    EXPECT_EQ(shown, "SaveData::addListener error name:broken");
    EXPECT_EQ(save.findListener("broken"), nullptr);

    // A block registered again moves to the end of the order.
    save.addListener("save", &saveBlock);
    std::vector<std::string> names;
    for (const SaveBlockEntry& entry : save.getListeners()) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"music", "scene", "save"}));
    EXPECT_EQ(save.findListener("music"), &musicBlock);
    // Names are compared with regard to case.
    EXPECT_EQ(save.findListener("Music"), nullptr);
}

}  // namespace
