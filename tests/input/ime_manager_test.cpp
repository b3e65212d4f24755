#include <gtest/gtest.h>

#include "input/IMEManager.h"
#include "platform/input/KeyCodes.h"
#include "support/platform/input_support.h"

using namespace platform;
using namespace testsupport;

namespace {

// Shift-JIS bytes of a few characters: trail bytes that look like lead bytes
// (0x81) or like a path separator (0x5C).
const std::string kA = "\x83\x41";    // ア
const std::string kMe = "\x83\x81";   // メ
const std::string kSo = "\x83\x5C";   // ソ
const std::string kHyo = "\x95\x5C";  // 表

class IMEManagerTest : public ::testing::Test {
protected:
    SdlSession sdl;
    IMEManager ime;

    void SetUp() override { ime.start(); }
    void pumpAll() {
        pump([&](const InputEvent& e) { ime.onEvent(e); });
    }
    void tap(int dik) {
        pushKey(dik, true);
        pushKey(dik, false);
        pumpAll();
    }
    void type(const std::string& utf8) {
        pushTextInput(utf8);
        pumpAll();
    }
    void setText(const std::string& sjis) {
        ime.start();
        ime.insertText(sjis.data(), int(sjis.size()));
    }
};

}  // namespace

TEST_F(IMEManagerTest, TypedTextGoesInAtTheCaretAndBackspaceRemovesWholeCharacters) {
    type("A");
    type("B");
    EXPECT_EQ(ime.getText(), "AB");
    EXPECT_EQ(ime.getCaret(), 2);
    tap(DIK_BACK);
    EXPECT_EQ(ime.getText(), "A");
    EXPECT_EQ(ime.getCaret(), 1);

    type("\xE3\x82\xA2\xE3\x83\xA1");  // アメ, committed by the input method
    EXPECT_EQ(ime.getText(), "A" + kA + kMe);
    tap(DIK_BACK);
    EXPECT_EQ(ime.getText(), "A" + kA);
    EXPECT_EQ(ime.getCaret(), 3);
    tap(DIK_HOME);
    type(" ");
    EXPECT_EQ(ime.getText(), " A" + kA);
    tap(DIK_END);
    EXPECT_EQ(ime.getCaret(), 4);
}

TEST_F(IMEManagerTest, TheCaretStepsOverTrailBytesThatLookLikeLeadBytesOrSeparators) {
    // The caret moves character by character; each row is the text and the
    // caret positions met going left from the end.
    struct Case {
        std::string text;
        std::vector<int> leftStops;
    };
    const Case cases[] = {
        {kMe + "A", {2, 0}},
        {"A" + kMe + kMe, {3, 1, 0}},
        {kSo + kHyo + "\\", {4, 2, 0}},
        {kMe + kA, {2, 0}},
    };
    for (const Case& c : cases) {
        setText(c.text);
        ASSERT_EQ(ime.getCaret(), int(c.text.size()));
        for (int stop : c.leftStops) {
            EXPECT_TRUE(ime.caretLeft());
            EXPECT_EQ(ime.getCaret(), stop);
        }
        EXPECT_FALSE(ime.caretLeft());
        std::vector<int> rightStops(c.leftStops.rbegin() + 1, c.leftStops.rend());
        rightStops.push_back(int(c.text.size()));
        for (int stop : rightStops) {
            EXPECT_TRUE(ime.caretRight());
            EXPECT_EQ(ime.getCaret(), stop);
        }
        EXPECT_FALSE(ime.caretRight());
    }
}

TEST_F(IMEManagerTest, DeletingNeverLeavesHalfACharacter) {
    setText(kMe + "A" + kSo);
    tap(DIK_HOME);
    tap(DIK_DELETE);
    EXPECT_EQ(ime.getText(), "A" + kSo);
    tap(DIK_RIGHT);
    tap(DIK_DELETE);
    EXPECT_EQ(ime.getText(), "A");
    tap(DIK_DELETE);  // at the end: nothing
    EXPECT_EQ(ime.getText(), "A");
    setText(kMe + kMe);
    tap(DIK_LEFT);
    tap(DIK_BACK);
    EXPECT_EQ(ime.getText(), kMe);
    EXPECT_EQ(ime.getCaret(), 0);
}

