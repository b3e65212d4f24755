// The tables behind the system screens: the "save" block, the option rows,
// the gallery lists and their unlock rule, the manual gate.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/BinProperty.h"
#include "core/BinaryReader.h"
#include "core/FlagValue.h"
#include "core/MersenneTwister.h"
#include "core/TextProperty.h"
#include "scenes/GalleryTable.h"
#include "scenes/ManualTable.h"
#include "scenes/OptionTables.h"
#include "scenes/SavePartSaveBlock.h"
#include "scenes/SaveSlot.h"
#include "support/scratch_dir.h"

using testsupport::ScratchDir;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Writes a block from one FlagValue and reads it into another that already holds a value, so the
// test covers both what is carried over and what is cleared.
TEST(SavePartSaveBlockTest, RoundTripsTheFlagsValuesAndTexts) {
    FlagValue flags;
    flags.getFlags().set(3, true);
    // Flags are stored in 32-bit words, so flag 70 falls in the third one and the block must carry
    // more than a single word.
    flags.getFlags().set(70, true);
    flags.setInt(620, 4);
    NumberedValue text;
    text.type = NumberedValue::kText;
    text.text = "route";
    flags.setValue(12, text);
    flags.setString("name", "rinsya");
    SavePartSaveBlock block;
    block.value = 0x1FF;  // only the low byte is kept
    block.playSeconds = 3725;
    std::vector<char> bytes;
    block.write(bytes, flags);
    // 0x1FF & 0xFF is 0xFF. Read back as a signed byte this gives -1, not 255 or 511.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);

    FlagValue loaded;
    loaded.setInt(999, 1);  // replaced by the load
    SavePartSaveBlock read;
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    std::string error;
    ASSERT_TRUE(read.read(reader, loaded, &error)) << error;
    // The reader must use up exactly what write produced; a remainder would mean that the two
    // disagree about the layout.
    EXPECT_EQ(reader.remaining(), 0);
    EXPECT_EQ(read.value, -1);  // sign-extended
    EXPECT_EQ(read.playSeconds, 3725u);
    EXPECT_TRUE(loaded.getFlags().get(70));
    // Flag 4 is the unset neighbour of flag 3, so a word filled too widely would show here.
    EXPECT_FALSE(loaded.getFlags().get(4));
    EXPECT_EQ(loaded.getInt(620), 4);
    EXPECT_EQ(loaded.getInt(999), 0);
    ASSERT_NE(loaded.getValue(12), nullptr);
    EXPECT_EQ(loaded.getValue(12)->text, "route");
    EXPECT_STREQ(loaded.getString("name"), "rinsya");
}

TEST(SavePartSaveBlockTest, DamagedBlocksAreRefusedWithoutTouchingTheFlags) {
    FlagValue flags;
    flags.setInt(1, 2);
    SavePartSaveBlock block;
    std::vector<char> good;
    block.write(good, flags);
    // cut short at every length, a huge count, an unknown value type
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        FlagValue target;
        target.setInt(7, 7);
        BinaryReader reader(good.data(), static_cast<int>(cut));
        SavePartSaveBlock read;
        EXPECT_FALSE(read.read(reader, target, nullptr)) << cut;
        EXPECT_EQ(target.getInt(7), 7);
    }
    std::vector<char> huge = good;
    // The word count sits at bytes 5 to 8, after the value byte and the play time, lowest byte
    // first. At four bytes a word this count asks for about 8.5 billion bytes, more than a 32-bit
    // size can hold.
    huge[5] = '\x7F';
    huge[8] = '\x7F';  // word count 0x7F00007F
    BinaryReader hugeReader(huge.data(), static_cast<int>(huge.size()));
    FlagValue target;
    std::string error;
    EXPECT_FALSE(SavePartSaveBlock().read(hugeReader, target, &error));
    EXPECT_FALSE(error.empty());
    std::vector<char> badType = good;
    // No flag is set, so there are no flag words: value byte, play time, word count, value count
    // and the value's number take 1 + 4 + 4 + 4 + 4 = 17 bytes, and the type starts at 17.
    badType[1 + 4 + 4 + 4 + 4] = 9;  // the first value's type
    BinaryReader typeReader(badType.data(), static_cast<int>(badType.size()));
    EXPECT_FALSE(SavePartSaveBlock().read(typeReader, target, &error));
    EXPECT_EQ(error, "a numbered value has an unknown type");
}

