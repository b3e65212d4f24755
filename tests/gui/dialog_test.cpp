// The question, message and number dialogs and dragging, with real events.
#include <gtest/gtest.h>

#include <functional>

#include "gui/InfoDialog2.h"
#include "gui/NumberDialog.h"
#include "gui/YesNoDialog.h"
#include "gui_fixture.h"

namespace {

class DialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        writeWidgetPictures();
    }
    // Runs one frame so that queued events reach the input, then updates the dialog. The result is
    // 0 while there is no answer, otherwise ANSWER_YES or ANSWER_NO.
    int poll(YesNoDialog& d) {
        frame();
        return d.update();
    }
    // Only the press is taken in by the frame here. The release stays queued, so the click is
    // complete in the caller's next frame.
    void rightClick(int x, int y) {
        move(x, y);
        press(x, y, SDL_BUTTON_RIGHT);
        frame();
        release(x, y, SDL_BUTTON_RIGHT);
    }
};

// The dialog picture is 480 x 240, centred on 1280 x 720 at (400, 240). The text is as wide as its
// longest line, 15 characters of 12 = 180, and so starts at 550. Each 120-wide button is centred
// in its 240-wide half, at 460 and 700.
TEST_F(DialogTest, QuestionIsCentredWithItsButtonsInTheHalves) {
    auto q = createYesNoDialog(gui(), "Save?\nReally save now", 24);
    EXPECT_TRUE(q->open);
    EXPECT_EQ(q->getX(), (1280 - 480) / 2);
    EXPECT_EQ(q->getY(), (720 - 240) / 2);
    EXPECT_EQ(q->getTextWidth(), 15 * 24 / 2);
    EXPECT_EQ(q->getTextX(), 400 + (480 - 180) / 2);
    EXPECT_EQ(q->getTextY(), 240 + 40);
    EXPECT_EQ(q->getYesButton().x, 400 + (240 - 120) / 2);
    EXPECT_EQ(q->getYesButton().y, 240 + 3 * 40 + 10);
    EXPECT_EQ(q->getNoButton().x, 400 + 240 + 60);
    EXPECT_EQ(q->pendingX, q->getYesButton().x);
    EXPECT_EQ(q->pendingY, q->getYesButton().y - 10);
    poll(*q);
    EXPECT_EQ(q->pendingX, -1);  // the first update performs the move
}

TEST_F(DialogTest, FocusRulesOfTheQuestion) {
    auto q = createYesNoDialog(gui(), "Go?", 24);
    EXPECT_EQ(q->focus, YesNoDialog::ANSWER_YES);
    tap(DIK_X);  // cancel does nothing
    EXPECT_EQ(poll(*q), 0);
    EXPECT_TRUE(q->open);
    rightClick(10, 10);  // the right button only moves the focus to no
    EXPECT_EQ(poll(*q), 0);
    EXPECT_EQ(q->focus, YesNoDialog::ANSWER_NO);
    clickAt(10, 10);  // a left click outside both buttons puts it back on yes
    EXPECT_EQ(poll(*q), 0);
    EXPECT_EQ(q->focus, YesNoDialog::ANSWER_YES);
    tap(DIK_RIGHT);
    EXPECT_EQ(poll(*q), 0);
    EXPECT_EQ(q->focus, YesNoDialog::ANSWER_NO);
    tap(DIK_Z);
    EXPECT_EQ(poll(*q), YesNoDialog::ANSWER_NO);
    EXPECT_FALSE(q->open);
    EXPECT_FALSE(q->isDragEnabled());
    // The focus is kept for the next question.
    q->setMessage("Again?", 24);
    // Reopening with setMessage() leaves the focus on the last answer, so a caller that wants yes
    // as the default again cannot rely on setMessage() for it. Hover follows the focus without the
    // mouse.
    EXPECT_EQ(q->focus, YesNoDialog::ANSWER_NO);
    EXPECT_TRUE(q->getNoButton().isHover());
    tap(DIK_Z);
    EXPECT_EQ(poll(*q), YesNoDialog::ANSWER_NO);
}

