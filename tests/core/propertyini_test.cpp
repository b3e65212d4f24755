/*
 * Checks three small helpers: the ini reader, the default cache size and the creation of the debug
 * log.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ConfigKeys.h"
#include "core/DebugPrint.h"
#include "core/PropertyIni.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

TEST(PropertyIni, ReadsTheGrammarButNotAnUnterminatedLastValue) {
    // Neither the unclosed quote nor, further down, a last line without a line break yields a
    // value; get then returns the fallback passed as its third argument.
    const std::string text = "[名前]\nアリス=アリス_1\nlast=\"unclosed\n";
    PropertyIni ini(text.data(), text.size());
    EXPECT_STREQ(ini.get("名前", "アリス", ""), "アリス_1");
    EXPECT_STREQ(ini.get("名前", "last", "none"), "none");
    EXPECT_STREQ(ini.get("other", "アリス", "none"), "none");
    const std::string bare = "[s]\nk=v";
    EXPECT_STREQ(PropertyIni(bare.data(), bare.size()).get("s", "k", "none"), "none");
}

TEST(ConfigKeys, CacheSizeDefaultFollowsAvailableMemory) {
    // The figure is held between 10 and 100: 8 gives 10, 4096 gives 100.
    EXPECT_EQ(cfg::cacheSizeDefault(64), 64);
    EXPECT_EQ(cfg::cacheSizeDefault(8), 10);
    EXPECT_EQ(cfg::cacheSizeDefault(4096), 100);
    EXPECT_EQ(cfg::cacheSizeDefault(0), 10);
}

TEST(DebugPrint, CreatesAnEmptyLogAtEveryStart) {
    ScratchDir dir;
    const std::string path = dir.file("debug.log");
    {
        DebugPrint debug(path);
        debug.getLogger()->writeLine("old state");
    }
    // Opening the same path again empties it, so the earlier line is gone.
    DebugPrint debug(path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(readWholeFile(path), "");
}
