/*
 * Checks path handling where two encodings meet: the game's paths are Shift-JIS with either
 * separator, the disk's are UTF-8 with '/'. Japanese narrow literals here are Shift-JIS, in which
 * characters such as ソ (83 5C) and 表 (95 5C) end in the byte of a backslash, so code that looks
 * for separators byte by byte fails these tables. The pure path functions are tested on strings,
 * the file functions in scratch folders, with std::filesystem as an independent view of the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/PathUtil.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace fs = std::filesystem;
using testsupport::readFileBytes;
using testsupport::ScratchDir;
using testsupport::writeFileBytes;

// The joint keeps the separator that a already ends in and drops one at the start of b; with none
// on either side, '/' is put in. An empty side adds no separator.
TEST(JoinPath, OneSeparatorAtTheJoint) {
    struct Case {
        std::string a, b, joined;
    };
    const Case cases[] = {
        {"a\\", "\\b", "a\\b"},
        {"a/", "/b", "a/b"},
        {"a", "b", "a/b"},
        {"a\\", "b", "a\\b"},
        {"a", "/b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"", "", ""},
        // "ソ" ends in the byte '\', which is not a separator: one is added.
        {"ソ", "b", "ソ/b"},
        {"表\\", "\\b", "表\\b"},
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(GetParentDir, UpToTheLastSeparatorOfEitherKind) {
    struct Case {
        std::string path, parent;
    };
    const Case cases[] = {
        {"C:\\Games\\X\\game.exe", "C:\\Games\\X\\"},
        {"data/image/a.png", "data/image/"},
        {"mixed\\a/b", "mixed\\a/"},
        {"file.txt", ""},
        {"", ""},
        {"表", ""},
        {"dir\\ソ", "dir\\"},
        {"ソ\\表", "ソ\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(getParentDir(c.path), c.parent) << c.path;
}

namespace {

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

TEST(DiskPaths, SeparatorsAndEncodingChangeAtTheEdgeOnly) {
    EXPECT_EQ(toDiskPath("a\\b/c"), "a/b/c");
    EXPECT_EQ(toDiskPath("ソ\\表"), utf8(u8"ソ/表"));
    // The way back restores Shift-JIS but leaves '/' as it is.
    EXPECT_EQ(fromDiskPath(utf8(u8"セーブ/表.dat")), "セーブ/表.dat");
}

// Folders named in any script: what Shift-JIS lacks keeps the system's bytes
// through the game's paths and back to the disk.
TEST(DiskPaths, NamesShiftJisCannotHoldKeepTheSystemsBytes) {
    // Bytes that are not UTF-8 and a backslash inside a name are both legal in a Linux file name,
    // so the conversion must keep them in a form that survives joinPath and getParentDir;
    // otherwise the backslash would come back as '/'.
    const std::string names[] = {
        utf8(u8"/home/jos\u00e9/Documents/My Games"),
        utf8(u8"/tmp/caf\u00e9 \u00fc \u4e2d\u6587/game/"),
        utf8(u8"x\U0001F600"),
        std::string("/tmp/not utf-8 \xff\xfe/a"),
        std::string("/tmp/back\\slash/a"),
        utf8(u8"/tmp/\ue5e0 user area/"),
    };
    for (const std::string& name : names) {
        const std::string game = fromDiskPath(name);
        EXPECT_EQ(toDiskPath(game), name);
        EXPECT_EQ(toDiskPath(joinPath(game, "savedata\\config.ini")), joinPath(name, "savedata/config.ini")) << name;
        // A name that already ends in '/' gets two in a row before log; both are kept, so the
        // parent is the name plus '/' in every case.
        EXPECT_EQ(toDiskPath(getParentDir(game + "/log")), name + "/") << name;
    }
    // What Shift-JIS holds is plain Shift-JIS, so texts shown from it read as they should.
    EXPECT_EQ(fromDiskPath(utf8(u8"/home/\u592a\u90ce/")), "/home/太郎/");
}

TEST(Files, JapaneseNamesAreUtf8OnDiskAndShiftJisInTheGame) {
    ScratchDir dir;
    const std::string root = dir.path().string();
    ASSERT_TRUE(makeDirectories(root + "\\セーブ\\表"));
    EXPECT_TRUE(fs::is_directory(dir.path() / utf8(u8"セーブ") / utf8(u8"表")));
    writeFileBytes((dir.path() / utf8(u8"セーブ") / utf8(u8"ソ.dat")).string(), "x");
    // This name has no Shift-JIS form, and the search below leaves the file out although it
    // matches *.dat.
    writeFileBytes((dir.path() / utf8(u8"セーブ") / utf8(u8"\U0001F600.dat")).string(), "x");
    EXPECT_TRUE(fileExists(root + "/セーブ/ソ.dat"));
    EXPECT_EQ(findFiles(root + "/セーブ", "*.dat", false), (std::vector<std::string>{root + "/セーブ/ソ.dat"}));
    EXPECT_TRUE(moveFile(root + "/セーブ/ソ.dat", root + "/セーブ/表/ソ.dat"));
    EXPECT_TRUE(fs::exists(dir.path() / utf8(u8"セーブ") / utf8(u8"表") / utf8(u8"ソ.dat")));
}

// A pattern must cover the whole name, so save*.dat refuses save_1.dat.bak. Letter case is
// ignored, but only for real letters: ア is 83 41, and its second byte must not be folded like an
// 'A'. The pattern *.* also matches a name without a dot.
TEST(MatchesPattern, WildcardsOverCharacters) {
    struct Case {
        std::string name, pattern;
        bool matches;
    };
    const Case cases[] = {
        {"save_1.dat", "save*.dat", true},
        {"save_q7.dat", "save_*.dat", true},
        {"SAVE_1.DAT", "save*.dat", true},
        {"save_1.dat.bak", "save*.dat", false},
        {"config.ini", "save*.dat", false},
        {"a", "?", true},
        {"表", "?", true},  // one character of two bytes
        {"ab", "?", false},
        {"noext", "*.*", true},
        {"x.png", "*", true},
        {"ア.png", "a.png", false},  // a trail byte 'A' is no letter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST(Files, MoveRefusesToReplaceAnExistingTarget) {
    ScratchDir dir;
    writeFileBytes(dir / "a", "A");
    writeFileBytes(dir / "b", "B");
    // A plain POSIX rename would silently replace b, so the refusal has to come from moveFile
    // itself.
    EXPECT_FALSE(moveFile(dir / "a", dir / "b"));
    EXPECT_EQ(readFileBytes(dir / "b"), "B");
    EXPECT_TRUE(fileExists(dir / "a"));

    EXPECT_TRUE(moveFile(dir / "a", dir / "c"));
    EXPECT_FALSE(fileExists(dir / "a"));
    EXPECT_EQ(readFileBytes(dir / "c"), "A");
    EXPECT_FALSE(moveFile(dir / "missing", dir / "d"));
}

TEST(Files, ExistenceDeletionAndFolders) {
    ScratchDir dir;
    writeFileBytes(dir / "f", "x");
    EXPECT_TRUE(fileExists(dir / "f"));
    EXPECT_FALSE(isDirectory(dir / "f"));
    // fileExists is true for folders too; isDirectory tells them apart.
    EXPECT_TRUE(fileExists(dir.path().string()));
    EXPECT_TRUE(isDirectory(dir.path().string()));
    EXPECT_FALSE(fileExists(dir / "none"));
    EXPECT_FALSE(fileExists(""));

    EXPECT_FALSE(deleteFile(dir.path().string()));  // a folder is not deleted
    EXPECT_TRUE(deleteFile(dir / "f"));
    EXPECT_FALSE(fileExists(dir / "f"));
    EXPECT_FALSE(deleteFile(dir / "f"));
}

TEST(Files, MakeDirectoriesCreatesEveryLevelWithEitherSeparator) {
    ScratchDir dir;
    EXPECT_TRUE(makeDirectories(dir / "a/b/c"));
    EXPECT_TRUE(isDirectory(dir / "a/b/c"));
    EXPECT_TRUE(makeDirectories(dir / "x\\y\\z"));
    // std::filesystem confirms three nested folders; a single folder with backslashes in its name
    // would also be possible on Linux.
    EXPECT_TRUE(fs::is_directory(dir.path() / "x" / "y" / "z"));
    EXPECT_TRUE(makeDirectories(dir / "a/b"));  // already there

    writeFileBytes(dir / "file", "x");
    EXPECT_FALSE(makeDirectories(dir / "file/sub"));
}

TEST(FindFiles, MatchingFilesInNameOrderThenSubFolders) {
    ScratchDir dir;
    const std::string root = dir.path().string();
    fs::create_directories(dir.path() / "sub" / "deep");
    fs::create_directories(dir.path() / "z.png");  // a folder that matches: never listed
    // The files are written out of order, so the sorted result does not come from creation order.
    writeFileBytes(dir / "b.png", "");
    writeFileBytes(dir / "a.png", "");
    writeFileBytes(dir / "c.txt", "");
    writeFileBytes(dir / "sub/d.PNG", "");
    writeFileBytes(dir / "sub/deep/e.png", "");

    EXPECT_EQ(findFiles(root, "*.png", false), (std::vector<std::string>{root + "/a.png", root + "/b.png"}));
    EXPECT_EQ(
        findFiles(root, "*.png", true),
        (std::vector<std::string>{root + "/a.png", root + "/b.png", root + "/sub/d.PNG", root + "/sub/deep/e.png"}));
    EXPECT_TRUE(findFiles(root + "/none", "*", true).empty());
}
