/*
 * Checks the text helpers with tables of input and expected output: splitting, replacing, number
 * conversion, padding and trimming. Many rows hold two-byte characters whose second byte equals an
 * ASCII character, so the expected byte counts and splits depend on this file's encoding staying
 * as it is.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/StringUtil.h"

using Fields = std::vector<std::string>;

// The number of fields is one more than the number of separators found, so an empty text gives one
// empty field.
TEST(SplitString, KeepsEmptyFieldsAndAlwaysTheLast) {
    struct Case {
        std::string text;
        char separator;
        Fields fields;
    };
    const Case cases[] = {
        {"a,,b", ',', {"a", "", "b"}},
        {"", ',', {""}},
        {"a,", ',', {"a", ""}},
        {",", ',', {"", ""}},
        {"abc", ',', {"abc"}},
        // The second byte of "ソ" and "表" is '\' and of "ア" is 'A': neither separates.
        {"ソ\\表\\x", '\\', {"ソ", "表", "x"}},
        {"アAア", 'A', {"ア", "ア"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitString(c.text, c.separator), c.fields) << c.text;
    }
}

TEST(SplitString, SeveralByteSeparator) {
    EXPECT_EQ(splitByString("a::b::", "::"), (Fields{"a", "b", ""}));
    // The search goes from left to right: the first two colons separate, and the third stays with
    // "b".
    EXPECT_EQ(splitByString("a:::b", "::"), (Fields{"a", ":b"}));
    // "ソn" is 83 5C 6E: its trail byte and the 'n' are not a separator.
    EXPECT_EQ(splitByString("ソn\\nx", "\\n"), (Fields{"ソn", "x"}));
}

// An empty field counts as 0, but an empty text gives no numbers, although splitString would give
// one field for it.
TEST(SplitInts, ReadsFieldsLikeAtoiAndNothingFromAnEmptyText) {
    EXPECT_EQ(splitInts("1,,3", ','), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(splitInts(" -4,+5,7x", ','), (std::vector<int>{-4, 5, 7}));
    EXPECT_TRUE(splitInts("", ',').empty());
}

// Going on behind the inserted text is what makes "a" to "aa" end: three matches, six letters. An
// empty search text matches nothing.
TEST(ReplaceAll, NeverRescansInsertedTextAndSkipsTrailBytes) {
    struct Case {
        std::string text, from, to, result;
        int count;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa", 3},
        {"abab", "ab", "", "", 2},
        {"xyz", "q", "r", "xyz", 0},
        {"a\\nb", "\\n", "\n", "a\nb", 1},
        // "ソn" is 83 5C 6E: its trail byte and the 'n' are not the two characters '\' 'n'.
        {"ソn\\n", "\\n", "|", "ソn|", 1},
        {"abc", "", "x", "abc", 0},
    };
    for (const Case& c : cases) {
        // replaceAll changes its argument, so it works on a copy of the const case.
        std::string text = c.text;
        EXPECT_EQ(replaceAll(text, c.from, c.to), c.count) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(Numbers, TextToIntAndHexToInt) {
    EXPECT_EQ(textToInt("  -12ab"), -12);
    EXPECT_EQ(textToInt(nullptr), 0);
    EXPECT_EQ(toInt("abc"), 0);

    struct Case {
        const char* text;
        int value;
    };
    // Reading stops at the first character that is no hex digit, so "ag" gives 10 and "0XFF" stops
    // at the X; only a small x makes a prefix. Just the low 32 bits remain: "100000000" gives 0.
    const Case hex[] = {
        {"1F", 31}, {"0x", 0}, {"0", 0},           {"0xff", 255},    {"0XFF", 0},
        {"ag", 10}, {"", 0},   {"0xffffffff", -1}, {"100000000", 0},
    };
    for (const Case& c : hex) EXPECT_EQ(hexToInt(c.text), c.value) << c.text;
}

TEST(IntToText, PlainAndFullWidth) {
    struct Case {
        int value;
        bool fullWidth;
        std::string text;
    };
    // INT_MIN has no positive counterpart in an int, so negating it first would overflow.
    const Case cases[] = {
        {0, false, "0"},
        {0, true, "０"},
        {-305, false, "-305"},
        {-305, true, "－３０５"},
        {INT_MIN, false, "-2147483648"},
    };
    for (const Case& c : cases) {
        // The old content shows that the result replaces the text and is not appended.
        std::string out = "old";
        intToText(c.value, out, c.fullWidth);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(IntToGroupedText, GroupsOfThreeFromTheRight) {
    struct Case {
        int value;
        bool fullWidth;
        std::string text;
    };
    // The minus stays half-width here even with full-width digits, unlike in intToText.
    const Case cases[] = {
        {0, false, "0"},
        {999, false, "999"},
        {1234, false, "1,234"},
        {-1234, false, "-1,234"},
        {1000005, false, "1,000,005"},
        {INT_MIN, false, "-2,147,483,648"},
        {1000, true, "１，０００"},
        {12, true, "１２"},
        {-1234567, true, "-１，２３４，５６７"},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        intToGroupedText(c.value, out, c.fullWidth);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

// Widths count bytes. "abc" to 10 takes three blanks of two bytes, making 9, and a half-width one,
// making 10. In front, the half-width blank stands next to the text.
TEST(PadText, FullWidthBlanksAndOneHalfWidthForOddLengths) {
    struct Case {
        std::string text;
        int width;
        bool inFront;
        std::string result;
    };
    const Case cases[] = {
        {"abc", 10, false, "abc　　　 "}, {"abc", 10, true, "　　　 abc"}, {"abcdefghi", 10, false, "abcdefghi "},
        {"ab", 10, false, "ab　　　　"},  {"ab", 9, false, "ab　　　　"},  // even: one byte over the width
        {"abcd", 4, false, "abcd"},                                        // even and full: unchanged
        {"abcde", 4, false, "abcde "},                                     // odd: the half-width blank always comes
        {"漢字", 8, true, "　　漢字"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        padText(text, c.width, c.inFront);
        EXPECT_EQ(text, c.result) << c.text << " to " << c.width;
    }
}

TEST(CutLine, StopsAtNulCrOrLfAndAtTheBufferEnd) {
    EXPECT_EQ(cutLine("abc\r\ndef"), "abc");
    EXPECT_EQ(cutLine("abc\ndef"), "abc");
    EXPECT_EQ(cutLine(""), "");
    const char unterminated[] = {'x', 'y', 'z'};
    // The array has no NUL, so only the given size stops the reading.
    EXPECT_EQ(cutLine(unterminated, sizeof unterminated), "xyz");
    EXPECT_EQ(cutLine("ab\0cd", 5), "ab");
}

TEST(TrimText, RemovesSpacesOnly) {
    EXPECT_EQ(trimText("  Intel(R) Core  "), "Intel(R) Core");
    EXPECT_EQ(trimText("   "), "");
    // A tab is not removed, and it also shields what follows it.
    EXPECT_EQ(trimText("\tx "), "\tx");
}
