// Picture and text buttons driven by real mouse and key events.
#include <gtest/gtest.h>

#include "core/Timer.h"
#include "graphics/ImageLayer.h"
#include "gui/Button.h"
#include "gui/TextButton.h"
#include "gui_fixture.h"

namespace {

// The three pictures are the normal, pressed and hover looks that createButton() finds from the
// name "ok". No button_ok_dis.png is written here, which is why getDisabledImage() gives -1 unless
// a test adds that file.
class ButtonTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        writePicture("button_ok.png", 80, 30, 0xFF204080);
        writePicture("button_okp.png", 80, 30, 0xFF102040);
        writePicture("button_oku.png", 80, 30, 0xFF4080C0);
    }
    std::string nameOf(int image) { return env->layer().getImage(image)->name; }
    int clicks = 0;
};

// Puts both kinds of notification into one list, so a test can check the order between hover and
// press changes as well as their number.
struct Recorder : ButtonListener {
    std::vector<std::string> events;
    void onPressedChanged(int id, bool p) override {
        events.push_back("pressed " + std::to_string(id) + (p ? " 1" : " 0"));
    }
    void onHoverChanged(int id, bool h) override {
        events.push_back("hover " + std::to_string(id) + (h ? " 1" : " 0"));
    }
};

// Each complete click toggles the button: the first latches it, the second releases it. The list
// of played sounds still has one entry after the second click, so unlatching is silent. The mouse
// stays over the button throughout, hence a single hover event, and it comes before the first
// press event.
TEST_F(ButtonTest, ClickLatchesAndSoundsOnlyOnThePress) {
    auto button = createButton(gui(), "ok", 100, 100);
    Recorder rec;
    button->id = 7;
    button->addListener(&rec);
    EXPECT_EQ(button->width, 80);
    EXPECT_EQ(button->getDisabledImage(), -1);
    clickAt(110, 110);
    EXPECT_FALSE(button->update());  // pressed, not yet released
    frame();
    EXPECT_TRUE(button->update());
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(played(), std::vector<std::string>({"music/se_click.ogg"}));
    // The update that completes the click shows the pressed picture even though the mouse is over
    // the button. The hover picture takes over only on the next update.
    EXPECT_EQ(button->getCurrentImage(), button->getPressedImage());
    frame();
    button->update();
    // Hovered and pressed shows the hover picture.
    EXPECT_EQ(button->getCurrentImage(), button->getHoverImage());
    clickAt(110, 110);
    frame();
    EXPECT_TRUE(button->update());
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(played().size(), 1u);
    EXPECT_EQ(rec.events, std::vector<std::string>({"hover 7 1", "pressed 7 1", "pressed 7 0"}));
}

// Both far edges belong to the button: at x 100 with width 80, x = 180 is inside and 181 is
// outside; at y 100 with height 30, 130 is inside and 131 is outside.
TEST_F(ButtonTest, EdgesCountAsInside) {
    auto button = createButton(gui(), "ok", 100, 100);
    const std::pair<int, int> points[] = {{100, 100}, {180, 130}, {181, 130}, {180, 131}, {99, 100}};
    const bool inside[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i) {
        move(points[i].first, points[i].second);
        frame();
        button->update();
        EXPECT_EQ(button->isHover(), inside[i]) << i;
    }
}

TEST_F(ButtonTest, PressedButtonShowsPressedPictureOnceTheMouseLeaves) {
    auto button = createButton(gui(), "ok", 100, 100);
    button->setPressed(true);
    move(120, 120);
    frame();
    button->update();
    EXPECT_EQ(button->getCurrentImage(), button->getHoverImage());
    move(500, 500);
    frame();
    button->update();
    EXPECT_EQ(button->getCurrentImage(), button->getPressedImage());
}

// The key counts only for the button that has the focus, and the first tap is not saved up for
// later: a second one is needed after the focus is set.
TEST_F(ButtonTest, DecideKeyClicksAFocusedButton) {
    auto button = createButton(gui(), "ok", 100, 100);
    tap(DIK_Z);
    frame();
    EXPECT_FALSE(button->update());
    button->focus = true;
    tap(DIK_Z);
    frame();
    EXPECT_TRUE(button->update());
    EXPECT_TRUE(button->isPressed());
}