TEST(SaveSlotTest, FileNamesAndPlayTime) {
    // Numbered saves count through the pages, 3 * 8 + 3 = 27. The quick and auto names use the
    // slot alone, so page 5 leaves no trace in save_q2.
    EXPECT_EQ(SaveSlot::fileName(0, 3, 3), "save_27.dat");
    EXPECT_EQ(SaveSlot::fileName(1, 5, 2), "save_q2.dat");
    EXPECT_EQ(SaveSlot::fileName(2, 0, 7), "save_a7.dat");
    // Hours are written without padding, minutes and seconds with two digits: 90 seconds are 0
    // hours, 01 minute and 30 seconds.
    EXPECT_EQ(SaveSlot::formatPlayTime(90), "0時間01分30秒");
    EXPECT_EQ(SaveSlot::formatPlayTime(3600 * 12 + 61), "12時間01分01秒");
}

TEST(OptionTablesTest, SystemRowsKeepTheirFileIndexWhenRowsAreLeftOut) {
    FlagValue flags;
    flags.getFlags().set(40, true);
    const Rows rows = {
        {"0", "mode", "a#b", "window", "windowMode", "1", "0", "x"},
        {"1", "short", "a#b"},
        {"2", "locked", "a#b", "window", "restore", "0", "41", "x"},
        {"3", "open", "a#b#c", "text", "speed", "2", "40", "x"},
    };
    // Row 1 has too few columns and row 2 needs flag 41, which is clear; row 3 passes because flag
    // 40 is set, and row 0 needs no flag. The row at list position 1 therefore still reports file
    // index 3.
    const std::vector<OptionEntry> entries = parseOptionRows(rows, &flags);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].key, "speed");
    EXPECT_EQ(entries[1].fileIndex, 3);
    EXPECT_EQ(entries[1].choices.size(), 3u);
    TextProperty config;
    config.setInt("text", "speed", 1);
    OptionEntry entry = entries[1];
    // The value comes from the section and key that the row names, so the 1 stored under
    // text/speed replaces the row's default of 2.
    entry.readBack(config);
    EXPECT_EQ(entry.value, 1);
}

TEST(OptionTablesTest, VoiceRowsAddressExactlyTheirOwnChannel) {
    const Rows rows = {{"BGM", "bgm", "0", "70", "", "1", "0"},    {"SE", "se", "0", "80", "", "1", "0"},
                       {"Ai", "ai", "0", "100", "ai_s", "1", "1"}, {"Aika", "aika", "5", "100", "", "1", "1"},
                       {"", "nameless", "0", "1", "", "1", "1"},   {"Short", "short", "0"}};
    // The nameless row and the short row are dropped. "ai" is the beginning of "aika", so the
    // channels must be told apart by the whole name. Voices get a "v" in front, while bgm and se
    // keep their plain names.
    std::vector<VoiceOptionEntry> entries = parseVoiceRows(rows);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].channel(), "bgm");
    EXPECT_EQ(entries[1].channel(), "se");
    EXPECT_EQ(entries[2].channel(), "vai");
    EXPECT_EQ(entries[3].channel(), "vaika");
    EXPECT_EQ(entries[2].muteKey(), "mute_ai");
    ScratchDir dir;
    BinProperty sysData(dir.file("sys.dat"));
    // The third column, 5 for this row, is the number of the system value that tells whether the
    // voice has been heard; while it is unset the voice counts as unheard.
    entries[3].refreshHeard(&sysData);
    EXPECT_FALSE(entries[3].heard);
    sysData.setInt(5, 1);
    entries[3].refreshHeard(&sysData);
    EXPECT_TRUE(entries[3].heard);
}