TEST_F(DialogTest, ClickingAButtonAnswersWithItsSound) {
    auto q = createYesNoDialog(gui(), "Go?", 24);
    frame();  // opening clears the input; the mouse wakes at the next poll
    const Button& yes = q->getYesButton();
    clickAt(yes.x + 5, yes.y + 5);
    EXPECT_EQ(poll(*q), YesNoDialog::ANSWER_YES);
    EXPECT_EQ(played(), std::vector<std::string>({"music/se_click.ogg"}));
    EXPECT_EQ(poll(*q), 0);  // closed
}

TEST_F(DialogTest, HeldPressDragsAndItsReleaseAnswersNothing) {
    auto q = createYesNoDialog(gui(), "Go?", 24);
    frame();  // opening clears the input; the mouse wakes at the next poll
    const Button& yes = q->getYesButton();
    const int gx = yes.x + 5, gy = yes.y + 5;
    move(gx, gy);
    press(gx, gy);
    EXPECT_EQ(poll(*q), 0);
    // The drag begins only after the press has been held for a while; ten polls are enough, while
    // the two in ShortPressIsAClick are not.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(poll(*q), 0);  // 330 ms held
    EXPECT_TRUE(q->isDragging());
    move(gx + 50, gy - 30);
    poll(*q);
    // The dialog keeps its offset to the grab point: a mouse move of (50, -30) takes it from (400,
    // 240) to (450, 210).
    EXPECT_EQ(q->getX(), 400 + 50);
    EXPECT_EQ(q->getY(), 240 - 30);
    // Following the mouse would put the top at 540 and the bottom at 780. The move is refused
    // rather than clamped, so y stays 210 and not 480.
    move(gx + 50, gy + 300);  // its bottom would pass 720: it stays
    poll(*q);
    EXPECT_EQ(q->getY(), 210);
    // The move and the release arrive in the same frame. The last 10 pixels still count, so x ends
    // at 460, and the release is used up by the drag although it is over the yes button.
    move(gx + 60, gy - 30);
    release(gx + 60, gy - 30);
    frame();
    EXPECT_EQ(q->update(), 0);
    EXPECT_EQ(input->mouseLeft, 0);  // no click left for other widgets
    EXPECT_TRUE(q->open);
    EXPECT_EQ(q->getX(), 460);
    EXPECT_FALSE(q->isDragging());
}

TEST_F(DialogTest, ShortPressIsAClick) {
    auto q = createYesNoDialog(gui(), "Go?", 24);
    frame();  // opening clears the input; the mouse wakes at the next poll
    const Button& no = q->getNoButton();
    move(no.x + 5, no.y + 5);
    press(no.x + 5, no.y + 5);
    poll(*q);
    poll(*q);
    release(no.x + 5, no.y + 5);
    EXPECT_EQ(poll(*q), YesNoDialog::ANSWER_NO);
    EXPECT_EQ(q->getX(), 400);
}

// The second line is the longer one: 8 characters of 12 give 96. A right click leaves the message
// open; a left click anywhere or the decide key closes it, and open() shows the same object again.
TEST_F(DialogTest, MessageTextWidthAndDismissal) {
    auto m = createInfoDialog(gui(), "abc\n12345678", 24);
    EXPECT_TRUE(m->isOpen);
    EXPECT_EQ(m->getTextWidth(), 96);
    EXPECT_EQ(m->getTextX(), m->getX() + (480 - 96) / 2);
    EXPECT_EQ(m->getTextY(), m->getY() + 40);
    rightClick(10, 10);
    frame();
    m->update();
    EXPECT_TRUE(m->isOpen);
    clickAt(10, 10);
    frame();
    m->update();
    EXPECT_FALSE(m->isOpen);
    m->open("again", 24);
    tap(DIK_Z);
    frame();
    m->update();
    EXPECT_FALSE(m->isOpen);
}

