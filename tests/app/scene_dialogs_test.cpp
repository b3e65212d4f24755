// The scene's own question and message: the quit and back-to-title questions,
// the message after a load, and how they hold the frame while they are open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Scene.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/SceneBase.h"
#include "graphics/FreeTypeTexture.h"
#include "gui/InfoDialog2.h"
#include "gui/YesNoDialog.h"
#include "input/InputDevice.h"
#include "platform/input/KeyCodes.h"
#include "support/core/scene_parts.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/platform/input_support.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

using Journal = std::vector<std::string>;
using platform::DIK_RIGHT;
using platform::DIK_X;
using platform::DIK_Z;

std::vector<uint8_t> sourceFile(const std::string& name) {
    std::ifstream in(std::string(MIREVA_SOURCE_DIR) + "/content/image/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int kShortCutExit = 5;
constexpr int kShortCutTitle = 13;

// A scene initialised over the recording device with the real input device,
// fed by SDL events, and the demo's dialog pictures.
class SceneDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.start());
        for (const char* name : {"dialog.png", "yes.dds", "red_yes-p.dds", "red_yes-r.dds", "no.dds", "red_no-p.dds",
                                 "red_no-r.dds", "dialog_large.dds", "dialog_wide.dds"})
            env.writeFile("image", name, sourceFile(name));
        std::filesystem::create_directories(env.root() / "log");
        g_fileManager.addCategory("savedata", "savedata", false, false, false);
        const std::string keyCfg = keys.file("key.cfg");
        std::ofstream(keyCfg, std::ios::binary) << "";
        ASSERT_TRUE(input.init(0, keyCfg));
        ASSERT_TRUE(input.initKeyboard());
        ASSERT_TRUE(input.initMouse());
        stepFrame(clock, input);  // the first mouse poll after construction is skipped
        scene = std::make_unique<Scene>();
        scene->init(&input);
        input.autoMove = false;  // no real cursor to move under the test driver
        current = new RecordingPart("current", &journal);
        scene->addScenePart("current", current);
        scene->changeScenePart("current");
        journal.clear();
    }
    void TearDown() override {
        scene.reset();
        FreeTypeTexture::disposePool();
    }

    // One pass of the main loop: input, the scene's logic, its drawing.
    Journal frame() {
        journal.clear();
        stepFrame(clock, input);
        scene->update();
        scene->draw();
        return journal;
    }
    void tap(int dik) {
        pushKey(dik, true);
        frame();
        pushKey(dik, false);
    }

    SdlSession sdl;
    TestClock clock;
    GraphicsEnv env{"[window]\nshowFPS=0\n"};
    ScratchDir keys;
    InputDevice input;
    std::unique_ptr<Scene> scene;
    RecordingPart* current = nullptr;
    Journal journal;
};

TEST_F(SceneDialogsTest, QuitQuestionHoldsTheFrameUntilNoIsAnswered) {
    EXPECT_TRUE(scene->onShortCut(kShortCutExit));
    YesNoDialog* question = scene->getYesNoDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->open);
    EXPECT_EQ(question->getMessage(), "本当に終了しますか？");
    // Open: the current part is drawn but takes no update.
    EXPECT_EQ(frame(), Journal{"current.draw"});
    tap(DIK_X);  // cancel does nothing in a question
    EXPECT_EQ(frame(), Journal{"current.draw"});
    tap(DIK_RIGHT);
    tap(DIK_Z);
    EXPECT_EQ(frame(), Journal{"current.draw"});  // the frame of the answer
    EXPECT_EQ(scene->getYesNoDialog(), nullptr);
    EXPECT_EQ(scene->getNowPart(), current);
    EXPECT_EQ(frame(), (Journal{"current.update", "current.draw"}));
}

TEST_F(SceneDialogsTest, TitleQuestionOnlyWhenAllowedAndYesReboots) {
    EXPECT_TRUE(scene->onShortCut(kShortCutTitle));
    EXPECT_EQ(scene->getYesNoDialog(), nullptr) << "the title short-cut is off until a load allows it";
    scene->setStateByte(static_cast<int>(SceneState::TitleShortCut), 1);
    EXPECT_TRUE(scene->onShortCut(kShortCutTitle));
    ASSERT_NE(scene->getYesNoDialog(), nullptr);
    EXPECT_EQ(scene->getYesNoDialog()->getMessage(), "本当にタイトル画面に戻りますか？");
    // Asking again while it is open keeps the one question.
    YesNoDialog* first = scene->getYesNoDialog();
    scene->systemCommand(SystemCommand::AskQuit);
    EXPECT_EQ(scene->getYesNoDialog(), first);
    EXPECT_EQ(first->getMessage(), "本当にタイトル画面に戻りますか？");

    frame();
    pushKey(DIK_Z, true);
    frame();
    pushKey(DIK_Z, false);
    journal.clear();
    stepFrame(clock, input);
    scene->update();
    // Yes rebooted: every part is gone with the dialog, the registry is new.
    EXPECT_EQ(journal, Journal{"current.dispose"});
    EXPECT_EQ(scene->getYesNoDialog(), nullptr);
    EXPECT_EQ(scene->getScenePart("current"), nullptr);
    EXPECT_EQ(scene->getNowPart(), nullptr);
}

TEST_F(SceneDialogsTest, LoadedMessageWaitsForAClickAnywhere) {
    scene->showLoaded();
    InfoDialog2* message = scene->getInfoDialog();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isOpen);
    // Centred on the default picture, not on the two larger ones it keeps.
    EXPECT_EQ(message->getWidth(), 480);
    EXPECT_EQ(message->getX(), (1280 - message->getWidth()) / 2);
    EXPECT_EQ(frame(), Journal{"current.draw"});
    // The right button does not dismiss it; a left click anywhere does.
    pushMouseMotion(20, 20);
    frame();
    pushMouseButton(SDL_BUTTON_RIGHT, true, 20, 20);
    frame();
    pushMouseButton(SDL_BUTTON_RIGHT, false, 20, 20);
    EXPECT_EQ(frame(), Journal{"current.draw"});
    ASSERT_NE(scene->getInfoDialog(), nullptr);
    pushMouseButton(SDL_BUTTON_LEFT, true, 20, 20);
    frame();
    pushMouseButton(SDL_BUTTON_LEFT, false, 20, 20);
    frame();
    EXPECT_EQ(scene->getInfoDialog(), nullptr);
    EXPECT_EQ(frame(), (Journal{"current.update", "current.draw"}));
}

TEST_F(SceneDialogsTest, DisposeDeletesOpenDialogs) {
    scene->systemCommand(SystemCommand::AskQuit);
    scene->showInfo("message");
    scene->dispose();
    EXPECT_EQ(scene->getYesNoDialog(), nullptr);
    EXPECT_EQ(scene->getInfoDialog(), nullptr);
}

}  // namespace
