#include <gtest/gtest.h>

#include <string>

#include "platform/Encoding.h"

namespace {

// Literals in double quotes are Shift-JIS in this program; u8 literals stay UTF-8.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

}  // namespace

TEST(Encoding, SjisToUtf8) {
    struct Case {
        std::string sjis;
        std::string utf8;
    } cases[] = {
        {"", ""},
        {"plain ascii ~\\", "plain ascii ~\\"},
        {"閉じる", utf8(u8"閉じる")},
        {"ソ表", utf8(u8"ソ表")},    // trail byte 0x5C
        {"\xB1\xB2", utf8(u8"ｱｲ")},  // half-width katakana
        {"～ー－", utf8(u8"～ー－")},
        {"\x80", utf8(u8"\uFFFD")},         // not a Shift-JIS byte
        {"a\x82", utf8(u8"a\uFFFD")},       // lead byte cut off by the end
        {"\x81\x20z", utf8(u8"\uFFFD z")},  // lead byte with a bad trail
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::sjisToUtf8(c.sjis), c.utf8) << c.utf8;
    }
}

TEST(Encoding, SjisToWideForms) {
    EXPECT_EQ(platform::sjisToUtf16("Aあ漢"), u"Aあ漢");
    EXPECT_EQ(platform::sjisToUtf32("Aあ漢"), U"Aあ漢");
    EXPECT_EQ(platform::sjisToUtf32("\xFF"
                                    "a"),
              U"\uFFFDa");
}

TEST(Encoding, Utf8ToSjisRoundTripsAndReportsTheFirstBadCharacter) {
    auto sjis = platform::utf8ToSjis(utf8(u8"セーブ〜表"));
    ASSERT_TRUE(sjis);
    EXPECT_EQ(*sjis, "セーブ～表");
    EXPECT_EQ(platform::sjisToUtf8(*sjis), utf8(u8"セーブ～表"));

    struct Bad {
        std::string utf8;
        std::size_t offset;
    } bad[] = {
        {utf8(u8"ab😀c"), 2},         // outside Shift-JIS
        {utf8(u8"表\u00E9"), 3},     // Latin letter Shift-JIS lacks
        {std::string("ok\xC3"), 2},  // truncated sequence
        {std::string("\xFF"), 0},    // not UTF-8 at all
    };
    for (const Bad& b : bad) {
        std::size_t offset = 99;
        EXPECT_FALSE(platform::utf8ToSjis(b.utf8, &offset)) << b.utf8;
        EXPECT_EQ(offset, b.offset) << b.utf8;
    }
    const std::string emoji = utf8(u8"😀");
    EXPECT_FALSE(platform::utf8ToSjis(emoji));  // no offset wanted
}

TEST(Encoding, NativePathKeepsTrailBytesOfDoubleByteCharacters) {
    EXPECT_EQ(platform::toNativePath("savedata\\config.ini"), "savedata/config.ini");
    EXPECT_EQ(platform::toNativePath("ソ\\表.ini"), utf8(u8"ソ/表.ini"));
    EXPECT_EQ(platform::toNativePath("/abs/path"), "/abs/path");
}
