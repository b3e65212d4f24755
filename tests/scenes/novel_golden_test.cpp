// The demo scenario played through the real reader, interpreter, host, text
// window, standing pictures and adapters, on a recording device and a
// recording sound engine, with a save and a load on the way; what the player
// would see and hear is written down line by line and compared with a
// transcript kept beside the fixtures. Beside it, the host's choice list and
// alert queue in the same world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/BinProperty.h"
#include "core/BinaryReader.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/TextProperty.h"
#include "graphics/ChangePart.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/InfoDialog2.h"
#include "gui/PageSelectDialog.h"
#include "gui/TextWindow.h"
#include "input/InputDevice.h"
#include "platform/Encoding.h"
#include "platform/audio/RecordingEngine.h"
#include "scenes/ImplementWindows.h"
#include "scenes/NovelPart.h"
#include "script/ScriptEngine.h"
#include "script/ScriptImage.h"
#include "sound/MusicLib.h"
#include "support/core/scene_stub.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/platform/input_support.h"
#include "support/scoped_global.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const fs::path kContent = fs::path(MIREVA_SOURCE_DIR) / "content";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The content's text files as the archives hold them: Shift-JIS.
void copyConverted(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string ext = entry.path().extension().string();
        std::string bytes = readFile(entry.path());
        if (ext == ".scr" || ext == ".csv" || ext == ".ini" || ext == ".txt") bytes = *platform::utf8ToSjis(bytes);
        std::ofstream(to / entry.path().filename(), std::ios::binary) << bytes;
    }
}

// Stands for the game: notes each of its words with the arguments.
class GameWords : public ScriptEngine::ScriptEngineOuter {
public:
    explicit GameWords(std::vector<std::string>& out) : m_out(out) {}
    int command(ScriptEngine*, OuterDebug*, const std::string& word, const std::vector<std::string>& args) override {
        std::string line = "game " + word;
        for (const std::string& arg : args) line += " " + arg;
        m_out.push_back(line);
        return Done;
    }

private:
    std::vector<std::string>& m_out;
};

class NovelGolden : public ::testing::Test {
protected:
    void SetUp() override {
        copyConverted(kContent / "data", env.root() / "sjisdata");
        copyConverted(kContent / "script", env.root() / "script");
        for (const char* category : {"image", "music", "voice"}) {
            fs::create_directories(env.root() / category);
            for (const auto& entry : fs::directory_iterator(kContent / category))
                fs::copy_file(entry.path(), env.root() / category / entry.path().filename());
        }
        env.useDataFolder(env.root() / "sjisdata");
        ASSERT_TRUE(env.start());
        sysDataScope.set(&sysData);
        auto recording = std::make_unique<audio::RecordingEngine>();
        sound = recording.get();
        music = std::make_unique<MusicLib>(std::move(recording));
        makeNovel();
    }
    void TearDown() override {
        novel.reset();
        change.reset();
        // Parked glyph atlases belong to this test's device.
        FreeTypeTexture::disposePool();
    }
    void makeNovel() {
        novel.reset();
        if (!change) change = std::make_unique<ChangePart>(env.graphics(), &input);
        NovelServices services{GuiContext{input, env.graphics(), env.layer()},
                               music.get(),
                               *g_config,
                               sysData,
                               flags,
                               g_fileManager,
                               change.get()};
        novel = std::make_unique<NovelPart>(&scene, services);
        // The game's words, which the game layer answers, go into the transcript.
        if (host().engine()) host().engine()->setOuter(&gameWords);
    }
    ImplementWindows& host() { return *novel->host(); }

