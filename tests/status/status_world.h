#pragma once
// What the status menu stands on in a test: the recording graphics device
// with the menu's pictures, the demo's tables in the game's encoding, the
// party state over them, an input device fed through SDL's event queue on the
// test clock, and a scene stub that records what the menu asks of it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/TexturePacker.h"
#include "gui/TexturePackerButton.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/KariFixture.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/input/KeyCodes.h"
#include "support/core/scene_stub.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/platform/input_support.h"
#include "support/scratch_dir.h"

namespace statustest {

using namespace platform;

const std::string kContentImage = std::string(MIREVA_SOURCE_DIR) + "/content/image/";

class StatusWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.start());
        // The demo's own pictures.
        g_fileManager.addCategory("image", kContentImage, false, true, false);
        world = std::make_unique<karitest::KariWorld>(true);
        world->data.write("status.xml", karitest::readText(karitest::kContentData + "/status.xml"));
        oldFlags = g_flagValue;
        g_flagValue = &world->flags;
        std::filesystem::create_directories(dir.path());
        const std::string keys = (dir.path() / "key.cfg").string();
        { std::ofstream(keys, std::ios::binary) << ""; }
        input = std::make_unique<InputDevice>();
        ASSERT_TRUE(input->init(0, keys));
        ASSERT_TRUE(input->initKeyboard());
        ASSERT_TRUE(input->initMouse());
        ASSERT_TRUE(input->initJoypad());
        // The mouse buttons stay silent until the device has seen them up once.
        click(1279, 719);
    }
    void TearDown() override {
        part.reset();
        FreeTypeTexture::disposePool();
        input.reset();
        g_flagValue = oldFlags;
        world.reset();
    }

    Kari& kari() { return *world->kari; }
    // The party of the given adventurers, in this order, at level 5.
    void party(std::initializer_list<int> ids) {
        kari().getParty().clear();
        for (int id : ids) ASSERT_NE(kari().joinParty(id, 5), nullptr);
    }
    // The menu, opened.
    StatusPart& open(bool inBattle = false) {
        kari().setInBattle(inBattle);
        part = std::make_unique<StatusPart>(env.graphics(), env.layer(), &scene, input.get(), nullptr, &kari());
        part->init();
        // A widget may have moved the cursor, which skips the next mouse poll.
        frame();
        return *part;
    }
    template <class Tab>
    Tab& tab() {
        auto* t = dynamic_cast<Tab*>(part->getTab(part->getCurrentTab()));
        EXPECT_NE(t, nullptr);
        return *t;
    }
    // Opens the menu on the tab with the given icon.
    template <class Tab>
    Tab& openOn(const std::string& icon, bool inBattle = false) {
        open(inBattle);
        for (int k = 0; k < part->getTabCount(); ++k)
            if (part->getTabIcon(k) == icon) part->switchTab(k);
        frame();
        return tab<Tab>();
    }

    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) testsupport::stepFrame(clock, *input);
    }
    // Key down in one frame, up in the next: the release shows in the second.
    void tapKey(int dik) {
        testsupport::pushKey(dik, true);
        frame();
        testsupport::pushKey(dik, false);
        frame();
    }
    int pressKey(int dik) {
        tapKey(dik);
        return part->update();
    }
    void pointAt(int x, int y) {
        testsupport::pushMouseMotion(x, y);
        frame();
    }
    void click(int x, int y) {
        testsupport::pushMouseMotion(x, y);
        testsupport::pushMouseButton(SDL_BUTTON_LEFT, true, x, y);
        frame();
        testsupport::pushMouseButton(SDL_BUTTON_LEFT, false, x, y);
        frame();
    }
    int clickUpdate(int x, int y) {
        click(x, y);
        return part->update();
    }

    gfx::RecordingDevice& device() { return *env.recordingDevice(); }
    // The untextured filled rectangles drawn since the last clear.
    struct Rect {
        int x, y, w, h;
        uint32_t color;
    };
    std::vector<Rect> filledRects() {
        std::vector<Rect> out;
        for (const gfx::RecordedDraw& d : device().draws) {
            if (d.texture != nullptr || d.type != gfx::PT_TRIANGLESTRIP || d.primitives != 2) continue;
            if (d.vertices.size() < 4 * sizeof(gfx::ScreenVertex)) continue;
            gfx::ScreenVertex v[4];
            std::memcpy(v, d.vertices.data(), sizeof v);
            out.push_back({int(v[0].x), int(v[0].y), int(v[3].x - v[0].x), int(v[3].y - v[0].y), v[0].color});
        }
        return out;
    }
    bool hasRect(int x, int y, int w, int h, uint32_t color) {
        for (const Rect& r : filledRects())
            if (r.x == x && r.y == y && r.w == w && r.h == h && r.color == color) return true;
        return false;
    }
    // Where the sheet placed a sprite by name (-1, -1 when it is not placed).
    std::pair<int, int> spriteAt(const std::string& name, int nth = 0) {
        TexturePacker& packer = *part->getSheet()->getPacker();
        const SpriteFrame* wanted = packer.findSprite(name);
        for (int id = 1; id < 100000 && wanted; ++id) {
            const SpriteInstance* s = packer.findInstance(id);
            if (s && s->placement.frame == wanted && nth-- == 0) return {int(s->placement.x), int(s->placement.y)};
        }
        return {-1, -1};
    }

    testsupport::GraphicsEnv env;
    testsupport::SdlSession sdl;
    testsupport::TestClock clock;
    testsupport::ScratchDir dir;
    testsupport::SceneStub scene;
    std::unique_ptr<karitest::KariWorld> world;
    std::unique_ptr<InputDevice> input;
    std::unique_ptr<StatusPart> part;

private:
    FlagValue* oldFlags = nullptr;
};

}  // namespace statustest
