// The scene's frame over the recording device: drawing order, the frame-rate
// digits, the saving icon, reboot, device reset and the delayed save screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Scene.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/SaveData.h"
#include "graphics/ChangePart.h"
#include "graphics/D3DFont.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "graphics/TextureEntry.h"
#include "sound/MusicLib.h"
#include "support/core/scene_parts.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/platform/input_support.h"

using namespace testsupport;

namespace {

using Journal = std::vector<std::string>;

std::vector<uint8_t> sourceFile(const std::string& name) {
    std::ifstream in(std::string(MIREVA_SOURCE_DIR) + "/content/image/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<gfx::ScreenVertex> verticesOf(const gfx::RecordedDraw& draw) {
    std::vector<gfx::ScreenVertex> out(draw.vertices.size() / sizeof(gfx::ScreenVertex));
    std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(gfx::ScreenVertex));
    return out;
}

// A scene initialised as the program does it, over the recording device, with
// the engine's own pictures in the image folder.
class SceneFrameTest : public ::testing::Test {
protected:
    explicit SceneFrameTest(const std::string& ini = "[window]\nshowFPS=1\n") : env(ini) {}

    void SetUp() override {
        ASSERT_TRUE(env.start());
        env.writeFile("image", "number32.dds", sourceFile("number32.dds"));
        env.writeFile("image", "saving.png", sourceFile("saving.png"));
        std::filesystem::create_directories(env.root() / "log");
        g_fileManager.addCategory("savedata", "savedata", false, false, false);
        scene = std::make_unique<Scene>();
        scene->init(nullptr);
        device = env.recordingDevice();
    }
    void TearDown() override { scene.reset(); }

    RecordingPart* add(const std::string& name) {
        auto* part = new RecordingPart(name, &journal);
        scene->addScenePart(name, part);
        return part;
    }
    Journal take() {
        Journal out;
        out.swap(journal);
        return out;
    }
    void frame() {
        scene->update();
        device->clearLog();
        scene->draw();
    }
    // The draws that use a registry image's texture.
    std::vector<const gfx::RecordedDraw*> drawsWith(int image) {
        std::vector<const gfx::RecordedDraw*> out;
        const TextureEntry* entry = g_imageLayer->getImageTexture(image);
        for (const gfx::RecordedDraw& d : device->draws) {
            if (entry && d.texture == entry->texture) out.push_back(&d);
        }
        return out;
    }
    int imageNumber(const char* name) {
        for (const auto& [number, plane] : g_imageLayer->getImageTable()) {
            if (plane->name == name) return number;
        }
        return -1;
    }

    Journal journal;
    testsupport::GraphicsEnv env;
    std::unique_ptr<Scene> scene;
    gfx::RecordingDevice* device = nullptr;
};

TEST_F(SceneFrameTest, DrawsTheVisibleStackThenTheCurrentPartThenTheOverlays) {
    add("a");
    add("b");
    add("c");
    add("d");
    add("sub");
    RecordingPart* option = add("optionpart");
    option->updateResult = -1;  // stays open
    scene->changeScenePart("a");
    scene->pushScenePart("b", 1);  // a stays visible under b
    scene->pushScenePart("c", 0);  // b is hidden under c
    scene->pushScenePart("d", 1);  // c stays visible under d
    scene->changeSubPart("sub");
    scene->openOptionPart(true);
    take();
    frame();
    const Journal drawn = take();
    const Journal expected = {"optionpart.update", "c.draw", "d.draw", "sub.draw", "optionpart.draw"};
    EXPECT_EQ(drawn, expected);

    // No drawing without an update since the last one.
    scene->draw();
    EXPECT_TRUE(take().empty());
}

TEST_F(SceneFrameTest, AStackedPartThatDrawsFalseHidesThoseAboveIt) {
    RecordingPart* a = add("a");
    add("b");
    add("c");
    scene->changeScenePart("a");
    scene->pushScenePart("b", 1);
    scene->pushScenePart("c", 1);
    a->drawResult = false;
    take();
    frame();
    EXPECT_EQ(take(), (Journal{"c.update", "a.draw", "c.draw"}));

    // With the last push's flag 0 nothing of the stack is drawn.
    add("d");
    scene->pushScenePart("d", 0);
    take();
    frame();
    EXPECT_EQ(take(), (Journal{"d.update", "d.draw"}));
}

TEST_F(SceneFrameTest, FrameRateDigitsAreDrawnFromTheDigitSheet) {
    frame();
    const int sheet = imageNumber("number32.dds");
    ASSERT_NE(sheet, -1);
    const auto draws = drawsWith(sheet);
    ASSERT_EQ(draws.size(), 1u);
    // The rate is 0 until the device has counted frames: one digit.
    const auto v = verticesOf(*draws[0]);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[0].y, 690.0f);
    EXPECT_FLOAT_EQ(v[5].x, 26.0f);
    EXPECT_FLOAT_EQ(v[5].y, 706.0f);
    EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
}

