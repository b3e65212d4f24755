/*
 * Checks the labels shown for keys: how they are loaded from the data category or from parsed
 * rows, whether the demo's table covers the keyboard, and how a logical button picks its label. A
 * key without a label reads "なし", which the tests use to detect a missing entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/FileManager.h"
#include "input_fixture.h"
#include "platform/Encoding.h"

using namespace platform;

namespace {

using KeyNames = InputFixture;

}  // namespace

TEST_F(KeyNames, AreReadFromTheDataCategory) {
    start();
    ASSERT_TRUE(g_fileManager.addCategory("data", dir.path().string(), false, true, false));
    input->loadKeyCodeNames();  // no file yet
    EXPECT_EQ(input->getKeyName(DIK_Z), "なし");

    // Covers a comment line, a quoted label with a comma inside, and a second row for the same
    // code, which must not replace the first.
    std::ofstream(dir.file("keycode.csv"), std::ios::binary) << "# name,code,label\n"
                                                                "DIK_Z,0x2C,Z\n"
                                                                "DIK_SPACE,0x39,\"スペース,キー\"\n"
                                                                "DIK_Z,0x2C,ignored\n";
    input->loadKeyCodeNames();
    EXPECT_EQ(input->getKeyName(DIK_Z), "Z");
    EXPECT_EQ(input->getKeyName(DIK_SPACE), "スペース,キー");
}

TEST_F(KeyNames, TheDemoNamesEveryKeyAKeyboardCanSend) {
    start();
    std::ifstream in(MIREVA_SOURCE_DIR "/content/data/keycode.csv", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // The file is UTF-8, while the labels are compared in Shift-JIS, the encoding of this source's
    // literals, so it is converted before it is split into lines.
    auto sjis = utf8ToSjis(text.str());
    ASSERT_TRUE(sjis);
    std::vector<std::string> lines;
    std::istringstream split(*sjis);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    std::vector<std::vector<std::string>> rows;
    FileManager::parseCsv(lines, rows);
    input->loadKeyCodeNames(rows);

    for (int dik = 1; dik < 256; ++dik) {
        // Codes without a scancode cannot come from a keyboard and need no label.
        if (scancodeFromDik(dik) == 0) continue;
        EXPECT_NE(input->getKeyName(dik), "なし") << std::hex << dik;
    }
    EXPECT_EQ(input->getKeyName(DIK_COMMA), ",");
    EXPECT_EQ(input->getKeyName(DIK_UP), "カーソル上");
    EXPECT_EQ(input->getKeyName(DIK_KANJI), "漢字");
}

TEST_F(KeyNames, AButtonShowsItsFirstKeyWithoutModifiers) {
    // The modifier sits above the low byte: 0x42c is 0x400 plus 0x2C, and 0x12d is 0x100 plus
    // 0x2D. The label is looked up with the low byte, and A's second key, 0x39, is ignored.
    start("[keyboard]\nA=0x42c,0x39\nB=0x12d\nC=0x2e\n");
    input->loadKeyCodeNames({{"DIK_Z", "0x2C", "Z"}, {"DIK_X", "0x2D", "X"}, {"DIK_C", "0x2E", "C"}});
    const struct {
        LogicalButton button;
        const char* name;
    } cases[] = {
        {LogicalButton::A, "Z"},  // Shift+Z
        {LogicalButton::B, "X"},  // Alt+X
        {LogicalButton::C, "C"},
    };
    for (const auto& c : cases) EXPECT_EQ(input->getButtonKeyName(c.button), c.name) << int(c.button);
}
