// The title menu, the gallery and the manual over the demo's content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/FlagValue.h"
#include "gui/LevelMenu.h"
#include "gui/SpriteFrame.h"
#include "gui/TexturePacker.h"
#include "gui/TexturePackerGUI.h"
#include "scene_world.h"
#include "scenes/CGEventPart.h"
#include "scenes/ManualManager.h"
#include "scenes/TitlePart.h"

namespace {

using platform::DIK_DOWN;
using platform::DIK_LEFT;
using platform::DIK_RETURN;
using platform::DIK_RIGHT;
using platform::DIK_UP;
using platform::DIK_X;

// init runs in SetUp, so each test starts on a finished menu, with no save file written by the
// fixture.
class TitlePartTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        useContent();
        // useContent leaves "music" on the test's own folder, so the tune has to be put there
        // before the part is built.
        writeMusic("houkaisurushiro.ogg");
        part = std::make_unique<TitlePart>(env.graphics(), input.get(), &scene, nullptr);
        part->init();
    }
    void TearDown() override {
        part.reset();
        SceneWorld::TearDown();
    }
    std::unique_ptr<TitlePart> part;
};

TEST_F(TitlePartTest, WithoutSavesTheCursorStartsOnStartAndStopsAtTheEnds) {
    EXPECT_EQ(part->getCursor(), TitlePart::kStart);
    EXPECT_DOUBLE_EQ(scene.framePeriod, 1000.0 / 60.0);
    tapKey(DIK_UP);
    part->update();
    EXPECT_EQ(part->getCursor(), 0);
    // More presses than there are entries below the first: the extra ones must leave the cursor on
    // the last entry instead of taking it round to the top.
    for (int i = 0; i < 7; ++i) {
        tapKey(DIK_DOWN);
        part->update();
    }
    EXPECT_EQ(part->getCursor(), TitlePart::kExit);
    // The entry under the cursor stands ten pixels further left than the others: 1152 against
    // 1162.
    EXPECT_EQ(part->entryX(TitlePart::kExit), 1152);
    EXPECT_EQ(part->entryX(0), 1162);
}

TEST_F(TitlePartTest, TheMouseOverTheMenuPointsAtItsEntry) {
    // Motion alone is enough, without a click. The second point, y 719, lies on the last row of a
    // 720-line screen and must still count as the bottom entry.
    testsupport::pushMouseMotion(1161, 600);
    frame();
    part->update();
    EXPECT_EQ(part->getCursor(), 0);
    testsupport::pushMouseMotion(1200, 719);
    frame();
    part->update();
    EXPECT_EQ(part->getCursor(), 5);
}

TEST_F(TitlePartTest, WhileTheExitQuestionIsOpenTheMenuRests) {
    for (int i = 0; i < 5; ++i) {
        tapKey(DIK_DOWN);
        part->update();
    }
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_TRUE(part->isAskingExit());
    // The dialog is open now. If the menu still took keys, this would move the cursor off the exit
    // entry behind the question.
    tapKey(DIK_UP);
    part->update();
    EXPECT_EQ(part->getCursor(), TitlePart::kExit);
    EXPECT_FALSE(scene.called("quit"));
    EXPECT_TRUE(part->draw());
}

TEST_F(TitlePartTest, TheExitQuestionIsAskedByTheDialogHostAndOnlyYesQuits) {
    // Works from any entry, because the cursor stops at the end: the second call starts on the
    // exit entry already and its five presses change nothing.
    auto askExit = [&] {
        for (int i = 0; i < 5; ++i) {
            tapKey(DIK_DOWN);
            part->update();
        }
        tapKey(DIK_RETURN);
        part->update();
    };
    EXPECT_EQ(part->getDialogs(), nullptr);  // nothing made before the first question
    askExit();
    ASSERT_NE(part->getDialogs(), nullptr);
    ASSERT_NE(part->getDialogs()->getYesNo(), nullptr);
    tapKey(DIK_RIGHT);  // the focus to "no"
    part->update();
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_FALSE(part->isAskingExit());
    // An answered question is taken away, while the dialog host stays for the next one.
    EXPECT_EQ(part->getDialogs()->getYesNo(), nullptr);
    EXPECT_FALSE(scene.called("quit"));
    // The A that answered does not ask again in the next frame.
    frame();
    part->update();
    EXPECT_EQ(part->getDialogs()->getYesNo(), nullptr);
    // Asked again, with the pointer still resting on "no": the focus back to "yes".
    askExit();
    tapKey(DIK_LEFT);
    part->update();
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_TRUE(scene.called("quit"));
}

