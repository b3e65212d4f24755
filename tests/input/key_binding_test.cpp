/*
 * Checks the two parsers behind the input bindings with tables of texts, expected values and what
 * must be reported as bad: one reads lists of hexadecimal key codes, the other a single pad code.
 */
#include <gtest/gtest.h>

#include "input/KeyBinding.h"

TEST(KeyBinding, KeyListsAreHexadecimalPiecesAndNothingElse) {
    struct Case {
        const char* text;
        KeyBindingList list;
        std::vector<std::string> rejected;
    };
    const Case cases[] = {
        {"0x2c,0x39", {0x2C, 0x39}, {}},
        {"2c,1C", {0x2C, 0x1C}, {}},
        {" 0x2c , 0x39 ", {0x2C, 0x39}, {}},
        {"0x2c,,0x39,", {0x2C, 0x39}, {}},
        {"0x51f,0x13e", {0x51F, 0x13E}, {}},
        {"0x2cz,0x2d", {0x2D}, {"0x2cz"}},
        {"zz,0x,0X2c,-1", {}, {"zz", "0x", "0X2c", "-1"}},
        {"0", {0}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        // Starts empty for each case, so pieces rejected earlier cannot leak in.
        std::vector<std::string> rejected;
        EXPECT_EQ(parseKeyList(c.text, &rejected), c.list) << c.text;
        EXPECT_EQ(rejected, c.rejected) << c.text;
    }
}

// Buttons count from 1 in the text and from 0 in the code, so "3" gives 2 and "32" is the highest.
// Empty text, zero and negative numbers mean no button without being malformed.
TEST(KeyBinding, PadCodesAreDirectionNamesOrButtonNumbers) {
    struct Case {
        const char* text;
        int code;
        bool malformed;
    };
    const Case cases[] = {
        {"POV_DOWNBUTTON", PAD_POV_DOWN, false},
        {"UPBUTTON", PAD_UP, false},
        {"RUDDERDOWN", PAD_RZ_MINUS, false},
        {"THROTTLE_UP_KEY", PAD_Z_PLUS, false},
        {"THROTTLEUP", PAD_Z_PLUS, false},
        {"THROTTLEDOWN", PAD_Z_MINUS, false},
        {"3", 2, false},
        {" 1 ", 0, false},
        {"32", 31, false},
        {"", PAD_NONE, false},
        {"0", PAD_NONE, false},
        {"-4", PAD_NONE, false},
        {"pov_downbutton", PAD_NONE, true},
        {"word", PAD_NONE, true},
        {"12abc", PAD_NONE, true},
        {"33", PAD_NONE, true},
        {"99999999999", PAD_NONE, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a parser that never sets it fails.
        bool malformed = !c.malformed;
        EXPECT_EQ(parsePadCode(c.text, &malformed), c.code) << c.text;
        EXPECT_EQ(malformed, c.malformed) << c.text;
    }
}