TEST_F(IMEManagerTest, TextIsCutAtTheLastWholeCharacterThatFits) {
    for (int i = 0; i < 31; ++i) type("x");
    EXPECT_EQ(ime.getText(), std::string(30, 'x'));

    struct Case {
        int before;          // single-byte characters already there
        std::string insert;  // Shift-JIS
        std::string kept;
    };
    const Case cases[] = {
        {26, kA + kMe, kA + kMe},  // exactly fits; the last byte 0x81 is a trail byte
        {27, kMe + kMe, kMe},      // room for one and a half
        {29, kMe, ""},             // room for half
        {28, "ab" + kMe, "ab"},
        {0, "A\x83", "A"},  // a lead byte without its trail byte
    };
    for (const Case& c : cases) {
        setText(std::string(size_t(c.before), 'x'));
        ime.insertText(c.insert.data(), int(c.insert.size()));
        EXPECT_EQ(ime.getText(), std::string(size_t(c.before), 'x') + c.kept) << c.before;
        EXPECT_LE(int(ime.getText().size()), ime.maxLength);
    }
}

TEST_F(IMEManagerTest, EnterOrEscapeFinishOnlyWhenPressedAndReleasedDuringEntry) {
    pushKey(DIK_ESCAPE, false);
    pumpAll();
    EXPECT_EQ(ime.getResult(), 0);
    tap(DIK_ESCAPE);
    EXPECT_EQ(ime.getResult(), 2);

    ime.start();
    EXPECT_EQ(ime.getResult(), 0);
    tap(DIK_RETURN);
    EXPECT_EQ(ime.getResult(), 1);

    ime.start();
    pushKey(DIK_RETURN, true);
    pushKey(DIK_ESCAPE, false);  // clears both flags
    pushKey(DIK_RETURN, false);
    pumpAll();
    EXPECT_EQ(ime.getResult(), 0);
}

TEST_F(IMEManagerTest, NothingHappensWhileSwitchedOff) {
    ime.stop();
    type("A");
    tap(DIK_RETURN);
    EXPECT_EQ(ime.getText(), "");
    EXPECT_EQ(ime.getResult(), 0);
}

TEST_F(IMEManagerTest, TheCompositionIsShiftJisWithItsConvertedPartMarked) {
    // かんじ with its last two characters selected for conversion
    pushTextEditing("\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98", 1, 2);
    pumpAll();
    EXPECT_TRUE(ime.isComposing());
    EXPECT_EQ(ime.getComposition(), "\x82\xA9\x82\xF1\x82\xB6");
    EXPECT_EQ(ime.getAttributes(), (std::vector<std::uint8_t>{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(ime.getClauses(), (std::vector<int>{0, 2, 6}));
    EXPECT_EQ(ime.getCompositionCursor(), 2);
    EXPECT_TRUE(ime.takeCursorMoved());
    EXPECT_FALSE(ime.takeCursorMoved());

    // Keys typed while composing are the input method's.
    tap(DIK_BACK);
    tap(DIK_RETURN);
    EXPECT_EQ(ime.getResult(), 0);

    // A character without a Shift-JIS form shows as '?'.
    pushTextEditing("a\xF0\x9F\x98\x80", 2, 0);
    pumpAll();
    EXPECT_EQ(ime.getComposition(), "a?");
    EXPECT_EQ(ime.getClauses(), (std::vector<int>{0, 2}));
    EXPECT_EQ(ime.getCompositionCursor(), 2);

    pushTextInput("\xE6\xBC\xA2\xF0\x9F\x98\x80\x7F");  // 漢, an emoji and DEL: only 漢 goes in
    pushTextEditing("", 0, 0);
    pumpAll();
    EXPECT_FALSE(ime.isComposing());
    EXPECT_EQ(ime.getComposition(), "");
    EXPECT_EQ(ime.getText(), "\x8A\xBF");
}

TEST_F(IMEManagerTest, ALongCompositionIsBounded) {
    std::string utf8;
    for (int i = 0; i < 300; ++i) utf8 += "\xE3\x81\x82";  // 300 x あ
    pushTextEditing(utf8, 0, 0);
    pumpAll();
    EXPECT_EQ(int(ime.getComposition().size()), IMEManager::kCompositionSize - 2);
    EXPECT_EQ(int(ime.getAttributes().size()), IMEManager::kCompositionSize - 2);
}
