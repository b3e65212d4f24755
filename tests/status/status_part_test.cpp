// The menu frame: which tabs it offers in and out of battle, switching by
// icon, keys and wheel, the icon pulse, and the veil in the tab's colour.
#include "gui/TexturePackerButton.h"
#include "kari/status/ShijiCl.h"
#include "kari/status/StatusCl.h"
#include "status_world.h"

namespace statustest {
namespace {

// Opens the menu frame over a party of three and checks what it offers and how it reacts. Input
// tests queue events, step frames so that the input device picks them up, and only then call
// update(), whose result is 0 while the menu stays open and 1 when it closes. Drawing tests read
// the recorded rectangles or the sprites placed on the sheet instead.
class StatusPartTest : public StatusWorld {
protected:
    // The base SetUp() has to run first, because it creates the Kari state that party() fills.
    void SetUp() override {
        StatusWorld::SetUp();
        party({1, 2, 3});
    }
};

TEST_F(StatusPartTest, OutsideBattleNineTabsWithTheStatusFirst) {
    open(false);
    ASSERT_EQ(part->getTabCount(), 9);
    const char* icons[] = {"icon_status1", "icon_item1",      "icon_manage1", "icon_equip1", "icon_skill1",
                           "icon_map1",    "icon_formation1", "icon_manual1", "icon_option1"};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(part->getTabIcon(k), icons[k]);
        EXPECT_EQ(part->getIcon(k)->x, 5);
        // The icons stand in one column, 70 pixels apart: tab 0 at y 10, tab 8 at y 570.
        EXPECT_EQ(part->getIcon(k)->y, 10 + 70 * k);
        EXPECT_NE(part->getIcon(k)->instanceId, 0) << icons[k];
    }
    EXPECT_EQ(part->getCurrentTab(), 0);
    EXPECT_NE(dynamic_cast<StatusCl*>(part->getTab(0)), nullptr);
}

TEST_F(StatusPartTest, InBattleFiveTabsWithTheOrdersFirst) {
    open(true);
    ASSERT_EQ(part->getTabCount(), 5);
    EXPECT_EQ(part->getTabIcon(0), "icon_shiji1");
    EXPECT_NE(dynamic_cast<ShijiCl*>(part->getTab(0)), nullptr);
    EXPECT_EQ(part->getTabColor(0), 0xFFFF914Cu);
}

TEST_F(StatusPartTest, KeysAndWheelCycleTheTabsBothWays) {
    open(false);
    EXPECT_EQ(pressKey(DIK_V), 0);  // D: the previous tab, from the first to the last
    EXPECT_EQ(part->getCurrentTab(), 8);
    pressKey(DIK_C);  // C: the next, from the last to the first
    EXPECT_EQ(part->getCurrentTab(), 0);
    pressKey(DIK_NEXT);
    EXPECT_EQ(part->getCurrentTab(), 1);
    pressKey(DIK_PRIOR);
    EXPECT_EQ(part->getCurrentTab(), 0);
    // The wheel event is only queued here; frame() lets the device read it before update() reacts.
    // A step of -1 goes to the next tab, +1 to the previous one.
    testsupport::pushWheel(-1);
    frame();
    part->update();
    EXPECT_EQ(part->getCurrentTab(), 1);
    testsupport::pushWheel(1);
    frame();
    part->update();
    EXPECT_EQ(part->getCurrentTab(), 0);
}

TEST_F(StatusPartTest, ClickingAnIconSwitchesWithoutRunningThatFramesTab) {
    open(false);
    // A click on the current icon only clears its pressed state.
    EXPECT_EQ(clickUpdate(20, 25), 0);
    EXPECT_EQ(part->getCurrentTab(), 0);
    EXPECT_FALSE(part->getIcon(0)->pressed);
    // The item tab's icon; the click would otherwise reach the status tab's panels.
    EXPECT_EQ(clickUpdate(20, 95), 0);
    // The click at y 95 lands on icon 1, whose top edge is at 10 + 70 = 80.
    EXPECT_EQ(part->getCurrentTab(), 1);
    EXPECT_FALSE(part->getIcon(1)->pressed);
}

TEST_F(StatusPartTest, TheCurrentTabsBAndTheRightButtonCloseTheMenu) {
    open(false);
    EXPECT_EQ(pressKey(DIK_X), 1);
    // Builds a new part, so the right button is tried on a menu that has not been closed yet.
    open(false);
    testsupport::pushMouseButton(SDL_BUTTON_RIGHT, true, 700, 400);
    frame();
    testsupport::pushMouseButton(SDL_BUTTON_RIGHT, false, 700, 400);
    frame();
    EXPECT_EQ(part->update(), 1);
}

TEST_F(StatusPartTest, VeilAndBorderFollowTheTabsColour) {
    open(false);
    for (int k : {0, 6}) {
        part->switchTab(k);
        // Recorded draws pile up, so without this the rectangles of the tab tested before could
        // satisfy the checks.
        device().draws.clear();
        part->draw();
        const uint32_t c = part->getTabColor(k);
        // The mask keeps the colour and cuts the alpha, so an opaque 0xFFFF914C would give a veil
        // of 0x60FF914C.
        EXPECT_TRUE(hasRect(0, 0, 1280, 720, c & 0x60FFFFFF)) << k;
        EXPECT_TRUE(hasRect(0, 0, 5, 720, c));
        EXPECT_TRUE(hasRect(0, 0, 1280, 5, c));
        // The border strips are 5 pixels thick, so the bottom one starts at 720 - 5 and the right
        // one at 1280 - 5.
        EXPECT_TRUE(hasRect(0, 715, 1280, 5, c));
        EXPECT_TRUE(hasRect(1275, 0, 5, 720, c));
    }
}

TEST_F(StatusPartTest, TheCurrentIconGrowsAboutItsCentreAndOthersStayPut) {
    open(false);
    part->switchTab(2);
    for (int i = 0; i < 20; ++i) part->update();
    const float t = StatusPart::getPulsePhase();
    // At phase 0 the icon might not have grown yet, and the size checks below would prove nothing.
    ASSERT_GT(t, 0.0f);
    TexturePacker& packer = *part->getSheet()->getPacker();
    const SpriteInstance* grown = packer.findInstance(part->getIcon(2)->instanceId);
    const SpriteInstance* still = packer.findInstance(part->getIcon(1)->instanceId);
    ASSERT_NE(grown, nullptr);
    // Growth about the centre pushes the left edge out past its resting x of 5 while the width
    // increases.
    EXPECT_LT(grown->placement.x, 5.0f);
    EXPECT_GT(grown->placement.width, float(part->getIcon(2)->getWidth()));
    EXPECT_EQ(still->placement.x, 5.0f);
    EXPECT_EQ(still->placement.y, 80.0f);
}

TEST_F(StatusPartTest, ReopeningRebuildsAndDisposingTwiceIsHarmless) {
    open(false);
    part->switchTab(4);
    part->dispose();
    part->dispose();
    EXPECT_FALSE(part->isOpen());
    part->init();
    EXPECT_EQ(part->getCurrentTab(), 0);
    // The battle flag changes with no dispose() in between, so init() itself has to rebuild the
    // tab list.
    kari().setInBattle(true);
    part->init();
    EXPECT_EQ(part->getTabCount(), 5);
}

}  // namespace
}  // namespace statustest
