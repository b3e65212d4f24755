/*
 * Drives the script engine through an in-memory world whose files, tables and recorded calls the
 * tests set and inspect. Data goes into `world.file` before the engine is made, because
 * construction already reads the voice and event lists and ends the program on bad ones. Speaker
 * splitting, voice numbering and seen marks go through that engine, while the read-line tests use
 * a `KidokuCheck` directly, with a swapped global store when marks are written.
 */
#include <gtest/gtest.h>

#include "core/BinProperty.h"
#include "core/Globals.h"
#include "script/KidokuCheck.h"
#include "script_fixture.h"

using namespace testsupport;
using Strings = std::vector<std::string>;

namespace {

struct SpeakerCase {
    const char* line;
    const char* text;  // the line as shown
    const char* chara;
    const char* face;
};

}  // namespace

TEST(ScriptSpeaker, SplitsNameFaceAndCharacter) {
    ScriptWorld world;
    // The shown name stops at the underscore, so アン_通常 displays as アン.
    world.file.data["serifconv.ini"] = "[name]\nann=アン_通常\nboss＃2=謎の男\n[other]\nbob=ボブ\n";
    auto engine = world.makeEngine();
    engine->setSpeakerTable({{"ann", "an"}, {"bob", "bo"}, {"boss", "bs"}, {"ann＃x", "ax"}});
    // With two @ parts only the first names the face: ann@smile@more gives smile, then "_of_" and
    // the id found for ann. A speaker missing from the table leaves the face bare, as in "sad".
    const SpeakerCase cases[] = {
        {"ann「こんにちは」<e>", "アン「こんにちは」<e>", "an", ""},
        {"ann@smile「やあ」<e>", "アン「やあ」<e>", "an", "smile_of_an"},
        {"ann@smile@more『x』<e>", "アン『x』<e>", "an", "smile_of_an"},
        {"bob（心の声）<e>", "bob（心の声）<e>", "bo", ""},     // other sections are not read
        {"boss＃2「待て」<e>", "謎の男「待て」<e>", "bs", ""},  // the suffix selects the display name only
        {"boss＃3「待て」<e>", "boss＃3「待て」<e>", "bs", ""},
        {"ann＃x@sad「x」<e>", "ann＃x「x」<e>", "an", "sad_of_ax"},  // faces look up the whole speaker part
        {"nobody@sad「x」<e>", "nobody「x」<e>", "", "sad"},
        {"「no speaker」<e>", "「no speaker」<e>", "", ""},
        {"ann@face but no bracket<e>", "ann@face but no bracket<e>", "", ""},
        {"a『b「c」』<e>", "a『b「c」』<e>", "", ""},  // the earliest bracket counts
        {"表ソ「x」<e>", "表ソ「x」<e>", "", ""},
    };
    for (const SpeakerCase& c : cases) {
        // All outputs start out filled, so a line without a speaker passes only if splitSpeaker
        // empties them.
        std::string chara = "stale", line = c.line, face = "stale";
        engine->splitSpeaker(chara, line, face);
        EXPECT_EQ(line, c.text) << c.line;
        EXPECT_EQ(chara, c.chara) << c.line;
        EXPECT_EQ(face, c.face) << c.line;
    }
}

TEST(ScriptSpeaker, TheMessageCarriesTheSplitLine) {
    ScriptWorld world;
    auto engine = world.start("ann@cry「x」<e>\n");
    engine->setSpeakerTable({{"ann", "an"}});
    engine->run();
    // Without a display name for ann the text keeps "ann", but the @cry part is still cut out.
    EXPECT_EQ(world.calls, (Strings{"message 2 [an] [cry_of_an] ann「x」<e>"}));
}

TEST(ScriptVoice, NumbersVoicesPerCharacterAndScript) {
    ScriptWorld world;
    // Columns are script, character and first number. The row with an empty script is no fallback:
    // in a.scr "an" still starts at 1.
    world.file.csv["serifcount.csv"] = {
        {"b.scr", "an", "7"}, {"b.scr", "bo", "10000"}, {"", "an", "3"}, {"c.scr", "an"}, {"c.scr", "bo", "5", "x"}};
    world.file.scripts["a.scr"] = "a<e>";
    world.file.scripts["b.scr"] = "b<e>";
    world.file.scripts["c.scr"] = "c<e>";
    auto engine = world.makeEngine();
    engine->loadScript("a.scr", true);
    EXPECT_EQ(engine->nextVoiceFile("an"), "an0001.ogg");
    EXPECT_EQ(engine->nextVoiceFile("an"), "an0002.ogg");
    EXPECT_EQ(engine->nextVoiceFile("bo"), "bo0001.ogg");
    engine->loadScript("b.scr", true);
    // Loading a script restarts the counters from its own rows, so "an" jumps from 2 to 7 instead
    // of going on to 3. Numbers are padded to four digits and simply grow longer from 10000 on.
    EXPECT_EQ(engine->nextVoiceFile("an"), "an0007.ogg");
    EXPECT_EQ(engine->nextVoiceFile("bo"), "bo10000.ogg");
    EXPECT_EQ(engine->nextVoiceFile("cy"), "cy0001.ogg");
    engine->loadScript("c.scr", true);  // a row of two fields is skipped, further columns are ignored
    EXPECT_EQ(engine->nextVoiceFile("an"), "an0001.ogg");
    EXPECT_EQ(engine->nextVoiceFile("bo"), "bo0005.ogg");
    engine->loadScript("missing.scr", true);  // an unreadable script keeps the counters
    EXPECT_EQ(engine->nextVoiceFile("bo"), "bo0006.ogg");
    engine->runInline("x<e>");  // inline runs keep them too
    EXPECT_EQ(engine->nextVoiceFile("bo"), "bo0007.ogg");
}