TEST_F(TitlePartTest, AResetFillsTheSheetsBufferAgainAtTheNextDraw) {
    TexturePacker* packer = part->getSheet()->getPacker();
    // The first draw fills the buffer and clears the mark. Without it the check after reset could
    // pass on a mark left over from loading.
    part->draw();
    ASSERT_FALSE(packer->isDirty());
    part->reset();
    EXPECT_TRUE(packer->isDirty());
    part->draw();
    EXPECT_FALSE(packer->isDirty());
}

TEST_F(TitlePartTest, StartBeginsTheFirstScriptAsANewGame) {
    // A leftover from an earlier game. It must read 0 afterwards while 620 reads 1, so a wipe of
    // all values has to come before 620 is written.
    flags->setInt(5, 9);
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_TRUE(scene.called("startScript test.scr"));
    EXPECT_TRUE(scene.called("disposeNowPart"));
    EXPECT_TRUE(scene.menuEnable);
    EXPECT_EQ(flags->getInt(5), 0);
    EXPECT_EQ(flags->getInt(620), 1);
    EXPECT_FALSE(flags->getFlags().get(5099));
}

TEST_F(TitlePartTest, ContinueAndOptionOpenTheirScreens) {
    tapKey(DIK_DOWN);
    part->update();
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_TRUE(scene.called("openSavePart load"));
    // The recording scene only notes the request and opens no load screen, so the title keeps the
    // keys and can be moved on to the next entry.
    tapKey(DIK_DOWN);
    part->update();
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_TRUE(scene.called("openOptionPart"));
}

// init is left to each test, because the store must already say what has been seen when the
// gallery reads it.
class GalleryTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        useContent();
        part = std::make_unique<CGEventPart>(env.graphics(), &scene, input.get());
    }
    void TearDown() override {
        part.reset();
        SceneWorld::TearDown();
    }
    std::unique_ptr<CGEventPart> part;
};

TEST_F(GalleryTest, SeenPicturesUnlockTheirCellsOnly) {
    // "1" under key 301 marks the first picture as seen, so cell 0 opens up. Nothing is stored for
    // the second, so cell 1 stays locked.
    sysData->setString("301", "1");
    part->init();
    EXPECT_EQ(part->getTable().cgs.size(), 6u);
    EXPECT_EQ(part->getTable().events.size(), 3u);
    ASSERT_EQ(part->getCells().size(), 6u);
    EXPECT_TRUE(part->getCells().at(0).unlocked);
    EXPECT_FALSE(part->getCells().at(1).unlocked);
    EXPECT_NE(part->getCells().at(0).image, -1);
    EXPECT_TRUE(part->draw());
}

TEST_F(GalleryTest, TheViewerPagesThroughTheSetAndCloses) {
    sysData->setString("301", "1");
    part->init();
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_TRUE(part->isViewing());
    EXPECT_EQ(part->getViewIndex(), 0);
    // draw answers false while the viewer is open and true for the list.
    EXPECT_FALSE(part->draw());
    // The same key opens, pages and closes: the index goes from 0 to 1, and the next press ends
    // the viewer.
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_EQ(part->getViewIndex(), 1);
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_FALSE(part->isViewing());  // past the last of two pictures
}

TEST_F(GalleryTest, TheCursorDoesNotMoveOntoEmptyCellsAndLockedCellsDoNotOpen) {
    // Nothing is stored as seen, so every cell is locked and Return has nothing to open wherever
    // the cursor stops.
    part->init();
    for (int i = 0; i < 3; ++i) {
        tapKey(DIK_DOWN);
        part->update();
    }
    EXPECT_EQ(part->getCursorRow(), 1);  // six entries fill rows 0 and 1
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_FALSE(part->isViewing());
}

