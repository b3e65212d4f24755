// The full-screen system screens drawn on llvmpipe with the demo's pictures
// over a black and over a white screen: the two frames must agree, so nothing
// of the screen beneath (a scene's text window, a choice, the title) shows
// through the save and load screen, the option screen or the backlog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "core/SaveData.h"
#include "gui/GuiContext.h"
#include "gui/HistoryWindow.h"
#include "scene_world.h"
#include "scenes/OptionPart.h"
#include "scenes/SavePart.h"

namespace {

using testsupport::GraphicsEnv;

class OverlayCoverGl : public SceneWorld {
protected:
    OverlayCoverGl() : SceneWorld(GraphicsEnv::Kind::OpenGL) {}
    void SetUp() override {
        SceneWorld::SetUp();
        useContent();
    }

    std::vector<uint32_t> drawnOver(uint32_t beneath, const std::function<void()>& draw) {
        env.graphics().startDrawTexture();
        env.graphics().drawRect(0, 0, 1280, 720, beneath, true);
        draw();
        auto frame = env.readFrame();
        env.graphics().endDrawTexture();
        return frame;
    }

    // Pixels that differ by more than a pulse of a highlight bar between the
    // screen drawn over black and over white; "where" names the first one.
    int showThrough(const std::function<void()>& draw, std::string* where) {
        const auto overBlack = drawnOver(0xFF000000, draw);
        const auto overWhite = drawnOver(0xFFFFFFFF, draw);
        int count = 0;
        for (std::size_t i = 0; i < overBlack.size(); ++i) {
            int worst = 0;
            for (int shift : {0, 8, 16})
                worst =
                    std::max(worst, std::abs(int(overBlack[i] >> shift & 0xFF) - int(overWhite[i] >> shift & 0xFF)));
            if (worst <= 8) continue;
            if (count++ == 0) *where = std::to_string(i % 1280) + "," + std::to_string(i / 1280);
        }
        return count;
    }
};

TEST_F(OverlayCoverGl, TheSaveAndLoadScreensHideTheSceneBeneath) {
    const std::filesystem::path saves = env.root() / "savedata";
    std::filesystem::create_directories(saves);
    g_fileManager.addCategory("savedata", saves.string(), false, true, false);
    SaveData saveData;
    SavePart part(env.graphics(), &scene, input.get(), &saveData);
    for (bool saveMode : {true, false}) {
        SCOPED_TRACE(saveMode ? "save" : "load");
        part.setSaveMode(saveMode);
        part.init();
        std::string where;
        EXPECT_EQ(showThrough([&] { part.draw(); }, &where), 0) << "first at " << where;
        part.dispose();
    }
}

TEST_F(OverlayCoverGl, TheOptionScreenHidesTheScreenBeneathOnEveryTab) {
    OptionPart part(env.graphics(), &scene, input.get());
    part.init();
    for (OptionPart::Tab tab : {OptionPart::Tab::Game, OptionPart::Tab::System, OptionPart::Tab::Sound}) {
        SCOPED_TRACE(int(tab));
        part.setTab(tab);
        std::string where;
        EXPECT_EQ(showThrough([&] { part.draw(); }, &where), 0) << "first at " << where;
    }
    part.dispose();
}

TEST_F(OverlayCoverGl, TheBacklogHidesTheSceneBeneathWithFewAndManyLines) {
    for (int lines : {2, 9}) {
        SCOPED_TRACE(lines);
        HistoryWindow history(nullptr, GuiContext{*input, env.graphics(), env.layer()});
        for (int i = 0; i < lines; ++i) history.addEntry("line " + std::to_string(i), "rinsya", "", "");
        history.open();
        std::string where;
        EXPECT_EQ(showThrough([&] { history.draw(); }, &where), 0) << "first at " << where;
        history.close();
    }
}

// The rows' panels end before the scroll track, shown from eight lines on:
// between them lies the bare shade, as at the screen's left edge.
TEST_F(OverlayCoverGl, TheBacklogRowsEndBeforeTheScrollTrack) {
    HistoryWindow history(nullptr, GuiContext{*input, env.graphics(), env.layer()});
    for (int i = 0; i < 9; ++i) history.addEntry("line " + std::to_string(i), "rinsya", "", "");
    history.open();
    const auto frame = drawnOver(0xFF000000, [&] { history.draw(); });
    history.close();
    for (int y : {HistoryWindow::kListTop + 30, 670}) {
        const uint32_t bare = frame[std::size_t(y) * 1280 + 5];
        for (int x = HistoryWindow::kScrollLeft - 8; x < HistoryWindow::kScrollLeft; ++x)
            EXPECT_EQ(frame[std::size_t(y) * 1280 + std::size_t(x)], bare) << "at " << x << "," << y;
    }
}

}  // namespace
