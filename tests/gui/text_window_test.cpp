/*
 * Runs a text window one frame at a time with a hand-moved clock, set mouse releases and a stub
 * scene that records the calls made to it. A test calls start() with lines for the [text]
 * settings, gives a message with show() and then steps with frame(), which returns true once the
 * page is finished. Commands such as <k>, <w1000> and <e> stand inside the message and are run as
 * the reveal reaches them. The tests follow the reveal, the waits, automatic and skip modes, the
 * buttons and the saved block. start() has to come before any other step, because it creates the
 * window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/BinaryReader.h"
#include "core/FatalError.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/TextProperty.h"
#include "gui/TextWindow.h"
#include "gui/TexturePackerButton.h"
#include "input/InputDevice.h"
#include "platform/audio/RecordingEngine.h"
#include "sound/MusicLib.h"
#include "support/core/scene_stub.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/platform/input_support.h"

using namespace testsupport;

namespace {

class TextWindowTest : public ::testing::Test {
protected:
    void start(const std::string& text = "") {
        // A test may call start() several times. The window goes first because it was built with
        // the graphics and layer of the environment that is released next.
        window.reset();
        env.reset();  // puts the program-wide objects back before the next takes them
        // The settings end inside the [text] section, so callers pass bare lines such as
        // "speed=3\n".
        env = std::make_unique<GraphicsEnv>("[window]\nlarge=0\n[text]\n" + text);
        std::filesystem::create_directories(env->folder("image"));
        std::filesystem::copy_file(std::string(MIREVA_SOURCE_DIR) + "/content/image/textwindow.png",
                                   env->folder("image") / "textwindow.png");
        ASSERT_TRUE(env->start());
        // No music is given here, so no voice can hold up a page; the voice test builds its own
        // window.
        window = std::make_unique<TextWindow>(scene, GuiContext{input, env->graphics(), env->layer()}, nullptr,
                                              *g_config, nullptr);
    }
    // One frame: the mouse releases given, then the clock moves on a frame.
    bool frame(bool left = false, bool right = false) {
        // A release lasts for one update only and is cleared right after it. The clock moves after
        // the update, so the first frame after show() runs at the time the text was set.
        input.mouseLeft = left ? 1 : 0;
        input.mouseRight = right ? 1 : 0;
        if (left) input.leftLatch = 1;
        const bool finished = window->update();
        input.mouseLeft = input.mouseRight = 0;
        clock.advance(1000.0 / 30);
        return finished;
    }
    void show(const std::string& text, bool readBefore = false) {
        window->setText(readBefore, "an", "", "", TextWindow::kFontSize, text);
    }
    // Frames until the page finishes (at most limit); the count.
    int framesToFinish(int limit = 200, bool click = false) {
        // A result of -1 means the page was still waiting after the last frame, which tests use to
        // show that a line stops.
        for (int n = 1; n <= limit; ++n)
            if (frame(click)) return n;
        return -1;
    }

    testsupport::SdlSession sdl;
    testsupport::TestClock clock;
    InputDevice input;
    SceneStub scene;
    std::unique_ptr<GraphicsEnv> env;
    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // environment, scene and input it was given.
    std::unique_ptr<TextWindow> window;
};

TEST_F(TextWindowTest, SpeedsRevealOneThreeTenOrAllCharactersAFrame) {
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {1, 2, 3}}, {1, {3, 6, 9}}, {2, {10, 12, 12}}, {3, {12, 12, 12}}};
    // The message has 12 letters, so the counts stop there: at ten a frame the second frame adds
    // only the remaining two, and the fastest option shows the whole text in the first.
    for (const auto& [option, lengths] : cases) {
        start("speed=" + std::to_string(option) + "\n");
        show("abcdefghijkl<e>");
        for (int length : lengths) {
            frame();
            EXPECT_EQ(int(window->shownText().size()), length) << "speed option " << option;
        }
        window.reset();
    }
}

TEST_F(TextWindowTest, OneCommandGroupAFrame) {
    start("speed=3\n");
    show("ab<c#><s#1><e>tail");
    // The text does not use up the frame's command: this frame shows "ab" and runs <c#>, the next
    // runs <s#1> and the third reaches <e>. What follows <e> is never shown.
    frame();
    EXPECT_FALSE(window->isPageEnd());
    frame();
    EXPECT_FALSE(window->isPageEnd());
    frame();
    EXPECT_TRUE(window->isPageEnd());
    EXPECT_EQ(window->shownText(), "ab");
    EXPECT_FALSE(frame());  // waits for the player
    EXPECT_TRUE(frame(true));
    EXPECT_FALSE(window->isActive());
}

TEST_F(TextWindowTest, AClickWhileTextAppearsDoesNotPassTheClickWait) {
    start("speed=0\n");
    show("ab<k>cd<e>");
    // A click during the reveal must not be remembered, or the wait at <k> would be passed before
    // the player has read the text.
    frame(true);  // clicked while "a" appears
    frame();
    frame();
    EXPECT_EQ(window->shownText(), "ab");
    EXPECT_TRUE(window->isWaiting());
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(window->shownText(), "ab");
    // The click ends the wait and the reveal goes on in the same frame, so "c" appears at once.
    frame(true);
    EXPECT_EQ(window->shownText(), "abc");
}

TEST_F(TextWindowTest, TimedWaitHoldsTheRevealAndClicksDoNotShortenIt) {
    start("speed=3\n");
    show("a<w1000>b<e>");
    frame();
    EXPECT_EQ(window->shownText(), "a");
    // A frame lasts about 33 ms, so the last of these 25 updates runs about 833 ms after the "a",
    // still within the 1000 ms.
    for (int i = 0; i < 25; ++i) frame(true);
    EXPECT_EQ(window->shownText(), "a");
    // Eight more frames bring the clock to about 1100 ms, past the end of the wait.
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_EQ(window->shownText(), "ab");
}

TEST_F(TextWindowTest, ClearAndIgnoredGroupsAndFaceChange) {
    start("speed=3\n");
    show("old<cls;;5;cc>new<kao:missing><e>");
    for (int i = 0; i < 4; ++i) frame();
    // The text shown before the clear is gone, and the extra fields in the group do not prevent
    // it.
    EXPECT_EQ(window->shownText(), "new");
    EXPECT_EQ(window->faceFile(), "kao_missing.png");
    EXPECT_EQ(window->faceImage(), -1);  // not there: nothing drawn
}

TEST_F(TextWindowTest, AutoModeWaitsThePageTimeThenFinishes) {
    // Each pair holds the setting and the wait in milliseconds expected for it; a higher setting
    // waits for less time.
    const std::pair<int, int> cases[] = {{3, 300}, {2, 500}, {0, 2100}};
    for (const auto& [autospeed, pageWait] : cases) {
        start("speed=3\nautospeed=" + std::to_string(autospeed) + "\n");
        window->setAuto(true);
        show("ab<e>");
        for (int i = 0; i < 100 && !window->isPageEnd(); ++i) frame();
        ASSERT_TRUE(window->isPageEnd());
        // Both times are read after frame() has moved the clock, so that extra step cancels out in
        // the difference.
        const int pageEnd = testsupport::TestClock::now();
        framesToFinish();
        const int waited = testsupport::TestClock::now() - pageEnd;
        EXPECT_GE(waited, pageWait) << autospeed;
        // The end of the wait is noticed only at the next update, up to one frame of 33.3 ms late.
        EXPECT_LE(waited, pageWait + 34) << autospeed;
        window.reset();
    }
}

TEST_F(TextWindowTest, AutoSpeedsOutsideTheChoicesAreCut) {
    // Values below the choices are cut to the slowest wait, 10, and values above them to the
    // fastest, 1. The limits of int are included because arithmetic done before the cut could
    // overflow.
    const std::pair<const char*, int> cases[] = {{"-2147483648", 10}, {"-1", 10}, {"2147483647", 1}, {"9", 1}};
    for (const auto& [autospeed, wait] : cases) {
        start(std::string("speed=3\nautospeed=") + autospeed + "\n");
        EXPECT_EQ(window->autoWait(), wait) << autospeed;
        // The same cut has to hold when the setting changes while the window is open, not only
        // when it is read at the start.
        window->onChangeInt("text", "autospeed", std::atoi(autospeed));
        EXPECT_EQ(window->autoWait(), wait) << autospeed;
        window.reset();
    }
}

TEST_F(TextWindowTest, AutoModeWaitsForTheVoiceToEnd) {
    start("speed=3\nautospeed=3\n");
    std::filesystem::create_directories(env->folder("voice"));
    // Four bytes are enough, because the end of the voice is set by hand through the recording
    // engine's finished flag.
    std::ofstream(env->folder("voice") / "rinsya0101.ogg", std::ios::binary) << "OggS";
    g_fileManager.addCategory("voice", env->folder("voice").string(), false, true, false);
    // The channels are those of the demo's "voice.csv".
    auto recording = std::make_unique<audio::RecordingEngine>();
    // The reference is taken before ownership moves to the music library; the engine itself stays
    // where it is, so the reference remains valid.
    audio::RecordingEngine& engine = *recording;
    MusicLib music(std::move(recording));
    window = std::make_unique<TextWindow>(scene, GuiContext{input, env->graphics(), env->layer()}, &music, *g_config,
                                          nullptr);
    window->setAuto(true);
    window->setText(false, "rinsya", "", "rinsya0101.ogg", TextWindow::kFontSize, "ab<e>");
    music.play("vrinsya", "rinsya0101.ogg", 0, false);
    // The voice plays on "vrinsya", and asking for "v" finds it, so the query covers channels by
    // the beginning of their name.
    ASSERT_TRUE(music.isPlaying("v"));
    for (int i = 0; i < 100 && !window->isPageEnd(); ++i) frame();
    ASSERT_TRUE(window->isPageEnd());
    // Well past the page time of 300 ms the voice still speaks: the page stays.
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(frame()) << "frame " << i;
    // Sixty frames are about two seconds, far beyond the page time, so only the voice can have
    // kept the page open.
    EXPECT_TRUE(window->isActive());
    engine.lastSound("voice/rinsya0101.ogg")->finished = true;
    EXPECT_TRUE(frame());
    EXPECT_FALSE(window->isActive());
    // The window holds a pointer to the local music library, so it must go before that library
    // leaves scope.
    window.reset();
}

TEST_F(TextWindowTest, RightClickTurnsAutoOffAndOtherwiseHides) {
    start("speed=3\n");
    window->setAuto(true);
    show("ab<e>");
    // The first right click is spent on leaving automatic mode; only the second one hides the
    // window.
    frame(false, true);
    EXPECT_FALSE(window->isAuto());
    EXPECT_FALSE(window->isHidden());
    frame(false, true);
    EXPECT_TRUE(window->isHidden());
    const std::string shown = window->shownText();
    EXPECT_FALSE(frame(true));  // shows it again without advancing
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->shownText(), shown);
}

TEST_F(TextWindowTest, SkipRunsEveryLineAtOnceUntilAClick) {
    start("speed=0\n");
    window->setSkip(true);
    EXPECT_EQ(scene.changeFlag, 1);
    show("a long line of text<e>");
    // One frame shows the whole line and the next passes its page end, even though the speed
    // setting is one character a frame.
    EXPECT_EQ(framesToFinish(), 2);
    show("another line<e>");
    EXPECT_EQ(framesToFinish(), 2);
    show("stop here<e>");
    // The click ends skipping and takes the scene's flag back with it, so the line then waits like
    // any other.
    frame(true);
    EXPECT_FALSE(window->isSkip());
    EXPECT_EQ(scene.changeFlag, 0);
    EXPECT_EQ(framesToFinish(50), -1);  // waits at its page end again
}

TEST_F(TextWindowTest, ReadSkipLetsReadLinesFlowAtTheirSpeed) {
    start("speed=1\nreadSkip=1\n");
    show("abcdef<e>", true);
    EXPECT_EQ(framesToFinish(), 4);  // two frames of text, the page end, the flow on
    show("abcdef<e>", false);
    EXPECT_EQ(framesToFinish(30), -1);  // an unread line stops
    frame(true);
    EXPECT_FALSE(window->isReadSkip());
    // The fallback of 9 differs from the expected 0, so this shows that the window really wrote
    // the setting back.
    EXPECT_EQ(g_config->getInt("text", "readSkip", 9), 0);
}

TEST_F(TextWindowTest, ReadLinesTakeTheReadColour) {
    start("readColorChange=1\nreadColor=0xff80c0ff\n");
    show("a<e>", true);
    EXPECT_EQ(window->textColour(), 0xFF80C0FFu);
    show("a<e>", false);
    EXPECT_EQ(window->textColour(), 0xFFFFFFFFu);
    // The stored setting and the window are told separately, and show() is called again because
    // the colour is checked for a newly set line.
    g_config->setInt("text", "readColorChange", 0);
    window->onChangeInt("text", "readColorChange", 0);
    show("a<e>", true);
    EXPECT_EQ(window->textColour(), 0xFFFFFFFFu);
}

TEST_F(TextWindowTest, ButtonsCallTheScene) {
    start();
    show("a<e>");
    // Setting pressed stands for a click; the next update acts on it and calls the scene.
    window->button(TextWindow::Button::QuickSave)->pressed = true;
    frame();
    window->button(TextWindow::Button::Load)->pressed = true;
    frame();
    scene.saveEnabled = false;
    window->button(TextWindow::Button::Save)->pressed = true;
    frame();
    // Only two calls are recorded: with saving switched off, the press on Save reaches nothing.
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"quickSave", "openSavePart load"}));
    EXPECT_FALSE(window->button(TextWindow::Button::Save)->enabled);
}

// A quick save that cannot be loaded (missing, cut short, damaged, too new)
// says so with the save screen's load-failed texts; a good one says nothing here.
TEST_F(TextWindowTest, AFailedQuickLoadSaysSo) {
    start();
    show("a<e>");
    for (int result : {1, 2, 3, 0}) {
        scene.calls.clear();
        scene.quickLoadResult = result;
        window->button(TextWindow::Button::QuickLoad)->pressed = true;
        frame();
        std::vector<std::string> expected{"quickLoad"};
        // The text number follows the result, so 1, 2 and 3 give 3069, 3070 and 3071, while 0 adds
        // no message.
        if (result != 0) expected.push_back("showInfo " + getErrorMessage("General", 3068 + result));
        EXPECT_EQ(scene.calls, expected) << result;
    }
}

TEST_F(TextWindowTest, SaveBlockRoundTripKeepsTheLineWhereItStood) {
    start("speed=1\n");
    window->setText(false, "an", "smile", "an0001.ogg", 30, "abcdef<k>gh<e>");
    // At three characters a frame the first two frames show "abcdef" and the third runs <k>, so
    // the block is taken in the middle of a wait.
    for (int i = 0; i < 3; ++i) frame();
    std::vector<char> block;
    window->saveData(block, nullptr);

    TextWindow loaded(scene, GuiContext{input, env->graphics(), env->layer()}, nullptr, *g_config, nullptr);
    BinaryReader reader(block.data(), int(block.size()));
    ASSERT_EQ(loaded.loadData(reader, 27, nullptr), 0);
    // The reader must stand exactly at the end of the block, or whatever is stored after it would
    // be read from the wrong place.
    EXPECT_EQ(reader.cursor, int(block.size()));
    EXPECT_EQ(loaded.shownText(), "abcdef");
    // The position counts the command too: six letters and the three characters of <k> make 9.
    EXPECT_EQ(loaded.revealPosition(), 9);
    EXPECT_TRUE(loaded.isWaiting());
    EXPECT_TRUE(loaded.isActive());
    EXPECT_EQ(loaded.faceFile(), "face_an_smile.png");
    // Replay is available because the restored line carries a voice file.
    EXPECT_TRUE(loaded.button(TextWindow::Button::Replay)->enabled);
    std::vector<char> again;
    loaded.saveData(again, nullptr);
    // Saving the loaded window again must give the same bytes, which catches a field that is read
    // but not kept.
    EXPECT_EQ(again, block);
}

TEST_F(TextWindowTest, ADamagedBlockChangesNothing) {
    start();
    show("abc<e>");
    frame();
    std::vector<char> block;
    window->saveData(block, nullptr);
    std::vector<char> badReveal(block);
    // The reveal position (field 25) sits 4 bytes before the message; make it point past it.
    const std::size_t messageAt = std::string(block.data(), block.size()).find("abc<e>");
    badReveal[messageAt - 4] = 99;
    // A fresh line puts the position at 0, while the saved one had already run a frame, so values
    // taken over from a rejected block would show.
    show("xyz<e>");
    // One block breaks off after 20 bytes and the other is complete but has a position of 99 in a
    // message of six characters, so both the length and the values have to be checked before
    // anything is changed.
    for (const std::vector<char>& bad : {std::vector<char>(block.begin(), block.begin() + 20), badReveal}) {
        BinaryReader reader(bad.data(), int(bad.size()));
        EXPECT_EQ(window->loadData(reader, 27, nullptr), -1);
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(window->revealPosition(), 0);
    }
}

}  // namespace