TEST(ScriptVoiceDeathTest, TwoRowsForOnePairEndTheProgram) {
    ScriptWorld world;
    world.file.csv["serifcount.csv"] = {{"a.scr", "an", "1"}, {"a.scr", "an", "2"}};
    // The pair of script and character is the key, so a second row is fatal. EXPECT_DEATH runs the
    // statement in a child process, which lets the other tests go on.
    EXPECT_DEATH(world.makeEngine(), "ScriptEngine::readVoiceNameList error:a.scr,an");
}

TEST(ScriptSeenMarks, EventsAndCgsAreMarkedFromCgevent) {
    ScriptWorld world;
    // A section without its own flag gets the base plus its number, so ev001 becomes 200 + 1 =
    // 201. ev003 names ev1.scr again, but the first section wins and 999 is never set.
    world.file.data["cgevent.ini"] =
        "[system]\nmaxCG=3\nmaxEvent=3\nflagCG=0x100\nflagEvent=200\n"
        "[ev001]\nscript=ev1.scr\n"
        "[ev002]\nscript=ev2.scr\nflag=0\n"
        "[ev003]\nscript=ev1.scr\nflag=999\n"
        "[cg001]\ncglist=cg_a, cg_b.png,cg_c.jpg\n"
        "[cg002]\nflag=77\ncglist=cg_b.png\n";
    world.file.scripts["ev1.scr"] = "x<e>";
    world.file.scripts["ev2.scr"] = "x<e>";
    auto engine = world.makeEngine();
    engine->loadScript("ev1.scr", true);
    engine->loadScript("ev2.scr", true);  // flag 0: no mark
    EXPECT_EQ(world.value.system, (std::map<std::string, std::string>{{"201", "1"}}));

    // Drops the event mark, so that the next comparison sees only what the bg tags set.
    world.value.system.clear();
    engine->runInline("[bg cg_a][bg cg_a.png][bg cg_b][bg cg_c.jpg type=fade]");
    // "cg_a" is looked up as "cg_a.png", which is not listed; the listed " cg_b.png" keeps its
    // space, so bg cg_b finds only the row of cg002; 257 is 0x100 + 1.
    EXPECT_EQ(world.value.system, (std::map<std::string, std::string>{{"77", "1"}, {"257", "1"}}));
    EXPECT_EQ(world.calls.back(), "setSystemValue 257=1");
}

TEST(ScriptSeenMarksDeathTest, AMissingCgeventEndsTheProgram) {
    ScriptWorld world;
    // The fixture supplies a cgevent.ini by default, hence the erase.
    world.file.data.erase("cgevent.ini");
    EXPECT_DEATH(world.makeEngine(), "ScriptEngine::readEventCGFlagList data error:cgevent.ini");
}

TEST(ScriptReadLines, ReadsFileNumbersFromReadfileno) {
    ScriptWorld world;
    // Only lines of exactly two tab-separated fields count: c.scr has three and d.scr one, so both
    // give 0, like an unlisted name. For the repeated a.scr the first number stays, and the last
    // line needs no line break.
    world.file.data["readfileno.txt"] =
        "a.scr\t1\r\nb.scr\t2\r\na.scr\t9\r\n\r\nc.scr\t3\tx\r\nd.scr\r\n表ソ.scr\t12\r\nlast.scr\t7";
    KidokuCheck table;
    table.readFileNoText();
    const struct {
        const char* script;
        int fileNo;
    } cases[] = {{"a.scr", 1},     {"b.scr", 2},    {"c.scr", 0}, {"d.scr", 0},
                 {"表ソ.scr", 12}, {"last.scr", 7}, {"e.scr", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(table.getFileNo(c.script), c.fileNo) << c.script;
}

TEST(ScriptReadLinesDeathTest, AMissingReadfilenoEndsTheProgram) {
    ScriptWorld world;
    KidokuCheck table;
    EXPECT_DEATH(table.readFileNoText(), "KidokuCheck::readFileNoText error:readfileno.txt");
}

// markRead tells whether the line was at or below the stored mark, and raises the mark when it was
// not. The key is 1000 plus the file number, so b.scr is kept under 1002.
TEST(ScriptReadLines, TheReadMarkIsAHighWaterMarkPerFile) {
    ScriptWorld world;
    world.file.data["readfileno.txt"] = "a.scr\t1\nb.scr\t2\n";
    KidokuCheck table;
    table.readFileNoText();
    BinProperty store("");
    BinProperty* saved = g_sysData;
    // The global points at a local until the last line restores it. The checks between must stay
    // EXPECT: a failing ASSERT would return early and leave the pointer dangling.
    g_sysData = &store;
    EXPECT_FALSE(table.markRead("a.scr", 5));
    EXPECT_TRUE(table.markRead("a.scr", 3));  // below the mark: read, and the mark stays
    EXPECT_TRUE(table.markRead("a.scr", 5));
    EXPECT_FALSE(table.markRead("a.scr", 6));
    EXPECT_FALSE(table.markRead("b.scr", 1));
    EXPECT_FALSE(table.markRead("x.scr", 2));  // unlisted scripts share the entry 1000
    EXPECT_TRUE(table.markRead("y.scr", 2));
    EXPECT_EQ(store.getInt(1001, 0), 6);
    EXPECT_EQ(store.getInt(1002, 0), 1);
    EXPECT_EQ(store.getInt(1000, 0), 2);
    g_sysData = saved;
}
