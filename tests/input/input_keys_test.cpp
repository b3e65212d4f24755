/*
 * Checks how an InputDevice turns SDL key events and key.cfg text into button edges, repeats,
 * short-cut calls and binding lists. The usual pattern is to queue events with key(), let frame()
 * step the clock and the device, and then read the results; events queued together fall into the
 * same frame. An edge reads 2 for a press, 1 for a release and 0 for neither. Device state carries
 * over between frames, so a row in a frame table depends on the rows above it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "input_fixture.h"

using namespace platform;
using namespace testsupport;
using L = LogicalButton;

namespace {

// Keeps the calls in order as text, so a test can compare the whole sequence and also notice calls
// that should not have come. With stopAt at -1 no press is taken, as the ids met here are not
// negative.
class RecordingListener : public ShortCutListener {
public:
    std::vector<std::string> calls;
    int stopAt = -1;  // the id on whose press true is returned
    bool onShortCut(int id) override {
        calls.push_back("down:" + std::to_string(id));
        return id == stopAt;
    }
    bool onShortCutRelease(int id) override {
        calls.push_back("up:" + std::to_string(id));
        return false;
    }
};

using InputKeys = InputFixture;

}  // namespace

TEST_F(InputKeys, EdgesOfALogicalButtonFrameByFrame) {
    start();
    struct Frame {
        std::vector<std::pair<int, bool>> keys;  // pushed before the frame
        int checkA;
        bool aDown;
    };
    // Space and Z are both bound to A. Letting go of Z while Space is held gives the release edge
    // 1 although A still counts as down, and Space gives a second 1 later. A tap inside one frame
    // shows its press first and keeps the release for the next frame, so neither is lost.
    const Frame frames[] = {
        {{{DIK_Z, true}}, 2, true},
        {{}, 0, true},
        {{{DIK_Z, false}}, 1, false},
        {{{DIK_Z, true}, {DIK_Z, false}}, 2, true},  // a tap inside one frame
        {{}, 1, false},
        {{{DIK_SPACE, true}, {DIK_Z, true}}, 2, true},
        {{{DIK_Z, false}}, 1, true},  // the first key with an edge decides
        {{}, 0, true},
        {{{DIK_SPACE, false}}, 1, false},
        {{{DIK_X, true}}, 0, false},
    };
    int n = 0;
    for (const Frame& f : frames) {
        for (auto [k, down] : f.keys) key(k, down);
        frame();
        EXPECT_EQ(input->checkA(), f.checkA) << "frame " << n;
        EXPECT_EQ(input->isKeyListDown(list(L::A)), f.aDown) << "frame " << n;
        ++n;
    }
}

TEST_F(InputKeys, AHeldKeyRepeatsAfterTheStartDelayOnEveryTick) {
    start();
    // 30 frames a second, 400 ms then 15 ms: 2, nothing until 400 ms have
    // passed, then 1, 2, 1, 2 ... every frame, and 1 when let go.
    std::vector<int> expected = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Reading 12 falls at 400 ms and starts the alternation. The 15 ms lag is shorter than a frame
    // of about 33 ms, so each frame brings a change.
    for (int j = 0; j < 18; ++j) expected.push_back(j % 2 == 0 ? 1 : 2);
    key(DIK_UP, true);
    std::vector<int> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        frame();
        seen.push_back(input->checkUp());
    }
    EXPECT_EQ(seen, expected);
    key(DIK_UP, false);
    frame();
    EXPECT_EQ(input->checkUp(), 1);
    frame();
    EXPECT_EQ(input->checkUp(), 0);
}

TEST_F(InputKeys, RepeatTimingComesFromTheKeyConfiguration) {
    // Hexadecimal and decimal both work: 0x64 is 100 ms, the same as the lag. Three frames make
    // 100 ms, so after the press at reading 0 the repeats come at readings 3, 6 and 9.
    start("[keyboard]\nrepeatStart=0x64\nrepeatLag=100\n");
    key(DIK_NEXT, true);
    std::vector<int> seen;
    for (int i = 0; i < 10; ++i) {
        frame();
        seen.push_back(input->checkPageDown());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 0, 1, 0, 0, 2, 0, 0, 1}));
}

TEST_F(InputKeys, ModifierBindingsAndShortCuts) {
    start();
    RecordingListener listener;
    input->addShortCutListener(&listener);
    struct Frame {
        std::vector<std::pair<int, bool>> keys;
        int save, quickSave;  // getKeyListEdge
        std::vector<std::string> calls;
    };
    // Left Alt stays down from row 0 to row 2. An edge tolerates extra modifiers but a short-cut
    // does not, so row 2 has an edge without a call, and row 3 has no "up" because no "down" was
    // sent.
    const Frame frames[] = {
        {{{DIK_LMENU, true}, {DIK_S, true}}, 2, 0, {"down:0"}},
        {{{DIK_S, false}}, 1, 0, {"up:0"}},
        // Ctrl is not part of Alt+S: still the button, but no short-cut.
        {{{DIK_RCONTROL, true}, {DIK_S, true}}, 2, 0, {}},
        // Alt comes up with S: the chord still ends with its release.
        {{{DIK_RCONTROL, false}, {DIK_S, false}, {DIK_LMENU, false}}, 1, 0, {}},
        {{{DIK_S, true}}, 0, 0, {}},
        {{{DIK_S, false}}, 0, 0, {}},
        // Shift+Alt+S is the quick save; Alt+S still reports its edge.
        {{{DIK_RSHIFT, true}, {DIK_RMENU, true}, {DIK_S, true}}, 2, 2, {"down:23"}},
        {{{DIK_S, false}}, 1, 1, {"up:23"}},
    };
    int n = 0;
    for (const Frame& f : frames) {
        listener.calls.clear();
        for (auto [k, down] : f.keys) key(k, down);
        frame();
        EXPECT_EQ(input->getKeyListEdge(list(L::SAVE)), f.save) << "frame " << n;
        EXPECT_EQ(input->getKeyListEdge(list(L::QUICKSAVE)), f.quickSave) << "frame " << n;
        EXPECT_EQ(listener.calls, f.calls) << "frame " << n;
        ++n;
    }
}

TEST_F(InputKeys, AListenerThatTakesAKeyboardShortCutStopsTheRestWithoutClearing) {
    start();
    RecordingListener first, second;
    // Taking id 0 keeps it from the second listener and also holds back the short-cut of Alt+L,
    // pressed in the same frame. The key state is untouched, so LOAD still has its edge.
    first.stopAt = 0;
    input->addShortCutListener(&first);
    input->addShortCutListener(&second);
    key(DIK_LMENU, true);
    key(DIK_S, true);
    key(DIK_L, true);
    frame();
    EXPECT_EQ(first.calls, std::vector<std::string>{"down:0"});
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(input->getKeyListEdge(list(L::LOAD)), 2);
}

TEST_F(InputKeys, AShortCutThatClearsTheInputFiresOnceWhileHeld) {
    start();
    struct ClearingListener : RecordingListener {
        InputDevice* input = nullptr;
        // After clear() a held key counts as a new press, so Alt+Return could fire again on each
        // of the five frames. It must come once, and its release must still arrive.
        bool onShortCut(int id) override {
            RecordingListener::onShortCut(id);
            input->clear();
            return true;
        }
    } listener;
    listener.input = input.get();
    input->addShortCutListener(&listener);
    key(DIK_LMENU, true);
    key(DIK_RETURN, true);
    frame(5);
    key(DIK_RETURN, false);
    frame();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"down:6", "up:6"}));
}

TEST_F(InputKeys, KeyConfigurationLists) {
    struct Case {
        const char* line;
        L button;
        KeyBindingList list;
    };
    // Z for A and X (0x2d) for B move to the front while the other keys keep their order. The
    // whole code is compared, so 0x12c, which is 0x2c plus the Alt bit 0x100, stays in place.
    // Unreadable entries are dropped singly; the built-in list returns only when none is left.
    const Case cases[] = {
        {"A=\"0x1c,0x2c\"", L::A, {0x2C, 0x1C}},  // DIK_Z goes to the front
        {"A=0x1c,0x12c", L::A, {0x1C, 0x12C}},    // Alt+Z is not DIK_Z
        {"B=0x1,0x2d,0x39", L::B, {0x2D, 0x01, 0x39}},
        {"D=0x2f", L::D, {0x2F}},
        {"C=", L::C, defaultKeyList(L::C)},  // empty: the built-in keys
        {"C=\"\"", L::C, defaultKeyList(L::C)},
        {"D=zz,0x", L::D, defaultKeyList(L::D)},  // nothing readable: the built-in keys
        {"SAVE=0x11f,garbage,0x126", L::SAVE, {0x11F, 0x126}},
        {"a=0x2c", L::A, defaultKeyList(L::A)},  // names are case-sensitive
        {"", L::EXIT, defaultKeyList(L::EXIT)},
    };
    for (const Case& c : cases) {
        start(std::string("[keyboard]\n") + c.line + "\n");
        EXPECT_EQ(list(c.button), c.list) << c.line;
    }
}

TEST_F(InputKeys, BitsAboveTheModifiersAreIgnored) {
    // 0x1013e is F4 (0x3e) with the Alt bit 0x100 and a higher bit, 0x10000, which has to drop out
    // for plain Alt+F4 to match.
    start("[keyboard]\nEXIT=0x1013e\n");
    RecordingListener listener;
    input->addShortCutListener(&listener);
    key(DIK_LMENU, true);
    key(DIK_F4, true);
    frame();
    EXPECT_EQ(input->getKeyListEdge(list(L::EXIT)), 2);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"down:5"});
}

TEST_F(InputKeys, ControllerBindingsOfTheKeyConfiguration) {
    // Names are case-sensitive here too, so pov_downbutton gives no button. Numbers count from 1
    // in the file and from 0 in the code: 3 becomes 2, while 0 and 42 give PAD_NONE, as does a
    // button without an entry.
    start(
        "[joypad]\nA=THROTTLEUP\nB=THROTTLE_UP_KEY\nC=pov_downbutton\nD=3\nUPKEY=POV_UPBUTTON\n"
        "PAGEUP=0\nSKIP=42\n");
    EXPECT_EQ(input->getPadCode(L::A), PAD_Z_PLUS);
    EXPECT_EQ(input->getPadCode(L::B), PAD_Z_PLUS);
    EXPECT_EQ(input->getPadCode(L::C), PAD_NONE);
    EXPECT_EQ(input->getPadCode(L::D), 2);
    EXPECT_EQ(input->getPadCode(L::UPKEY), PAD_POV_UP);
    EXPECT_EQ(input->getPadCode(L::PAGEUP), PAD_NONE);
    EXPECT_EQ(input->getPadCode(L::SKIP), PAD_NONE);
    EXPECT_EQ(input->getPadCode(L::DOWNKEY), PAD_NONE);
    EXPECT_EQ(input->getPadButton(PAD_NONE), 0);
}

TEST_F(InputKeys, LosingTheFocusLetsGoOfEveryKey) {
    start();
    key(DIK_Z, true);
    frame();
    EXPECT_TRUE(input->isKeyListDown(list(L::A)));
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    EXPECT_FALSE(input->isKeyListDown(list(L::A)));
    // No key-up for Z is queued, so only the focus loss can release it; regaining the focus must
    // not bring the old press back.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // Z was let go elsewhere
    frame(2);
    EXPECT_FALSE(input->isKeyListDown(list(L::A)));
    key(DIK_Z, true);
    frame();
    EXPECT_EQ(input->checkA(), 2);
}

TEST_F(InputKeys, ClearMakesAHeldKeyANewPress) {
    start();
    key(DIK_C, true);
    frame();
    EXPECT_EQ(input->checkC(), 2);
    frame();
    EXPECT_EQ(input->checkC(), 0);
    input->clear();
    // clear() makes no edge of its own. The 2 comes with the next frame, without a new key event.
    EXPECT_EQ(input->checkC(), 0);
    frame();
    EXPECT_EQ(input->checkC(), 2);
    EXPECT_TRUE(input->isCDown());
}

TEST_F(InputKeys, ControllerReadersMayPressKeys) {
    start();
    // These calls act at once, with no frame() before the result is read.
    input->buttonDown(DIK_V, 0);
    EXPECT_TRUE(input->isDDown());
    input->buttonUp(DIK_V, 0);
    EXPECT_FALSE(input->isDDown());
    input->buttonDown(300, 0);  // no such key
}

TEST_F(InputKeys, KeyNames) {
    start();
    // The first row for a code wins, the 0x may be left out, and short or unreadable rows are
    // skipped. Asking for key 0 shows that "0xZZ" was not stored there as zero.
    input->loadKeyCodeNames({
        {"DIK_Z", "0x2C", "Z"},
        {"DIK_Z", "0x2C", "second"},
        {"DIK_UP", "c8", "カーソル上"},
        {"short", "0x01"},
        {"DIK_BAD", "0xZZ", "bad"},
    });
    EXPECT_EQ(input->getKeyName(0x2C), "Z");
    EXPECT_EQ(input->getKeyName(0xC8), "カーソル上");
    EXPECT_EQ(input->getKeyName(0x01), "なし");
    EXPECT_EQ(input->getKeyName(0), "なし");
}
