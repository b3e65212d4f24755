#pragma once
// A text entry drawn over the graphics: the input device and the input
// method fed through SDL's event queue on a controlled clock, and the entry's
// view drawing with the painter over the recording device or OpenGL.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "graphics/FreeTypeTexture.h"
#include "graphics/InputTextPainterImpl.h"
#include "input/IMEManager.h"
#include "input/InputDevice.h"
#include "input/InputTextView.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/media/text_support.h"
#include "support/platform/input_support.h"

class TextEntryFixture : public ::testing::Test {
protected:
    static constexpr int X = 100, Y = 200, S = 20;

    // Opens the graphics and the input, and makes an entry at (X, Y) in size S.
    void open(testsupport::GraphicsEnv::Kind kind) {
        env = std::make_unique<testsupport::GraphicsEnv>("[window]\nfilter=0\nlarge=0\n", kind);
        std::string error;
        ASSERT_TRUE(env->start(&error)) << error;
        const std::string keyCfg = (env->root() / "key.cfg").string();
        std::ofstream(keyCfg, std::ios::binary) << "";
        input = std::make_unique<InputDevice>();
        ASSERT_TRUE(input->init(0, keyCfg));
        ASSERT_TRUE(input->initKeyboard());
        painter = std::make_unique<InputTextPainterImpl>(env->graphics());
        view = std::make_unique<InputTextView>(input.get(), &ime, painter.get(), X, Y, S);
        view->start();
    }
    void TearDown() override {
        view.reset();
        painter.reset();
        FreeTypeTexture::disposePool();
        EXPECT_EQ(FreeTypeTexture::handedOutCount(), 0u);
        input.reset();
        env.reset();
    }
    // One frame of the main loop: events in, then the view's update.
    int step() {
        testsupport::stepFrame(clock, *input, &ime);
        return view->update();
    }

    testsupport::SdlSession sdl;  // first made, last gone
    testsupport::TestClock clock;
    testsupport::FontconfigOnly fonts;
    std::unique_ptr<testsupport::GraphicsEnv> env;
    std::unique_ptr<InputDevice> input;
    IMEManager ime;
    std::unique_ptr<InputTextPainterImpl> painter;
    std::unique_ptr<InputTextView> view;
};
