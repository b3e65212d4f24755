#pragma once
// An input device driven through SDL's event queue on a controlled clock.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "input/InputDevice.h"
#include "platform/input/KeyCodes.h"
#include "support/file_bytes.h"
#include "support/media/input_frames.h"
#include "support/platform/input_support.h"
#include "support/scratch_dir.h"

class InputFixture : public ::testing::Test {
protected:
    testsupport::SdlSession sdl;
    testsupport::TestClock clock;
    testsupport::ScratchDir dir;
    std::unique_ptr<InputDevice> input;

    // Makes and sets up the device over a "key.cfg" with the given text.
    void start(const std::string& keyCfg = "", std::uint32_t windowId = 0) {
        std::string path = dir.file("key.cfg");
        std::ofstream(path, std::ios::binary) << keyCfg;
        input = std::make_unique<InputDevice>();
        ASSERT_TRUE(input->init(windowId, path));
        ASSERT_TRUE(input->initKeyboard());
        ASSERT_TRUE(input->initMouse());
        ASSERT_TRUE(input->initJoypad());
    }
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) testsupport::stepFrame(clock, *input);
    }
    static void key(int dik, bool down) { testsupport::pushKey(dik, down); }
    const KeyBindingList& list(LogicalButton b) const { return input->getKeyList(b); }
};