    // What changed since the last look, as transcript lines.
    void look() {
        TextWindow& window = *host().textWindow();
        if (window.isActive() && window.message() != lastMessage) {
            lastMessage = window.message();
            std::string line = "text [" + window.speaker() + "]";
            if (!window.faceFile().empty()) line += " face=" + window.faceFile();
            if (!window.voice().empty()) line += " voice=" + window.voice();
            line += window.isReadBefore() ? " read " : " new ";
            std::string text = platform::sjisToUtf8(window.message());
            for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "\\n");
            out.push_back(line + text);
            std::string standing = "pictures";
            for (const TatiePicture* p : host().pictures()->drawList())
                standing += " " + p->chara + ":" + p->file + "@" + std::to_string(p->x) + "," + std::to_string(p->y);
            if (standing != lastPictures) out.push_back(lastPictures = standing);
        }
        std::string screen = "screen";
        for (const ImageLayer::ImagePlane* plane : env.layer().getVisibleList())
            if (plane->flags & IMAGE_SCREEN) screen += " " + plane->name;
        if (change->isActive()) screen += " (transition)";
        if (screen != lastBackground) out.push_back(lastBackground = screen);
        for (; plays < sound->plays.size(); ++plays)
            out.push_back("play " + sound->plays[plays].path + (sound->plays[plays].looped ? " loop" : ""));
        if (host().choice() && !choiceSeen) out.push_back("choice");
        choiceSeen = host().choice() != nullptr;
    }

    // One frame with a click; on a choice the click lands on the row wanted.
    void frame(int choiceRow) {
        input.mouseLeft = 1;
        input.leftLatch = 1;
        if (PageSelectDialog* choice = host().choice()) {
            input.eventX = input.mouseX = choice->x + 10;
            input.eventY = input.mouseY = choice->y + choice->rowHeight * choiceRow + 5;
        }
        // As the scene object does: a running transition takes the frame.
        if (change->isActive()) change->update();
        else novel->update();
        look();
        input.mouseLeft = 0;
        clock.advance(1000.0 / 30);
    }

    // Saves the pictures' and the novel scene's blocks, makes a new novel
    // scene and loads both, as loading a save file does.
    void saveAndLoad() {
        std::vector<char> images, block;
        env.layer().saveData(images, nullptr);
        novel->saveData(block, nullptr);
        makeNovel();
        BinaryReader imageReader(images.data(), int(images.size()));
        ASSERT_EQ(env.layer().loadData(imageReader, 27, nullptr), 0);
        BinaryReader reader(block.data(), int(block.size()));
        ASSERT_EQ(novel->loadData(reader, 27, nullptr), 0);
        ASSERT_EQ(reader.cursor, int(block.size()));
        out.push_back("saved and loaded");
    }

    // Plays from test.scr to the end of the scenario.
    void play(int choiceRow, int saveAtText) {
        novel->startScript("test.scr", false);
        int texts = 0;
        for (int i = 0; i < 3000 && novel->isRunning(); ++i) {
            const std::size_t before = out.size();
            frame(choiceRow);
            bool shown = false;
            for (std::size_t k = before; k < out.size(); ++k) shown |= out[k].rfind("text ", 0) == 0;
            if (shown && ++texts == saveAtText) saveAndLoad();
        }
        out.push_back(novel->isRunning() ? "still running" : "ended");
        out.push_back("scene " + (scene.calls.empty() ? std::string() : scene.calls.back()) +
                      (scene.rebootRequested ? " reboot" : ""));
    }

    testsupport::SdlSession sdl;
    testsupport::TestClock clock;
    testsupport::GraphicsEnv env{"[window]\nlarge=0\n[text]\nspeed=3\n"};
    InputDevice input;
    SceneStub scene;
    BinProperty sysData{""};
    ScopedGlobal<BinProperty> sysDataScope{g_sysData};
    FlagValue flags;
    audio::RecordingEngine* sound = nullptr;
    std::unique_ptr<MusicLib> music;
    std::unique_ptr<ChangePart> change;
    std::unique_ptr<NovelPart> novel;
    std::vector<std::string> out;
    GameWords gameWords{out};
    std::string lastMessage, lastPictures, lastBackground;
    std::size_t plays = 0;
    bool choiceSeen = false;
};

TEST_F(NovelGolden, TheDemoScenarioTwiceWithASaveOnTheWay) {
    play(0, 5);  // the rooftop, saved and loaded at the fifth line
    out.push_back("--- again");
    lastMessage.clear();
    play(1, 0);  // the library; the common lines are read now
    for (int key : {1001, 1002, 1003, 1004, 1005, 2001, 2002})
        out.push_back("sys.dat " + std::to_string(key) + "=" + std::to_string(sysData.getInt(key, 0)));

    std::vector<std::string> expected;
    std::istringstream lines(readFile(fs::path(MIREVA_FIXTURES) / "script" / "novel_golden.txt"));
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    std::string actual;
    for (const std::string& line : out) actual += line + "\n";
    if (const char* update = std::getenv("MIREVA_UPDATE_GOLDEN"); update && *update)
        std::ofstream(fs::path(MIREVA_FIXTURES) / "script" / "novel_golden.txt", std::ios::binary) << actual;
    EXPECT_EQ(out, expected) << "transcript:\n" << actual;
    // The whole comparison fails on any difference; name the first for a quick look.
    for (std::size_t i = 0; i < std::min(out.size(), expected.size()); ++i) {
        if (out[i] == expected[i]) continue;
        ADD_FAILURE() << "first difference at line " << i + 1 << ":\n  " << out[i] << "\n  " << expected[i];
        break;
    }
}