// The button pictures are written before the dialog is constructed, so they exist when it loads
// them. Range, size and title are then set by hand in place of a caller; textWidth is five letters
// of 12 for "Count".
class NumberTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* name : {"number_ok.dds", "number_cancel.dds", "number_max.dds", "number_clear.dds", "plus.dds",
                                 "plus10.dds", "minus.dds", "minus10.dds"})
            writePicture(name, 40, 24);
        dialog = std::make_unique<NumberDialog>(gui());
        dialog->open = true;
        dialog->minimum = 1;
        dialog->maximum = 99;
        dialog->width = 320;
        dialog->height = 140;
        dialog->title = "Count";
        dialog->textWidth = 5 * 12;
        dialog->setPosition(100, 100);
    }
    std::unique_ptr<NumberDialog> dialog;
};

TEST_F(NumberTest, StepsStayWithinTheRange) {
    struct Case {
        const char* what;
        int from;
        std::function<void()> act;
        int to;
    };
    // The wheel steps by 10 and the arrow keys by 1, both held to 1..99: 95 + 10 becomes 99 and 5
    // - 10 becomes 1. Clear is the exception and gives 0, below the minimum.
    const Case cases[] = {
        {"+10 near the top", 95, [] { testsupport::pushWheel(1); }, 99},
        {"-10 near the bottom", 5, [] { testsupport::pushWheel(-1); }, 1},
        {"+1 at the top", 99, [this] { tap(DIK_UP); }, 99},
        {"-1", 50, [this] { tap(DIK_DOWN); }, 49},
        {"clear", 50, [this] { tap(DIK_C); }, 0},
        {"max", 50,
         [this] { clickAt(dialog->getButton(NumberDialog::MAX).x + 2, dialog->getButton(NumberDialog::MAX).y + 2); },
         99},
    };
    for (const Case& c : cases) {
        dialog->value = c.from;
        c.act();
        frame();
        EXPECT_EQ(dialog->update(), NumberDialog::kStillOpen) << c.what;
        EXPECT_EQ(dialog->value, c.to) << c.what;
    }
    EXPECT_EQ(dialog->getButton(NumberDialog::PLUS1).x, 100 + 128);
    // The value confirmed here is the 99 left by the "max" case, so that case has to stay last in
    // the table.
    tap(DIK_Z);
    frame();
    EXPECT_EQ(dialog->update(), 99);
    EXPECT_FALSE(dialog->open);
    // A closed dialog also returns kStillOpen, so that result alone does not tell whether it is
    // open. Cancel is different: it returns 0.
    EXPECT_EQ(dialog->update(), NumberDialog::kStillOpen);
    dialog->open = true;
    tap(DIK_X);
    frame();
    EXPECT_EQ(dialog->update(), 0);
    dialog->open = true;
    device->clearLog();
    dialog->draw();
    EXPECT_GE(device->draws.size(), 8u);
}

}  // namespace

namespace {

TEST_F(DialogTest, MessageWithoutPictureOpensAtTheMiddle) {
    std::filesystem::remove(env->folder("image") / "dialog.png");
    // Drops whatever the file manager has cached, so that the removed picture is not still served
    // from there.
    g_fileManager.clearCache();
    auto m = createInfoDialog(gui(), "hi", 24);
    frame();
    // With no picture the size is 0, and centring gives 1280 / 2 and 720 / 2. The message can
    // still be dismissed, because the click need not hit the dialog.
    EXPECT_EQ(m->getWidth(), 0);
    EXPECT_EQ(m->getX(), 640);
    EXPECT_EQ(m->getY(), 360);
    clickAt(5, 5);
    frame();
    m->update();
    EXPECT_FALSE(m->isOpen);
}

}  // namespace