TEST(OptionTablesTest, HadakaCheckNeedsTheWholeFirstMebibyte) {
    std::vector<char> bytes(kHadakaCheckedBytes + 10);
    MersenneTwister generator(1234);
    // One number is drawn for each byte, in order from the first. The check must draw the same
    // sequence from the same seed, so changing the order or number of draws breaks the match.
    for (std::size_t i = 0; i < kHadakaCheckedBytes; ++i) bytes[i] = char(generator.getRand(255, 0) & 0xFF);
    EXPECT_TRUE(checkHadakaBytes(bytes.data(), bytes.size(), 1234));
    EXPECT_FALSE(checkHadakaBytes(bytes.data(), bytes.size(), 1235));
    EXPECT_FALSE(checkHadakaBytes(bytes.data(), kHadakaCheckedBytes - 1, 1234));
    // Flipping one bit in the last checked byte shows that the comparison runs to the very end.
    // The ten bytes after it take no part.
    bytes[kHadakaCheckedBytes - 1] ^= 1;
    EXPECT_FALSE(checkHadakaBytes(bytes.data(), bytes.size(), 1234));
    EXPECT_FALSE(checkHadakaBytes(nullptr, 0, 1234));
}

TEST(GalleryTableTest, SkippedSectionsLeaveNoGapAndFlagsDefault) {
    const std::string text =
        "[system]\nmaxCG=3\nmaxEvent=2\nflagCG=3000\nflagEvent=3100\n"
        "[cg001]\ncglist=a.png,b.png\nthumbnail=ta.png\n"
        "[cg002]\nthumbnail=none.png\n"
        "[cg003]\ncglist=c.png\nthumbnail=tc.png\n"
        "[ev001]\nscript=e1.scr\nthumbnail=te.png\nflag=0\n"
        "[ev002]\nscript=e2.scr\n";
    TextProperty ini(text.data(), text.size());
    GalleryTable table;
    table.parse(ini);
    // Section cg002 has no cglist and is skipped, so cg003 becomes the second entry. Its default
    // flag still follows the section number: 3000 + 3 = 3003.
    ASSERT_EQ(table.cgs.size(), 2u);
    EXPECT_EQ(table.cgs[0].pictures, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(table.cgs[1].flag, 3003);
    ASSERT_EQ(table.events.size(), 2u);
    // An explicit flag of 0 is kept and not replaced by the default 3101. Section ev002 names no
    // flag and gets 3100 + 2 = 3102.
    EXPECT_EQ(table.events[0].flag, 0);
    EXPECT_EQ(table.events[1].flag, 3102);
    EXPECT_EQ(table.events[1].thumbnail, "");
    // A page holds 16 entries, so the seventeenth opens a second page.
    EXPECT_EQ(GalleryTable::pageCount(16), 1);
    EXPECT_EQ(GalleryTable::pageCount(17), 2);
}

TEST(GalleryTableTest, HugeCountsAndFlagBasesStayBounded) {
    const std::string text =
        "[system]\nmaxCG=2147483647\nmaxEvent=2147483647\nflagCG=2147483647\nflagEvent=2147483646\n"
        "[cg001]\ncglist=a.png\n[cg9999]\ncglist=b.png\n[cg10000]\ncglist=c.png\n"
        "[ev001]\nscript=e1.scr\n[ev002]\nscript=e2.scr\n";
    TextProperty ini(text.data(), text.size());
    GalleryTable table;
    table.parse(ini);
    // Despite the huge maxCG the sections are read only up to 9999: cg9999 is found, cg10000 is
    // not.
    ASSERT_EQ(table.cgs.size(), 2u);
    EXPECT_EQ(table.cgs[1].pictures, (std::vector<std::string>{"b.png"}));
    // A default flag past the largest number is one no store holds: locked.
    EXPECT_EQ(table.cgs[0].flag, -1);
    ASSERT_EQ(table.events.size(), 2u);
    // 2147483646 + 1 is the largest int and still valid. The next event would need one more, so it
    // gets -1 instead of overflowing.
    EXPECT_EQ(table.events[0].flag, 2147483647);
    EXPECT_EQ(table.events[1].flag, -1);
}

TEST(GalleryTableTest, OnlyExactlyOneUnlocks) {
    ScratchDir dir;
    BinProperty sysData(dir.file("sys.dat"));
    // Flag 0 means that the entry is open from the start, without any stored value.
    EXPECT_TRUE(isGalleryUnlocked(0, &sysData));
    EXPECT_FALSE(isGalleryUnlocked(3001, &sysData));
    // The stored text itself is compared. Read as numbers, "1 " and "01" would both pass as 1.
    for (const char* value : {"1 ", "01", "2", ""}) {
        sysData.setString("3001", value);
        EXPECT_FALSE(isGalleryUnlocked(3001, &sysData)) << value;
    }
    sysData.setString("3001", "1");
    EXPECT_TRUE(isGalleryUnlocked(3001, &sysData));
}

TEST(ManualTableTest, OnceOnlyAndFlagGates) {
    ManualTable table;
    // The first row with a number wins, so "duplicate" is ignored, and the row for manual 2 is too
    // short to be kept. The last two columns are the system value that marks a manual as shown and
    // the flag it waits for, 0 meaning none.
    table.parse({{"0", "basics", "3", "30", "0"},
                 {"0", "duplicate", "1", "0", "0"},
                 {"1", "flagged", "2", "31", "77"},
                 {"2", "short", "2"}});
    ASSERT_NE(table.find(0), nullptr);
    EXPECT_EQ(table.find(0)->title, "basics");
    EXPECT_EQ(table.find(0)->pageFile(2), "man00_02.png");
    EXPECT_EQ(table.find(2), nullptr);
    ScratchDir dir;
    BinProperty sysData(dir.file("sys.dat"));
    FlagValue flags;
    // Asking is not a plain query: a true answer also sets system value 30 to 1, so the same
    // question is answered with false the second time.
    EXPECT_TRUE(table.hasManual(0, &flags, &sysData));
    EXPECT_EQ(sysData.getInt(30, 0), 1);
    EXPECT_FALSE(table.hasManual(0, &flags, &sysData));
    EXPECT_FALSE(table.hasManual(1, &flags, &sysData));
    EXPECT_EQ(sysData.getInt(31, 0), 0);  // not consumed while the flag is clear
    flags.getFlags().set(77, true);
    EXPECT_TRUE(table.hasManual(1, &flags, &sysData));
    EXPECT_FALSE(table.hasManual(5, &flags, &sysData));
    EXPECT_EQ(table.getList().size(), 2u);
}

}  // namespace

// The save screen's question takes its pictures from the program's resource
// table; a picture it names that the game does not carry stops the program.
TEST(SaveDialogResourceTest, EveryPictureOfTheQuestionIsCarried) {
    const std::string root = MIREVA_SOURCE_DIR;
    std::ifstream file(root + "/resources/INFOFILE.ini", std::ios::binary);
    ASSERT_TRUE(file) << "no INFOFILE.ini";
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TextProperty info(text.data(), text.size());
    for (const char* key : {"bgImage", "yesButton", "yesPop", "yesPush", "noButton", "noPop", "noPush"}) {
        const char* picture = info.getString("SaveDialog", key, "");
        // ASSERT_STRNE takes null as different from an empty string, so null has to be ruled out
        // first, before the name is appended to a path. An empty name would leave just the
        // folder's path to open.
        ASSERT_NE(picture, nullptr) << key;
        ASSERT_STRNE(picture, "") << key;
        EXPECT_TRUE(std::ifstream(root + "/content/image/" + picture).good()) << key << ": " << picture;
    }
}