TEST_F(SceneFrameTest, SavingIconShowsTheWriterThenCountsDown) {
    const int icon = imageNumber("saving.png");
    ASSERT_NE(icon, -1);
    // Hold the writer: its temporary file is a pipe that nobody reads yet.
    std::filesystem::create_directories(env.root() / "savedata");
    const std::string pipe = (env.root() / "savedata" / "save_a0.dat.tmp").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    scene->autoSave();
    frame();
    auto draws = drawsWith(icon);
    ASSERT_EQ(draws.size(), 1u);
    auto v = verticesOf(*draws[0]);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);  // the upper half while the file is written
    EXPECT_NEAR(v.back().v, 0.5f, 1e-6);

    // Let the writer go: read what it writes.
    std::thread reader([&] {
        const int fd = open(pipe.c_str(), O_RDONLY);
        char buffer[4096];
        while (read(fd, buffer, sizeof buffer) > 0) {}
        close(fd);
    });
    scene->getSaveData()->waitForWrites();
    reader.join();

    // Then the lower half for as many drawn frames as the countdown holds.
    int lower = 0;
    for (int i = 0; i < SaveData::kIndicatorFrames + 5; ++i) {
        frame();
        draws = drawsWith(icon);
        if (draws.empty()) break;
        v = verticesOf(*draws[0]);
        EXPECT_NEAR(v[0].v, 0.5f, 1e-6);
        ++lower;
    }
    EXPECT_EQ(lower, SaveData::kIndicatorFrames);
}

TEST_F(SceneFrameTest, RebootDisposesEveryPartAndStartsAgain) {
    bool destroyed[3] = {false, false, false};
    const char* names[3] = {"below", "current", "sub"};
    for (int i = 0; i < 3; ++i) scene->addScenePart(names[i], new RecordingPart(names[i], &journal, &destroyed[i]));
    scene->changeScenePart("below");
    scene->pushScenePart("current", 1);
    scene->changeSubPart("sub");
    take();
    scene->setReboot(true);
    scene->update();
    EXPECT_EQ(take(), (Journal{"current.dispose", "below.dispose"}));
    for (bool d : destroyed) EXPECT_TRUE(d);
    EXPECT_EQ(scene->getScenePart("below"), nullptr);
    EXPECT_EQ(scene->getNowPart(), nullptr);
    EXPECT_EQ(scene->getSubPart(), nullptr);
    EXPECT_TRUE(scene->getPartStack().empty());
    EXPECT_FALSE(scene->isReboot());
    // The services are new: a fresh registry holding the frame's pictures.
    EXPECT_NE(imageNumber("number32.dds"), -1);
    EXPECT_NE(scene->getChangePart(), nullptr);

    // The rebooting frame draws nothing.
    device->clearLog();
    scene->draw();
    EXPECT_TRUE(device->draws.empty());
}