TEST_F(ButtonTest, TooltipAfter500msAndGoneWhenTheMouseLeaves) {
    auto button = createButton(gui(), "ok", 700, 100);
    button->tooltip = "Help";
    move(710, 110);
    frame();
    button->update();
    // A start time of 0 means that the mouse is not over the button, so it must be nonzero here
    // and 0 again once the mouse has left.
    const uint32_t start = button->getHoverStart();
    EXPECT_NE(start, 0u);
    const gfx::ScreenVertex* box = nullptr;
    // Draws the button afresh and looks for the tooltip background by its half-transparent black.
    // The stride is compared first because other draws may use another vertex layout. The pointer
    // kept in box refers to the device's log, so it is good only until the next clearLog().
    auto tooltipDrawn = [&] {
        device->clearLog();
        button->draw();
        box = nullptr;
        for (const auto& d : device->draws) {
            const auto* v = reinterpret_cast<const gfx::ScreenVertex*>(d.vertices.data());
            if (d.stride == sizeof(gfx::ScreenVertex) && v[0].color == 0x80000000u) box = v;
        }
        return box != nullptr;
    };
    // At 465 ms the body still runs, as 465 + 34 = 499; at 466 ms the loop ends, and the one frame
    // after it has to reach 500.
    while (g_timer.getTime() - start + 34 < 500) {  // the next frame still ends before 500 ms
        frame();
        button->update();
        EXPECT_FALSE(tooltipDrawn()) << g_timer.getTime();
    }
    frame();
    button->update();
    EXPECT_GE(g_timer.getTime() - start, 500u);
    ASSERT_TRUE(tooltipDrawn());
    // Right half of the screen: the box ends at the picture's right edge; upper half: below it.
    const int boxWidth = 4 * 15 / 2 + 20;
    // Four characters of 15 / 2 pixels plus 20 give a box 50 wide, so its left edge is 780 - 50 =
    // 730. Its top is the button's lower edge, 100 + 30.
    EXPECT_FLOAT_EQ(box[0].x, float(700 + 80 - boxWidth));
    EXPECT_FLOAT_EQ(box[0].y, 130);
    move(10, 10);
    frame();
    button->update();
    EXPECT_EQ(button->getHoverStart(), 0u);
    EXPECT_FALSE(tooltipDrawn());
}

TEST_F(ButtonTest, DisabledPictureOnlyWhenTheFileExists) {
    auto plain = createButton(gui(), "ok", 0, 0);
    plain->enabled = false;
    device->clearLog();
    plain->draw();
    ASSERT_EQ(device->draws.size(), 1u);  // still the current picture
    writePicture("button_ok_dis.png", 80, 30, 0xFF808080);
    // The file is now there before the button is created, unlike for the first button.
    auto withDisabled = createButton(gui(), "ok", 0, 0);
    ASSERT_NE(withDisabled->getDisabledImage(), -1);
    EXPECT_EQ(nameOf(withDisabled->getDisabledImage()), "button_ok_dis.png");
}

TEST_F(ButtonTest, MissingPressedPictureFallsBackToHover) {
    Button b(gui(), 0, 0, "button_ok.png", "absent.png", "button_oku.png");
    EXPECT_EQ(nameOf(b.getPressedImage()), "button_oku.png");
}

// EXPECT_DEATH runs the block in a child process and matches what that writes to stderr, so the
// text box has to be echoed there for its message to be seen.
TEST_F(ButtonTest, MissingNormalPictureIsFatal) {
    EXPECT_DEATH(
        {
            testsupport::echoTextBoxesToStderr();
            Button b(gui(), 0, 0, "absent.png", "button_okp.png", "button_oku.png");
        },
        "Button load image error: absent.png");
}

TEST_F(ButtonTest, FocusFramePulses) {
    auto button = createButton(gui(), "ok", 100, 100);
    button->focus = true;
    device->clearLog();
    // The counter is static and shared by the buttons, so its value depends on what was drawn
    // before. It is read ahead of draw(), which advances it.
    const int before = Button::getPulseCounter();
    button->draw();
    const auto* rect = reinterpret_cast<const gfx::ScreenVertex*>(device->draws[0].vertices.data());
    // Alpha rises and falls as a triangle over 150 steps. With the counter at 100, a is 150 - 100
    // = 50 and alpha 0x32 + 50 = 100, giving 0x64FFFFFF; the peak at 75 is 125. The frame is the
    // first thing drawn and starts 2 pixels left of the button.
    const int a = before < 75 ? before : 150 - before;
    EXPECT_EQ(rect[0].color, uint32_t(0x32 + a) << 24 | 0xFFFFFFu);
    EXPECT_FLOAT_EQ(rect[0].x, 98);
    EXPECT_NE(Button::getPulseCounter(), before);
}

// Three half-width letters at size 24 take 3 * 12 = 36 pixels. The click at (20, 30) is inside
// only because the measured width replaces the 0 that was passed in.
TEST_F(ButtonTest, TextButtonOfWidthZeroIsAsWideAsItsLabel) {
    TextButton t(gui(), "Yes", 10, 20, 0, 40, 24, 0xFFFFFFFF, 0xFF000000, 0xFFFFFF00, 0xFFFF0000);
    EXPECT_EQ(t.width, 36);
    EXPECT_EQ(t.labelWidth, 36);
    TextButton wide(gui(), "Yes", 10, 20, 100, 40, 24, 0xFFFFFFFF, 0xFF000000, 0xFFFFFF00, 0xFFFF0000);
    EXPECT_EQ(wide.width, 100);
    clickAt(20, 30);
    frame();
    EXPECT_TRUE(t.update());
    t.draw();
}

}  // namespace
