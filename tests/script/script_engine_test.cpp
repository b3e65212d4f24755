/*
 * Drives the script engine through small scripts and checks the adapter calls, the result of each
 * step and the saved bytes. ScriptWorld stands behind the engine and records what reaches the
 * adapters, so a test starts a script, calls run once per step and compares the recorded list,
 * clearing it when it wants one step alone. A step goes on through commands until something waits,
 * the scene changes or the script ends. The save tests write an engine's state to bytes and load
 * it into another engine, which must carry on from there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/BinaryReader.h"
#include "core/Logger.h"
#include "script/ScriptReader.h"
#include "script_fixture.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;
using Strings = std::vector<std::string>;

namespace {

// Runs steps until the script ends or limit steps have run; the results in order.
std::vector<int> runAll(ScriptEngine& engine, int limit = 50) {
    // The final RunEnded is part of the results, and the limit keeps a script that waits forever
    // from hanging the test.
    std::vector<int> results;
    while (limit-- > 0) {
        results.push_back(engine.run());
        if (results.back() == ScriptEngine::RunEnded) break;
    }
    return results;
}

// The shown texts of a whole script run, each message reduced to its text.
Strings shownTexts(ScriptWorld& world, const std::string& script) {
    auto engine = world.start(script);
    runAll(*engine);
    Strings texts;
    // The text is taken from behind the last space of the recorded call, so the scripts passed in
    // must show texts without spaces. Calls left from an earlier run on the same world would be
    // counted too.
    for (const std::string& call : world.calls)
        if (call.rfind("message ", 0) == 0) texts.push_back(call.substr(call.rfind(' ') + 1));
    return texts;
}

}  // namespace

TEST(ScriptEngine, OneStepRunsCommandsAndShowsOneText) {
    ScriptWorld world;
    auto engine = world.start("[playMusic bgm01]\n[delBg]\nfirst<e>\nsecond<e>\n");
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);
    EXPECT_EQ(world.calls, (Strings{"playBgm bgm01", "deleteBg", "message 4 [] [] first<e>"}));
    world.calls.clear();
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);
    EXPECT_EQ(world.calls, (Strings{"message 5 [] [] second<e>"}));
    world.calls.clear();
    EXPECT_EQ(engine->run(), ScriptEngine::RunEnded);
    // Reaching the end of the script clears the images and the background by itself, which is why
    // this pair closes so many expected lists.
    EXPECT_EQ(world.calls, (Strings{"clearIm", "deleteBg"}));
    EXPECT_FALSE(engine->isRunning());
}

TEST(ScriptEngine, RunsEveryBuiltInWordWithItsArgumentRules) {
    // Each command is a whole script of one line. A command that does not wait therefore lets the
    // same step reach the end of the script and return RunEnded, while RunWaiting marks the ones
    // that stop the step.
    const struct {
        const char* command;
        Strings calls;
        int result;  // of the first run step
    } cases[] = {
        {"alert msg=hello", {"alert hello"}, ScriptEngine::RunWaiting},
        {"alert hello", {"alert hello"}, ScriptEngine::RunWaiting},
        {"bg file=room", {"setBg room"}, ScriptEngine::RunEnded},
        {"bg black", {"setBg bg_black"}, ScriptEngine::RunEnded},
        {"bg room x=10 y=20 scale=150", {"setBgScaled room 10 20 150"}, ScriptEngine::RunEnded},
        {"bg room type=fade speed=30", {"startTransition fade src room 30 1"}, ScriptEngine::RunWaiting},
        {"bg room type=fade src=old flag=false", {"startTransition fade old room 0 0"}, ScriptEngine::RunWaiting},
        {"chgIm ann", {"chgIm ann default"}, ScriptEngine::RunEnded},
        {"cim ann face=smile", {"chgIm ann smile"}, ScriptEngine::RunEnded},
        {"clearImage", {"clearIm", "deleteBg"}, ScriptEngine::RunEnded},
        {"delBg", {"deleteBg"}, ScriptEngine::RunEnded},
        {"delIm ann", {"delIm ann"}, ScriptEngine::RunEnded},
        {"delIm", {"clearIm"}, ScriptEngine::RunEnded},
        {"dispKao 0", {"setFaceVisible 0"}, ScriptEngine::RunEnded},
        {"dispKao flag=2", {"setFaceVisible 1"}, ScriptEngine::RunEnded},
        {"fim ann", {"addIm ann default 1 [] [] 1.00"}, ScriptEngine::RunEnded},
        {"fim ann face=cry x=l y=30 scale=50", {"addIm ann cry 1 [l] [30] 0.50"}, ScriptEngine::RunEnded},
        {"im ann smile", {"chgIm ann default"}, ScriptEngine::RunEnded},  // the bare "smile" is the chara's default
        {"im ann face=smile scale=100", {"chgIm ann smile"}, ScriptEngine::RunEnded},
        {"im ann x=r", {"addIm ann default 0 [r] [] 1.00"}, ScriptEngine::RunEnded},
        {"im ann scale=120", {"addIm ann default 0 [] [] 1.20"}, ScriptEngine::RunEnded},
        {"goTitle", {"goTitle"}, ScriptEngine::RunEnded},
        {"pushKey", {"waitKey"}, ScriptEngine::RunWaiting},
        {"playSound se01", {"playSe se01"}, ScriptEngine::RunEnded},
        {"playMusic file=bgm", {"playBgm bgm"}, ScriptEngine::RunEnded},
        {"playVoice ann file=v01", {"playVoice ann v01"}, ScriptEngine::RunEnded},
        {"playVoice ann", {"outer playVoice ann"}, ScriptEngine::RunEnded},  // fewer than two arguments
        {"quit", {"quit"}, ScriptEngine::RunEnded},
        {"select Yes*yes No*no", {"select Yes*yes|No*no"}, ScriptEngine::RunWaiting},
        {"stopMusic", {"stopBgm"}, ScriptEngine::RunEnded},
        {"stopSound", {"stopSe"}, ScriptEngine::RunEnded},
        {"stopVoice", {"stopVoice"}, ScriptEngine::RunEnded},
        {"startKutipaku ann", {"startKutipaku ann"}, ScriptEngine::RunEnded},
        {"setMenuEnable false", {"setMenuEnable 0"}, ScriptEngine::RunEnded},
        {"setMenuEnable flag=no", {"setMenuEnable 1"}, ScriptEngine::RunEnded},
        {"trans fade a b 20", {"startTransition fade src  0 1"}, ScriptEngine::RunEnded},
        {"trans type=fade src=a next=b speed=20 flag=false", {"startTransition fade a b 20 0"}, ScriptEngine::RunEnded},
        {"trans fade a b", {"outer trans fade|a|b"}, ScriptEngine::RunEnded},  // fewer than four arguments
        {"walk 3", {"outer walk 3"}, ScriptEngine::RunEnded},                  // letters without words
        {"Bg room", {"outer Bg room"}, ScriptEngine::RunEnded},                // words are case-sensitive
        {"bgm a", {"outer bgm a"}, ScriptEngine::RunEnded},
        {"alert", {"outer alert"}, ScriptEngine::RunEnded},
        {"fade a", {}, ScriptEngine::RunEnded},  // untaken "f" words are skipped
        {"fim", {}, ScriptEngine::RunEnded},
        {"elseif 1==1", {"outer elseif 1==1"}, ScriptEngine::RunEnded},  // no open block
        {"else", {}, ScriptEngine::RunEnded},
        {"if", {"outer if"}, ScriptEngine::RunEnded},
        {"goto nowhere", {}, ScriptEngine::RunEnded},
    };
    for (const auto& c : cases) {
        // A new world per command, so neither calls nor stored state carry over from the row
        // before.
        ScriptWorld world;
        auto engine = world.start(std::string("[") + c.command + "]\n");
        EXPECT_EQ(engine->run(), c.result) << c.command;
        Strings calls = world.calls;
        // The end of the script adds its own two clearing calls. They are checked and cut off
        // here, leaving just the calls of the command; a waiting command has not reached the end,
        // so nothing is cut.
        if (c.result == ScriptEngine::RunEnded) {
            // Without this guard, end() - 2 would point before the start of a shorter list.
            ASSERT_GE(calls.size(), 2u) << c.command;
            EXPECT_EQ(Strings(calls.end() - 2, calls.end()), (Strings{"clearIm", "deleteBg"})) << c.command;
            calls.resize(calls.size() - 2);
        }
        EXPECT_EQ(calls, c.calls) << c.command;
    }
}

TEST(ScriptEngine, ArgumentsAreTrimmedBeforeTheyReachTheHandler) {
    ScriptWorld world;
    auto engine = world.start("[walk  'to=a'\t \"x\"]\n");
    engine->run();
    // The two spaces after the word make an empty first argument, which is passed on and not
    // dropped. Around the others, quotes and the TAB are trimmed away.
    EXPECT_EQ(world.calls.front(), "outer walk |to=a|x");
}

TEST(ScriptEngine, TheHandlerResultDecidesHowTheScriptGoesOn) {
    ScriptWorld world;
    // 0 lets the step go on, 1 makes it wait and 3 ends the script. The 7 stands for a number
    // without a meaning of its own and is treated like 0, as the calls of the first step show.
    world.handler.results = {{"done", 0}, {"wait", 1}, {"odd", 7}, {"stop", 3}};
    auto engine = world.start("[done]\n[odd]\n[wait]\nA<e>\n[stop]\nB<e>\n");
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);
    EXPECT_EQ(world.calls, (Strings{"outer done", "outer odd", "outer wait"}));
    world.calls.clear();
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);  // shows A
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);  // the handler ends the script
    // The end requested by the handler takes effect in the next step: this one still returns
    // RunWaiting with the engine running, and B is never shown.
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->run(), ScriptEngine::RunEnded);
    EXPECT_EQ(world.calls, (Strings{"message 5 [] [] A<e>", "outer stop", "clearIm", "deleteBg"}));
}

TEST(ScriptEngine, ErrorsOfTheCommandLineGoToTheDebugAdapter) {
    // A word that is not built in needs a handler, and a handler may still answer Unknown; both
    // are reported. In the last row the endif closes the inner block, although that block lies in
    // an inactive branch, so one block is left open and the count in the message is 1.
    const struct {
        const char* script;
        bool withHandler;
        const char* error;
    } cases[] = {
        {"[odd]\n", true, "command execScript result error:odd"},
        {"[walk]\n", false, "command nocommand:walk"},
        {"[\"\" walk]\n", true, "command nocommand:[]"},
        {"[if 1==1]\nA<e>\n", true, "if elseif endif error:1"},
        {"[if 1==2]\n[if 1==1]\n[endif]\n", true, "if elseif endif error:1"},
    };
    for (const auto& c : cases) {
        ScriptWorld world;
        world.handler.results["odd"] = ScriptEngine::ScriptEngineOuter::Unknown;
        auto engine = world.start(c.script);
        if (!c.withHandler) engine->setOuter(nullptr);
        std::string reported;
        // Stays empty when nothing is thrown, which then fails the comparison below.
        try {
            runAll(*engine);
        } catch (const ScriptErrorReport& e) {
            reported = e.what();
        }
        EXPECT_EQ(reported, c.error) << c.script;
    }
}

TEST(ScriptEngineDeathTest, EndifWithoutIfEndsTheProgram) {
    ScriptWorld world;
    auto engine = world.start("[endif]\n");
    EXPECT_DEATH(engine->run(), "endif ifpop error");
}

TEST(ScriptEngine, IfBlocksChooseOneBranch) {
    // The nested row with "[if broken]" relies on malformed conditions ending the program: if the
    // engine evaluated it, the test process would die instead of showing C.
    const struct {
        const char* name;
        const char* script;
        Strings shown;
    } cases[] = {
        {"if true", "[if 1==1]\nA<e>\n[else]\nB<e>\n[endif]\nC<e>", {"A<e>", "C<e>"}},
        {"if false", "[if 1==2]\nA<e>\n[else]\nB<e>\n[endif]\nC<e>", {"B<e>", "C<e>"}},
        {"only the first true elseif",
         "[if 1==2]\nA<e>\n[elseif 2==2]\nB<e>\n[elseif 3==3]\nC<e>\n[else]\nD<e>\n[endif]",
         {"B<e>"}},
        {"andif and orif",
         "[andif 1==1,2==2]\nA<e>\n[endif]\n[orif 1==2,2==2]\nB<e>\n[endif]\n[andif 1==1,1==2]\nC<e>\n[endif]",
         {"A<e>", "B<e>"}},
        {"elseandif and elseorif",
         "[if 1==2]\n[elseandif 1==1,1==2]\nA<e>\n[elseorif 1==2,2==2]\nB<e>\n[endif]",
         {"B<e>"}},
        {"nested blocks",
         "[if 1==1]\n[if 1==2]\nA<e>\n[else]\nB<e>\n[endif]\nC<e>\n[else]\nD<e>\n[endif]",
         {"B<e>", "C<e>"}},
        {"a block inside an inactive branch is never evaluated",
         "[if 1==2]\n[if broken]\nA<e>\n[else]\nB<e>\n[endif]\n[endif]\nC<e>",
         {"C<e>"}},
        {"spaces vanish from conditions", "[if 1 == 1]\nA<e>\n[endif]", {"A<e>"}},
        {"commands in inactive branches are skipped", "[if 1==2]\n[alert x]\n[walk]\n[endif]\nA<e>", {"A<e>"}},
    };
    for (const auto& c : cases) {
        ScriptWorld world;
        EXPECT_EQ(shownTexts(world, c.script), c.shown) << c.name;
        // The shown texts alone would not reveal a command that ran inside an inactive branch, so
        // the recorded calls are searched as well.
        for (const std::string& call : world.calls) EXPECT_EQ(call.find("alert"), std::string::npos) << c.name;
    }
}

TEST(ScriptEngine, GotoJumpsToLabelsAndIgnoresMissingOnes) {
    ScriptWorld world;
    // A jump to a missing label does nothing and reading goes on with the next line, so C is still
    // shown.
    EXPECT_EQ(shownTexts(world, "[goto end]\nA<e>\n*end\nB<e>\n[goto nowhere]\nC<e>"), (Strings{"B<e>", "C<e>"}));
    // Jumping out of an open block leaves it open, which the end of the script reports.
    EXPECT_THROW(shownTexts(world, "[if 1==1]\n[goto out]\n[endif]\n*out\nB<e>"), ScriptErrorReport);
}

TEST(ScriptEngine, ASelectWaitsAndTheHostJumpsToTheChosenLabel) {
    ScriptWorld world;
    auto engine = world.start("[select \"Left*left\" Right*right]\n*left\nL<e>\n*right\nR<e>\n");
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);
    EXPECT_EQ(world.calls, (Strings{"select Left*left|Right*right"}));
    ASSERT_TRUE(engine->getReader()->jumpToLabel("right"));
    world.calls.clear();
    engine->run();
    EXPECT_EQ(world.calls, (Strings{"message 6 [] [] R<e>"}));
}

TEST(ScriptEngine, AScriptCommandReplacesTheScriptAtTheEndOfTheStep) {
    ScriptWorld world;
    world.file.scripts["next.scr"] = "[bg next]\nN<e>\n";
    // The command just notes the next script. The rest of the step still runs, so the sound and A
    // come first; then the images are cleared and the new script takes over, and B is never
    // reached.
    auto engine = world.start("[script next.scr]\n[playSound se]\nA<e>\nB<e>\n");
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);
    EXPECT_EQ(world.calls, (Strings{"playSe se", "message 4 [] [] A<e>", "clearIm"}));
    EXPECT_EQ(engine->getReader()->fileName(), "next.scr");
    world.calls.clear();
    engine->run();
    EXPECT_EQ(world.calls, (Strings{"setBg next", "message 3 [] [] N<e>"}));
}

TEST(ScriptEngine, SceneChangesNeedTheSwitch) {
    ScriptWorld world;
    world.file.scripts["next.scr"] = "N<e>\n";
    // The first command names no file, so it also proves that a switched off command is skipped
    // before its arguments are looked at.
    auto engine = world.start("[script type=x]\n[goTitle]\nA<e>\n[script next.scr]\nB<e>\n");
    engine->setSceneChangeEnabled(false);
    engine->run();  // the file argument of script is not even read
    engine->run();
    EXPECT_EQ(world.calls, (Strings{"message 4 [] [] A<e>", "message 6 [] [] B<e>"}));
    engine->loadScript("next.scr", true);  // every loaded script switches it on again
    world.calls.clear();
    engine->runInline("[goTitle]");
    EXPECT_EQ(world.calls.front(), "goTitle");
}

TEST(ScriptEngine, ChangeSceneNamesTheSceneAndKeepsTheScript) {
    ScriptWorld world;
    auto engine = world.start("[changeScene name=dungeon]\nA<e>\n");
    // The images and the background are cleared before the step returns, and the script stays
    // loaded at the line after the command.
    EXPECT_EQ(engine->run(), ScriptEngine::RunSceneChange);
    EXPECT_EQ(engine->sceneName(), "dungeon");
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);
    // The scene name lasts until the next step, so the host has to read it before it calls run
    // again.
    EXPECT_EQ(engine->sceneName(), "");
    EXPECT_EQ(world.calls, (Strings{"clearIm", "deleteBg", "message 3 [] [] A<e>"}));
}

TEST(ScriptEngine, EndScriptEndsAtOnce) {
    ScriptWorld world;
    auto engine = world.start("[if 1==1]\n[endScript]\nA<e>\n");
    EXPECT_EQ(engine->run(), ScriptEngine::RunEnded);
    EXPECT_FALSE(engine->isRunning());
    // Here the background goes before the images, the reverse of the order at a normal end. The
    // open if block is not reported either.
    EXPECT_EQ(world.calls, (Strings{"deleteBg", "clearIm"}));
}

TEST(ScriptEngine, ALoadRequestWhileRunningWaitsForTheStepToEnd) {
    ScriptWorld world;
    world.file.scripts["b.scr"] = "B<e>\n";
    auto engine = world.start("A<e>\nA2<e>\n");
    // With false the request is held back while a script runs, so the reader still names the old
    // file. The switch comes when the step ends, after A and before A2.
    engine->loadScript("b.scr", false);
    EXPECT_EQ(engine->getReader()->fileName(), "test.scr");
    engine->run();
    EXPECT_EQ(world.calls, (Strings{"message 2 [] [] A<e>", "clearIm"}));
    world.calls.clear();
    engine->run();
    EXPECT_EQ(world.calls, (Strings{"message 2 [] [] B<e>"}));
}

TEST(ScriptEngine, AnUnreadableScriptEndsTheOneThatRan) {
    ScriptWorld world;
    auto engine = world.start("A<e>\nB<e>\n");
    engine->run();
    // With true the load takes effect at once: had it been held back, the next step would have
    // shown B. A script that cannot be read leaves nothing to run, so that step ends.
    engine->loadScript("missing.scr", true);
    world.calls.clear();
    EXPECT_EQ(engine->run(), ScriptEngine::RunEnded);
    EXPECT_EQ(world.calls, (Strings{"clearIm", "deleteBg"}));
    EXPECT_FALSE(engine->isRunning());
}

TEST(ScriptEngine, AnInlineRunIsAWholeScript) {
    ScriptWorld world;
    auto engine = world.makeEngine();
    EXPECT_EQ(engine->runInline("[clearImage]"), ScriptEngine::RunEnded);
    // The first pair comes from the command itself and the second from the end of the script.
    EXPECT_EQ(world.calls, (Strings{"clearIm", "deleteBg", "clearIm", "deleteBg"}));
    EXPECT_FALSE(engine->isRunning());
}

namespace {

std::vector<char> saveEngine(ScriptEngine& engine) {
    std::vector<char> bytes;
    engine.saveData(bytes, nullptr);
    return bytes;
}

}  // namespace

TEST(ScriptEngineSave, WritesRunningSceneAndCountersBeforeTheReader) {
    ScriptWorld world;
    auto engine = world.start("[changeScene x]\nA<e>\n");
    engine->run();
    // A counter holds the number of the next file and starts at 1, so one call leaves 2 for zed
    // and two calls leave 3 for amy.
    engine->nextVoiceFile("zed");
    engine->nextVoiceFile("amy");
    engine->nextVoiceFile("amy");
    std::vector<char> bytes = saveEngine(*engine);
    // In order: the running byte, the scene name with its zero, the number of counters in four
    // bytes, lowest first, then each name with its zero and its four byte value. The names are
    // sorted, so amy comes first although zed was used first. The checks below use sizeof head - 1
    // to leave out the terminator that the literal adds.
    const char head[] = "\1x\0\2\0\0\0amy\0\3\0\0\0zed\0\2\0\0\0";
    ASSERT_GT(bytes.size(), sizeof head - 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + sizeof head - 1), std::string(head, sizeof head - 1));
    // The rest must equal the reader's own block byte for byte, so nothing may stand between the
    // two parts or after them.
    std::vector<char> readerBlock;
    engine->getReader()->saveData(readerBlock, nullptr);
    EXPECT_EQ(std::string(bytes.begin() + sizeof head - 1, bytes.end()),
              std::string(readerBlock.begin(), readerBlock.end()));
}

TEST(ScriptEngineSave, ALoadRebuildsTheOpenIfBlocks) {
    ScriptWorld world;
    const char* script =
        "[if 1==1]\n[if 1==2]\n[else]\nA<e>\n[endif]\n[if 1==1]\nB<e>\n[else]\nC<e>\n[endif]\n[endif]\nD<e>\n";
    auto engine = world.start(script);
    // The outer if is true, and the inner one reaches A through its else.
    engine->run();  // A, inside two open blocks
    // On the way to B the first inner block closes and a second one opens, so the depth is 2 again
    // with other entries.
    engine->run();  // B, inside two open blocks
    EXPECT_EQ(engine->ifStack().size(), 2u);
    std::vector<char> bytes = saveEngine(*engine);

    auto loaded = world.makeEngine();
    BinaryReader in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(loaded->loadData(in, 27, nullptr), 0);
    // Loading must find the blocks that are open at B: the outer one and the second inner one,
    // both true. The first inner block is closed and must not appear.
    EXPECT_EQ(loaded->ifStack(), (std::vector<IfEntry>{{true, true}, {true, true}}));
    world.calls.clear();
    runAll(*loaded);
    // C stands in the else of a block that was already taken, so just D may follow. With the wrong
    // entries C would be shown, or an endif would find no block.
    EXPECT_EQ(world.calls, (Strings{"message 13 [] [] D<e>", "clearIm", "deleteBg"}));
}

TEST(ScriptEngineSave, ADamagedBlockChangesNothing) {
    ScriptWorld world;
    auto engine = world.start("A<e>\nB<e>\n");
    engine->nextVoiceFile("amy");
    engine->run();
    std::vector<char> good = saveEngine(*engine);
    std::vector<char> badCount = good;
    // The scene name is empty, so the running byte and one zero come before the count at bytes 2
    // to 5. Byte 3 is the second lowest, which turns a count of 1 into 0x7f01, or 32513.
    badCount[3] = 0x7f;  // counter count far beyond the data
    // Cuts into the reader's block at the end, so the failure comes after the counters have been
    // read.
    std::vector<char> truncated(good.begin(), good.end() - 2);
    for (std::vector<char>* bytes : {&badCount, &truncated}) {
        auto other = world.start("X<e>\n", "other.scr");
        BinaryReader in(bytes->data(), static_cast<int>(bytes->size()));
        EXPECT_NE(other->loadData(in, 27, nullptr), 0);
        EXPECT_TRUE(in.failed());
        EXPECT_EQ(other->getReader()->fileName(), "other.scr");
        // The damaged save holds 2 for amy, so a counter taken over from it would give number 0002
        // here. Number 0001 shows that the parts read before the failure were not kept.
        EXPECT_EQ(other->nextVoiceFile("amy"), "amy0001.ogg");
        world.calls.clear();
        other->run();
        EXPECT_EQ(world.calls, (Strings{"message 2 [] [] X<e>"}));
    }
}

namespace {

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Moves on by one character after each hit, so overlapping hits would count too; the texts
    // searched for here cannot overlap themselves.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(ScriptEngine, ALoopWithoutAWaitGoesOnInTheNextStepAndIsLoggedOnce) {
    ScratchDir dir;
    const std::string logPath = dir.file("main.log");
    // Has to come before the first run, so that the line about the loop lands in the file that is
    // read back below.
    g_mainLog.open(logPath);
    ScriptWorld world;
    auto engine = world.start("A<e>\n*top\n[goto top]\n", "loop.scr");
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);  // shows A
    // Saved before the loop has started, so the loaded engine meets the line limit for the first
    // time on its own.
    const std::vector<char> bytes = saveEngine(*engine);
    // Each of these steps uses up its lines inside the loop and then returns as if it were
    // waiting, so the host gets control back and the script stays alive.
    for (int step = 0; step < 3; ++step) EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);
    EXPECT_TRUE(engine->isRunning());

    // A save carrying the loop loads and then goes on the same way.
    auto loaded = world.makeEngine();
    BinaryReader in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(loaded->loadData(in, 27, nullptr), 0);
    for (int step = 0; step < 3; ++step) EXPECT_EQ(loaded->run(), ScriptEngine::RunWaiting);
    EXPECT_TRUE(loaded->isRunning());

    const std::string log = readWholeFile(logPath);
    EXPECT_EQ(countOf(log, "script loop.scr: 100000 lines ran without a wait (last at line 3)"), 2u) << log;
    EXPECT_EQ(countOf(log, "without a wait"), 2u) << log;  // once per engine, not once per step
}

TEST(ScriptEngine, LabelsPassedCountTowardsTheLinesOfAStep) {
    // A loop through a thousand labels: each pass costs a thousand lines, so a
    // step of 10,000 lines makes about ten passes, not ten thousand.
    std::string text = "*top\n";
    for (int i = 0; i < 1000; ++i) text += "*l" + std::to_string(i) + "\n";
    text += "[clearImage]\n[goto top]\n";
    ScriptWorld world;
    auto engine = world.start(text, "labels.scr");
    // One pass is 1003 lines: the top label, the thousand others, the clearing command and the
    // goto. 10,000 lines hold 9 whole passes, or 9027 lines, and most of a tenth.
    engine->setMaxLinesPerRun(10000);
    EXPECT_EQ(engine->run(), ScriptEngine::RunWaiting);
    // Each pass deletes the background once. The step ends without reaching the end of the script,
    // so no closing call adds to the count.
    const auto passes = std::count(world.calls.begin(), world.calls.end(), "deleteBg");
    EXPECT_GE(passes, 9);
    EXPECT_LE(passes, 10);
    EXPECT_TRUE(engine->isRunning());
}