TEST_F(GalleryTest, TheRaisedListSwitchTurnsSlowlyAndTheOtherStandsStraight) {
    part->init();
    // How far the top edge of a placed quad leans: 0 while it stands straight.
    auto lean = [&](int which) {
        const SpriteInstance* sprite = part->getModeSprite(which);
        // A missing sprite gives -999, which cannot pass for standing straight. It fails the check
        // on turning as well, since the difference between two such answers is 0.
        return sprite ? sprite->vertices[1].y - sprite->vertices[0].y : -999.0f;
    };
    part->update();
    const float first = lean(0);  // the CG list's own switch is raised
    EXPECT_NE(first, 0.0f);
    EXPECT_EQ(lean(1), 0.0f);
    // No frame() runs in between, so the test clock stands still: the turn goes on by updates and
    // not by input frames.
    for (int i = 0; i < 10; ++i) part->update();
    EXPECT_GT(std::abs(lean(0) - first), 1.0f) << "the turn does not go on";
    EXPECT_EQ(lean(1), 0.0f);
}

TEST_F(GalleryTest, ReplayingAnEventSwitchesScriptSceneChangesOffAfterStarting) {
    sysData->setString("401", "1");
    part->init();
    // This key changes from the picture list to the event list, where the stored 401 has unlocked
    // the first entry.
    tapKey(platform::DIK_C);
    part->update();
    EXPECT_EQ(part->getMode(), CGEventPart::kEventList);
    tapKey(DIK_RETURN);
    part->update();
    ASSERT_GE(scene.calls.size(), 2u);
    // Looked up by position and not with called(), because the order counts: switching scene
    // changes off has to be the very next request after the start.
    auto start = std::find(scene.calls.begin(), scene.calls.end(), "startScript route_rooftop.scr");
    ASSERT_NE(start, scene.calls.end());
    EXPECT_EQ(*(start + 1), "scriptChange off");
    EXPECT_TRUE(part->isReplaying());
    part->update();
    EXPECT_TRUE(scene.called("runCommand [clearImage]"));
    // X ends the replay. The switch belongs to the scene and not to the gallery, so it has to be
    // turned on again here or it would stay off after the gallery is gone.
    tapKey(DIK_X);
    part->update();
    EXPECT_TRUE(scene.called("scriptChange on"));
    EXPECT_TRUE(scene.called("popScenePart"));
}

// The tables are loaded once in SetUp; which manual is shown, and whether it is open, is up to
// each test.
class ManualTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        useContent();
        writeMusic("paper00.wav");
        manual = std::make_unique<ManualManager>(GuiContext{*input, env.graphics(), env.layer()});
        manual->loadData();
    }
    void TearDown() override {
        manual.reset();
        SceneWorld::TearDown();
    }
    std::unique_ptr<ManualManager> manual;
};

TEST_F(ManualTest, PagesTurnAndTheLastPageCloses) {
    ASSERT_TRUE(manual->hasManual(0));
    manual->isOpen = true;
    manual->open(0);
    EXPECT_NE(manual->getPageImage(), -1);
    // On page 0 there is nothing to the left, so the page stays and the manual does not close.
    tapKey(DIK_LEFT);
    manual->update();
    EXPECT_EQ(manual->getPage(), 0);
    for (int page : {1, 2}) {
        tapKey(DIK_RIGHT);
        manual->update();
        EXPECT_EQ(manual->getPage(), page);
    }
    manual->draw();
    // Page 2 is the last of this manual. Going right from it closes the manual instead of starting
    // again at page 0.
    tapKey(DIK_RIGHT);
    manual->update();
    EXPECT_FALSE(manual->isOpen);
}

TEST_F(ManualTest, ASinglePageClosesOnA) {
    manual->isOpen = true;
    manual->open(1);
    manual->setPage(1);
    // With a page chosen by hand and the arrows off, Return has to close the manual at once and
    // not go on to another page.
    manual->arrows = false;
    tapKey(DIK_RETURN);
    manual->update();
    EXPECT_FALSE(manual->isOpen);
}

}  // namespace
