#pragma once
// A world for the widget tests: the recording graphics device with pictures in
// a scratch folder, the real input device fed by SDL events on a controlled
// clock, the sound channels over a recording engine with the sound-effect
// table, and message boxes collected instead of shown.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/TextProperty.h"
#include "graphics/FreeTypeTexture.h"
#include "gui/GuiContext.h"
#include "input/InputDevice.h"
#include "platform/audio/RecordingEngine.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/input/KeyCodes.h"
#include "sound/MusicLib.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/media/text_support.h"
#include "support/platform/input_support.h"
#include "support/scoped_global.h"
#include "support/scratch_dir.h"

using namespace platform;

class GuiTest : public ::testing::Test {
protected:
    using Kind = testsupport::GraphicsEnv::Kind;

    void SetUp() override { startWorld(Kind::Recording); }

    void startWorld(Kind kind) {
        env = std::make_unique<testsupport::GraphicsEnv>("[window]\nlarge=0\n", kind);
        std::filesystem::create_directories(data.path());
        env->useDataFolder(data.path());
        writeData("voice.csv",
                  "#name,key,heard,volume,sample,mute,battle\nSE,se,0,80,,1,0\nRin,rin,0,100,,1,1\n"
                  "Kae,kae,0,100,,1,1\n");
        std::string error;
        ASSERT_TRUE(env->start(&error)) << error;
        testsupport::collectTextBoxes(&boxes);
        // The effects and voices the widgets play; the recording engine reads none of them.
        for (const char* file :
             {"music/se_click.ogg", "music/se_cancel.ogg", "voice/rin_001.ogg", "voice/kae_002.ogg"}) {
            std::filesystem::create_directories((env->root() / file).parent_path());
            std::ofstream(env->root() / file, std::ios::binary) << "OggS";
        }
        const std::string table = "[button]\nclick=se_click\n[select]\ncancel=se_cancel\nclick=se_click\n";
        soundTable = std::make_unique<TextProperty>(table.data(), table.size());
        soundTableScope.set(soundTable.get());
        auto recording = std::make_unique<audio::RecordingEngine>();
        engine = recording.get();
        music = std::make_unique<MusicLib>(std::move(recording));
        musicScope.set(music.get());

        const std::string keyCfg = keys.file("key.cfg");
        std::ofstream(keyCfg, std::ios::binary) << "";
        input = std::make_unique<InputDevice>();
        ASSERT_TRUE(input->init(0, keyCfg));
        ASSERT_TRUE(input->initKeyboard());
        ASSERT_TRUE(input->initMouse());
        ASSERT_TRUE(input->initJoypad());
        frame();  // the first mouse poll after construction is skipped
        testsupport::pushMouseMotion(1, 1);
        frame();
        input->autoMove = false;  // no real cursor to move under the test driver
        device = env->recordingDevice();
    }

    void TearDown() override {
        input.reset();
        music.reset();
        FreeTypeTexture::disposePool();
        testsupport::restoreTextBoxes();
    }

    GuiContext gui() { return GuiContext{*input, env->graphics(), env->layer()}; }

    void writeData(const std::string& name, const std::string& text) {
        std::ofstream(data.path() / name, std::ios::binary) << text;
        g_fileManager.clearCache();
    }
    void writePicture(const std::string& name, int w, int h, uint32_t color = 0xFF3050A0) {
        env->writePng("image", name, testsupport::solid(uint32_t(w), uint32_t(h), color), uint32_t(w), uint32_t(h));
    }

    // The pictures of the lists, dialogs and backlog, in the sizes of the demo's.
    void writeWidgetPictures() {
        for (const char* name : {"up01.dds", "up02.dds", "up03.dds", "down01.dds", "down02.dds", "down03.dds"})
            writePicture(name, 16, 16);
        for (const char* name : {"button_scrollup.png", "button_scrollupu.png", "button_scrollupp.png",
                                 "button_scrolldown.png", "button_scrolldownu.png", "button_scrolldownp.png"})
            writePicture(name, 18, 18);
        writePicture("scrollbar.png", 18, 24);
        writePicture("window_blue2.png", 64, 64, 0xC0203050);
        writePicture("number_han2.png", 160, 24);
        writePicture("dialog.png", 480, 240, 0xE0203050);
        for (const char* name : {"button_yes.png", "button_yes_p.png", "button_no.png", "button_no_p.png"})
            writePicture(name, 120, 40);
        writePicture("history_bg.png", 1000, 96);
        writePicture("history_bg2.png", 1000, 96);
        writePicture("history_bar.png", 32, 600);
        writePicture("history_point.png", 32, 40);
        writePicture("history_rin.png", 64, 128);
    }

    // One pass of the main loop (33 ms).
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) testsupport::stepFrame(clock, *input);
    }
    static void move(int x, int y) { testsupport::pushMouseMotion(x, y); }
    static void press(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        testsupport::pushMouseButton(button, true, x, y);
    }
    static void release(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        testsupport::pushMouseButton(button, false, x, y);
    }
    static void key(int dik, bool down) { testsupport::pushKey(dik, down); }
    // Events that make the button's release show in the next poll.
    void clickAt(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        move(x, y);
        press(x, y, button);
        frame();
        release(x, y, button);
    }
    void tap(int dik) {
        key(dik, true);
        frame();
        key(dik, false);
    }
    // The files played so far on any channel.
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const auto& p : engine->plays) out.push_back(p.path);
        return out;
    }

    testsupport::SdlSession sdl;
    testsupport::TestClock clock;
    testsupport::ScratchDir data;
    testsupport::ScratchDir keys;
    std::unique_ptr<testsupport::GraphicsEnv> env;
    std::unique_ptr<TextProperty> soundTable;
    std::unique_ptr<MusicLib> music;
    audio::RecordingEngine* engine = nullptr;
    std::unique_ptr<InputDevice> input;
    gfx::RecordingDevice* device = nullptr;
    std::vector<std::string> boxes;

private:
    testsupport::ScopedGlobal<TextProperty> soundTableScope{g_soundTable};
    testsupport::ScopedGlobal<MusicLib> musicScope{g_musicLib};
};
