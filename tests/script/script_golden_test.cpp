/*
 * Plays a whole scenario through the real ScriptEngine on the recording fakes and compares the
 * transcript with golden.txt. GoldenHost adds the voice and read steps around each shown line,
 * while the test itself makes the choice, and in the middle saves, builds a new engine and loads
 * the save into it. The transcript runs on across that change, so a state lost in saving shows up
 * as a difference in the later lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/BinProperty.h"
#include "core/BinaryReader.h"
#include "core/Globals.h"
#include "platform/Encoding.h"
#include "script/KidokuCheck.h"
#include "script/ScriptReader.h"
#include "script_fixture.h"
#include "support/scoped_global.h"

using namespace testsupport;

namespace {

// A file that cannot be opened gives an empty text and no error, which is why the test asserts
// that the script is not empty. Binary mode keeps the line ends as they are in the file.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(MIREVA_FIXTURES) + "/script/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text that cannot be converted becomes empty as well, so the same assertion catches it.
std::string toSjis(const std::string& utf8) {
    auto sjis = platform::utf8ToSjis(utf8);
    return sjis ? *sjis : std::string();
}

// A line end at the very end adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The host around the interpreter, as far as the transcript needs it: the
// voice, heard and read steps of every shown line, and the player's choice.
struct GoldenHost {
    ScriptWorld& world;
    KidokuCheck readLines;
    std::map<std::string, int> voiceTable{{"an", 3001}, {"bo", 0}};
    // Borrowed from the unique_ptr that makeEngine returns. The hook asks this engine for the
    // voice, so the pointer must follow each change of engine.
    ScriptEngine* engine = nullptr;

    explicit GoldenHost(ScriptWorld& w) : world(w) {
        readLines.readFileNoText();
        // The hook captures this, so the host must stay in place for as long as lines are shown.
        world.ui.onMessage = [this](const char*, const char* chara, int lineNo) {
            auto voiced = voiceTable.find(chara);
            if (voiced != voiceTable.end()) {
                // Only a non-zero number is marked as heard: "an" sets entry 3001, "bo" gets a
                // voice without a mark, and a speaker not in the table gets neither.
                if (voiced->second != 0) g_sysData->setText(voiced->second, "1");
                std::string voice = engine->nextVoiceFile(chara);
                world.music.stopVoice();
                world.music.playVoice(chara, voice.c_str());
            }
            // markRead marks the line and tells whether it was marked before, so one call gives
            // both the new state and the word for the transcript.
            bool before = readLines.markRead(engine->getReader()->fileName().c_str(), lineNo);
            world.calls.push_back(std::string("read ") + (before ? "again" : "new"));
        };
    }

    std::unique_ptr<ScriptEngine> makeEngine() {
        auto made = world.makeEngine();
        made->setSpeakerTable({{"ann", "an"}, {"bob", "bo"}});
        engine = made.get();
        return made;
    }
};

}  // namespace

TEST(ScriptGolden, PlaysAScenarioWithASaveAndLoadInsideAnIfBlock) {
    ScriptWorld world;
    world.file.scripts["golden.scr"] = toSjis(readFixture("golden.scr"));
    world.file.scripts["golden2.scr"] = toSjis(readFixture("golden2.scr"));
    ASSERT_FALSE(world.file.scripts["golden.scr"].empty());
    world.file.data["serifconv.ini"] = "[name]\nann=アン_制服\nbob=ボブ\n";
    world.file.data["readfileno.txt"] = "golden.scr\t1\r\ngolden2.scr\t2\r\n";
    world.file.data["cgevent.ini"] =
        "[system]\nmaxCG=1\nmaxEvent=1\nflagCG=300\nflagEvent=400\n[ev001]\nscript=golden2.scr\n"
        "[cg001]\ncglist=room.png\n";
    world.file.csv["serifcount.csv"] = {{"golden2.scr", "an", "5"}};
    BinProperty sysData("");
    testsupport::ScopedGlobal<BinProperty> sysDataScope(g_sysData, &sysData);
    sysData.setInt(1002, 3);  // an earlier play read the second script up to its first text

    GoldenHost host(world);
    auto engine = host.makeEngine();
    engine->loadScript("golden.scr", false);

    std::vector<char> save;
    // The limit ends a script that would not stop by itself; the check after the loop then fails
    // instead of the test hanging.
    for (int step = 0; step < 40; ++step) {
        // Only calls from here on belong to this run, so an earlier choice is not answered a
        // second time.
        const size_t first = world.calls.size();
        int result = engine->run();
        world.calls.push_back("run " + std::to_string(result));
        if (!engine->isRunning()) break;
        bool chose = false, saveHere = false;
        for (size_t i = first; i < world.calls.size(); ++i) {
            chose = chose || world.calls[i].rfind("select ", 0) == 0;
            saveHere = saveHere || world.calls[i].find("ぼくもいるよ") != std::string::npos;
        }
        // Stands in for the player, who would pick an entry: the script goes on at the label
        // "stay".
        if (chose) engine->getReader()->jumpToLabel("stay");
        if (saveHere) {
            // Save here, inside two open blocks, and go on with a freshly loaded interpreter.
            engine->saveData(save, nullptr);
            // makeEngine points the host at the new engine before this assignment destroys the old
            // one. The save lies in its own vector and survives the change.
            engine = host.makeEngine();
            BinaryReader in(save.data(), static_cast<int>(save.size()));
            ASSERT_EQ(engine->loadData(in, 27, nullptr), 0);
            // The load must use up the block exactly, because bytes left over would shift whatever
            // a container stored behind it.
            ASSERT_EQ(in.cursor, static_cast<int>(save.size()));
            world.calls.push_back("saved and loaded");
        }
    }
    EXPECT_FALSE(engine->isRunning());
    for (int key : {1001, 1002, 3001})
        world.calls.push_back("sys.dat " + std::to_string(key) + "=" + std::to_string(sysData.getInt(key, 0)));
    for (const auto& [name, value] : world.value.system) world.calls.push_back("sys.dat " + name + "=" + value);

    std::vector<std::string> actual;
    for (const std::string& call : world.calls) {
        std::string line = platform::sjisToUtf8(call);
        // A message may span lines, but golden.txt holds one call per line, so each line break is
        // written as a backslash and an n. The replacement contains no line break, so the loop
        // ends.
        for (size_t at; (at = line.find('\n')) != std::string::npos;) line.replace(at, 1, "\\n");
        actual.push_back(line);
    }
    std::vector<std::string> expected = lines(readFixture("golden.txt"));
    // On a mismatch the whole transcript is printed in the form of golden.txt, so it can be
    // compared with that file directly.
    EXPECT_EQ(actual, expected) << [&] {
        std::string all;
        for (const std::string& line : actual) all += line + "\n";
        return "transcript:\n" + all;
    }();
}