// The host's choice and alerts, over inline scripts in the same world.
class NovelHost : public NovelGolden {
protected:
    void release(int& button) {
        button = 1;
        novel->update();
        button = 0;
        clock.advance(1000.0 / 30);
    }
};

TEST_F(NovelHost, ChoiceIsACentredListThatCannotBeCancelled) {
    novel->runCommand(
        "[select \"up*one\" \"stay*two\" \"downward*three\"]\n*one\nup<e>\n*two\nstayed<e>\n"
        "*three\ndown<e>\n");
    PageSelectDialog* choice = host().choice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(host().choiceLabels(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(choice->items.size(), 3u);
    EXPECT_EQ(choice->rowsPerPage, 3);
    EXPECT_EQ(choice->rowHeight, 30);
    EXPECT_EQ(choice->columnWidth, 15 * 8);  // "downward"
    EXPECT_EQ(choice->x, (1280 - 120) / 2);
    EXPECT_EQ(choice->y, (720 - 90) / 2);
    EXPECT_FALSE(choice->infoLineOption);
    EXPECT_FALSE(choice->pageButtonsOption);

    release(input.mouseRight);  // cancelling shows the same list again
    ASSERT_EQ(host().choice(), choice);
    EXPECT_TRUE(choice->shown);

    frame(1);
    EXPECT_EQ(host().choice(), nullptr);
    for (int i = 0; i < 200 && host().textWindow()->message().empty(); ++i) frame(0);
    EXPECT_EQ(host().textWindow()->message(), "stayed<e>");
}

// A save made while a choice is shown brings the same choice back, and the
// story goes on from the row picked after the load; a save made after the
// choice was decided brings none.
TEST_F(NovelHost, ASaveMadeDuringAChoiceShowsTheSameChoiceAfterTheLoad) {
    novel->runCommand(
        "before<e>\n[select \"up*one\" \"stay*two\" \"downward*three\"]\n*one\nup<e>\n*two\nstayed<e>\n"
        "*three\ndown<e>\n");
    for (int i = 0; i < 200 && !host().choice(); ++i) frame(0);
    ASSERT_NE(host().choice(), nullptr);
    saveAndLoad();
    PageSelectDialog* choice = host().choice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(host().choiceLabels(), (std::vector<std::string>{"one", "two", "three"}));
    ASSERT_EQ(choice->items.size(), 3u);
    EXPECT_EQ(choice->items[2].text, "downward");
    frame(2);
    EXPECT_EQ(host().choice(), nullptr);
    for (int i = 0; i < 200 && host().textWindow()->message() != "down<e>"; ++i) frame(0);
    EXPECT_EQ(host().textWindow()->message(), "down<e>");

    saveAndLoad();
    EXPECT_EQ(host().choice(), nullptr);
    EXPECT_TRUE(host().choiceLabels().empty());
}

TEST_F(NovelHost, ALongChoiceStartsAtTheTopOfTheScreen) {
    std::string select = "[select";
    for (int i = 0; i < 30; ++i) select += " \"row" + std::to_string(i) + "*end\"";
    novel->runCommand((select + "]\n*end\n").c_str());
    ASSERT_NE(host().choice(), nullptr);
    EXPECT_EQ(host().choice()->y, 0);
    EXPECT_EQ(host().choice()->rowsPerPage, 30);
}

TEST_F(NovelHost, AlertsAreShownOneAtATimeInTheirOrder) {
    host().alert("first");
    host().alert("second");
    host().alert("third");
    for (const char* text : {"first", "second", "third"}) {
        ASSERT_TRUE(host().isAlertOpen()) << text;
        EXPECT_EQ(host().alertDialog()->getMessage(), text);
        release(input.mouseRight);  // only a left click or the decide key dismisses
        EXPECT_EQ(host().alertDialog()->getMessage(), text);
        release(input.mouseLeft);
    }
    EXPECT_FALSE(host().isAlertOpen());
}

// The permission the gallery takes away while it replays an event reaches the
// running script: without it, a return to the title is not even asked for.
TEST_F(NovelGolden, TheScenesSwitchDecidesWhetherAScriptMayLeaveForTheTitle) {
    novel->setSceneChangeEnabled(false);
    novel->runCommand("[goTitle]");
    EXPECT_FALSE(scene.rebootRequested);
    novel->setSceneChangeEnabled(true);
    novel->runCommand("[goTitle]");
    EXPECT_TRUE(scene.rebootRequested);
}

}  // namespace
