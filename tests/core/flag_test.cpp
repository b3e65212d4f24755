/*
 * Checks the growing bit array and the store built on it, which keeps flags, numbered values and
 * named texts side by side. Bits live in 32-bit words that are added on demand, and reading beyond
 * them gives false. Clearing the values and texts leaves the flags alone; those have a clear of
 * their own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Bitset.h"
#include "core/FlagValue.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

TEST(Bitset, SettingABitBeyondTheWordsGrowsThemWithoutLosingBits) {
    struct Case {
        bool on;
        std::vector<std::uint32_t> words;
    };
    // Bit 70 is bit 6 of the third word (70 = 2 × 32 + 6), hence 64. Setting it to false adds the
    // same three words.
    const Case cases[] = {{true, {0, 0, 64}}, {false, {0, 0, 0}}};
    for (const Case& c : cases) {
        Bitset b;
        b.set(70, c.on);
        EXPECT_EQ(b.getWords(), c.words);
    }

    Bitset b;
    b.set(3, true);
    b.set(31, true);
    b.set(100, true);
    EXPECT_TRUE(b.get(3));
    EXPECT_TRUE(b.get(31));
    EXPECT_TRUE(b.get(100));
    EXPECT_FALSE(b.get(32));
    b.set(31, false);
    EXPECT_FALSE(b.get(31));
    EXPECT_TRUE(b.get(3));
}

TEST(Bitset, NegativeAndFarBitsReadFalseAndNegativeSetsAreIgnored) {
    Bitset b;
    b.set(-1, true);
    EXPECT_TRUE(b.getWords().empty());
    EXPECT_FALSE(b.get(-1));
    EXPECT_FALSE(b.get(1000000));
    // The first word holds bits 0 and 31, the second bit 33 (32 + 1). Bit 64 would need a third
    // word.
    b.load({0x80000001u, 2u});
    EXPECT_TRUE(b.get(0));
    EXPECT_TRUE(b.get(31));
    EXPECT_TRUE(b.get(33));
    EXPECT_FALSE(b.get(64));
    b.clear();
    EXPECT_FALSE(b.get(0));
    EXPECT_TRUE(b.getWords().empty());
}

TEST(FlagValue, NumberedValuesAndNamedTexts) {
    FlagValue f;
    EXPECT_EQ(f.getInt(620), 0);
    EXPECT_STREQ(f.getString("name"), "");

    f.setInt(620, 3);
    EXPECT_EQ(f.getInt(620), 3);
    NumberedValue text;
    text.type = NumberedValue::kText;
    text.text = "章";
    f.setValue(620, text);  // replaces the integer record
    // A number has one record, so once it holds a text it reads as integer 0.
    EXPECT_EQ(f.getInt(620), 0);
    ASSERT_NE(f.getValue(620), nullptr);
    EXPECT_EQ(f.getValue(620)->text, "章");

    f.setString("b", "1");
    f.setString("a", "2");
    f.setString("b", "3");
    EXPECT_STREQ(f.getString("b"), "3");
    EXPECT_EQ(f.getStrings().begin()->first, "a");  // byte-wise order for saving

    f.getFlags().set(5000, true);
    f.clear();
    EXPECT_TRUE(f.getValues().empty());
    EXPECT_TRUE(f.getStrings().empty());
    EXPECT_TRUE(f.getFlags().get(5000));  // the flags stay
    f.clearFlags();
    EXPECT_FALSE(f.getFlags().get(5000));
}

TEST(FlagValue, DumpLogWritesEveryBitOfEveryWord) {
    testsupport::ScratchDir dir;
    FlagValue f;
    f.getFlags().set(1, true);
    f.getFlags().set(33, true);
    ASSERT_TRUE(f.dumpLog(dir / "flag.log"));
    std::string expected;
    // Bit 33 needs a second word, and whole words are written: 64 lines, not 34.
    for (int i = 0; i < 64; ++i) {
        expected += std::to_string(i) + "\t" + (i == 1 || i == 33 ? "1" : "0") + "\n";
    }
    EXPECT_EQ(testsupport::readFileBytes(dir / "flag.log"), expected);

    EXPECT_FALSE(f.dumpLog(dir / "log/flag.log"));  // no "log" folder: nothing is written
    EXPECT_FALSE(std::filesystem::exists(dir / "log"));
}
