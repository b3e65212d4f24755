// Finding the font file for a font name: the program's "fonts" folder, the
// system's font folders, then fontconfig with the alias table and fallbacks.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/font/FontFace.h"
#include "platform/font/FontLookup.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace fs = std::filesystem;
using platform::findFont;
using platform::FontSearch;

namespace {

// The IPAGothic file that scripts/deps.sh installs, found through fontconfig.
std::string ipaGothic() {
    FontSearch fc;
    const auto f = findFont("IPAGothic", fc);
    return f ? f->path : std::string();
}

// A file that does not open comes back as a message in brackets, so a failing comparison shows its
// path.
std::string familyOf(const std::string& path, int index = 0) {
    platform::FontFace face;
    if (face.open(path, index) != platform::FontStatus::Ok) return "(cannot open " + path + ")";
    return face.familyName();
}

// Builds two font trees without any files, one for the program and one for the system; a test
// decides through place() which fonts exist in them.
class FontLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ipag = ipaGothic();
        ASSERT_FALSE(ipag.empty()) << "IPAGothic is not installed (scripts/deps.sh)";
        program = dir.path() / "program";
        system = dir.path() / "system";
        fs::create_directories(program / "fonts");
        fs::create_directories(system / "truetype" / "vendor");
    }

    // A font file (a link to IPAGothic) at the path.
    std::string place(const fs::path& p) {
        fs::create_directories(p.parent_path());
        // All placed files are links to one font, so only the path tells which was found. A path
        // can be placed once, since linking over an existing file throws.
        fs::create_symlink(ipag, p);
        return p.string();
    }

    // fontconfig is off unless asked for, so fonts installed on the machine cannot answer in place
    // of the scratch trees.
    FontSearch search(bool fontconfig = false) const {
        FontSearch s;
        s.programFolder = program.string() + "/";
        s.systemFolders = {system.string()};
        s.useFontconfig = fontconfig;
        return s;
    }

    ScratchDir dir;
    std::string ipag;
    fs::path program, system;
};

TEST_F(FontLookupTest, FontsFolderBesideTheProgramComesFirstAndNamesIgnoreCase) {
    // The same name lies in both trees, so the path shows which tree won; the capitals show that
    // case does not count.
    const std::string inFonts = place(program / "fonts" / "MSGOTHIC.TTC");
    place(system / "truetype" / "vendor" / "msgothic.ttc");
    const auto f = findFont("msgothic.ttc", search());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->path, inFonts);
    EXPECT_EQ(f->index, 0);
    EXPECT_EQ(f->via, "fonts folder");
}

TEST_F(FontLookupTest, FontsFolderMatchesFamilyNamesInEveryLanguage) {
    const std::string mine = place(program / "fonts" / "mine.ttf");
    for (const char* family : {"IPAGothic", "ipagothic", "IPAゴシック"}) {
        // The file name gives no hint, so the match must come from the names inside the font. With
        // fontconfig on, the installed copy could answer as well, and the path shows that the
        // fonts folder goes first.
        const auto f = findFont(family, search(true));
        ASSERT_TRUE(f) << family;
        EXPECT_EQ(f->path, mine) << family;
    }
}

TEST_F(FontLookupTest, SystemFontFoldersAreSearchedWithTheirSubFolders) {
    const std::string deep = place(system / "truetype" / "vendor" / "msgothic.ttc");
    const auto f = findFont("msgothic.ttc", search());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->path, deep);
    EXPECT_EQ(f->via, "font folder");
}

TEST_F(FontLookupTest, WindowsGothicNamesFallToIpaGothicThroughFontconfig) {
    for (const char* name : {"msgothic.ttc", "ＭＳ ゴシック", "MS Gothic", "ＭＳ Ｐゴシック", "meiryo.ttc"}) {
        // Both trees are empty here, so the answer has to come through the alias table and
        // fontconfig.
        const auto f = findFont(name, search(true));
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(familyOf(f->path, f->index), "IPAGothic") << name;
        EXPECT_NE(f->via.find("alias"), std::string::npos) << name;
    }
    EXPECT_EQ(platform::fontAliases("MSGothic.TTC"), std::vector<std::string>{"IPAGothic"});
    // A name without an alias gives an empty list, not a default font.
    EXPECT_TRUE(platform::fontAliases("Times New Roman").empty());
}

TEST_F(FontLookupTest, AnyOtherNameEndsAtAFontThatCoversJapanese) {
    for (const char* name : {"no such font.ttf", ""}) {
        const auto f = findFont(name, search(true));
        ASSERT_TRUE(f) << name;
        platform::FontFace face;
        ASSERT_EQ(face.open(f->path, f->index), platform::FontStatus::Ok);
        // Which font is found depends on the machine, so coverage is checked instead of a name:
        // one kana and one kanji, as a font with kana alone would not do.
        EXPECT_TRUE(face.hasGlyph(U'\u3042')) << f->path;
        EXPECT_TRUE(face.hasGlyph(U'\u6F22')) << f->path;
    }
}

TEST_F(FontLookupTest, NothingFoundWithoutFontconfig) {
    // The alias for this name leads nowhere as long as fontconfig is off.
    EXPECT_FALSE(findFont("msgothic.ttc", search()));
    // A file by another name and a folder that does not exist change nothing.
    place(program / "fonts" / "other.ttf");
    FontSearch s = search();
    // A folder that is missing has to be passed over without an exception.
    s.systemFolders.push_back((dir.path() / "missing").string());
    EXPECT_FALSE(findFont("msgothic.ttc", s));
}

}  // namespace