TEST_F(SceneFrameTest, ResetReachesTheCurrentPartAndEveryRegisteredPart) {
    add("b");
    add("a");
    scene->changeScenePart("b");
    take();
    scene->reset();
    EXPECT_EQ(take(), (Journal{"b.reset", "a.reset", "b.reset"}));
    EXPECT_NE(imageNumber("saving.png"), -1);  // reloaded by the registry
}

TEST_F(SceneFrameTest, TransitionTakesTheWholeUpdate) {
    add("current");
    scene->changeScenePart("current");
    take();
    testsupport::TestClock clock;
    env.writePng("image", "next.png", testsupport::solid(64, 32, 0xFF204080), 64, 32);
    scene->getChangePart()->init("next.png", "next.png", "fade", 10, false);
    frame();
    EXPECT_EQ(take(), Journal{"current.draw"});  // frozen, but still drawn below
    for (int i = 0; i < 20 && scene->getChangePart()->isActive(); ++i) {
        clock.advance(1000.0 / 30.0);
        frame();
    }
    EXPECT_FALSE(scene->getChangePart()->isActive());
    take();
    frame();
    EXPECT_EQ(take(), (Journal{"current.update", "current.draw"}));
}

TEST_F(SceneFrameTest, DelayedSaveScreenOpensAtTheNextDraw) {
    add("current");
    RecordingPart* saveScreen = add("savepart");
    scene->changeScenePart("current");
    scene->systemCommand(SystemCommand::OpenLoad);  // the load screen
    EXPECT_EQ(scene->getDelayAction(), 4);
    take();
    frame();
    EXPECT_EQ(scene->getDelayAction(), 0);
    EXPECT_EQ(scene->getSaveOverlayMode(), 2);
    EXPECT_EQ(scene->getSaveOverlay(), saveScreen);
    EXPECT_EQ(take(), (Journal{"current.update", "current.draw", "savepart.init"}));

    // While it is the overlay, the current part (the save screen) is drawn once,
    // as the overlay, above the part it was pushed over.
    saveScreen->updateResult = -1;
    frame();
    EXPECT_EQ(take(), (Journal{"savepart.update", "current.draw", "savepart.draw"}));
}

TEST_F(SceneFrameTest, UnknownDelayActionEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the save writer runs beside the test
    scene->setDelayAction(static_cast<DelayAction>(2));
    scene->update();
    EXPECT_DEATH(scene->draw(), "delayAction error");
}

class SceneFrameWithoutFpsTest : public SceneFrameTest {
protected:
    SceneFrameWithoutFpsTest() : SceneFrameTest("") {}
};

TEST_F(SceneFrameWithoutFpsTest, NoDigitsWhenTheCounterIsOff) {
    frame();
    EXPECT_TRUE(drawsWith(imageNumber("number32.dds")).empty());
}

}  // namespace

namespace {

std::vector<std::string> blockNames(const SaveData& data) {
    std::vector<std::string> names;
    for (const SaveBlockEntry& entry : data.getListeners()) names.push_back(entry.name);
    return names;
}

}  // namespace

TEST_F(SceneFrameTest, SoundChannelsAndTextTextureBelongToTheScene) {
    // The sound channels are published and saved as "music" before "image".
    ASSERT_NE(g_musicLib, nullptr);
    EXPECT_EQ(scene->getSaveData()->findListener("music"), static_cast<SaveBase*>(g_musicLib));
    EXPECT_EQ(blockNames(*scene->getSaveData()), (std::vector<std::string>{"music", "image", "scene"}));
    // The font cache draws into the device's shared text texture, made with the scene.
    const TextureEntry* text = g_directGraphic->getTextTexture();
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->textureWidth, 1280);
    EXPECT_GE(text->textureHeight, 720);

    // A reboot makes new channels and registers them again.
    scene->setReboot(true);
    scene->update();
    ASSERT_NE(g_musicLib, nullptr);
    EXPECT_EQ(blockNames(*scene->getSaveData()), (std::vector<std::string>{"music", "image", "scene"}));

    scene.reset();
    EXPECT_EQ(g_musicLib, nullptr);
}
