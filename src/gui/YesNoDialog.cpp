/*
 * Asks one question and turns the pointer, the arrow keys and the decide key into an answer.
 * setMessage measures, centres and opens the box; update and draw do nothing while it is closed.
 * update returns ANSWER_NONE until a choice is made, then closes the box and returns that choice
 * once. focus ties the inputs together: pointer, keys and mouse buttons write it, and the
 * highlight and the decide key read it.
 */
#include "gui/YesNoDialog.h"

#include "core/Logger.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "input/InputDevice.h"

YesNoDialog::YesNoDialog(const GuiContext& gui, const std::string& background, const std::string& yesNormal,
                         const std::string& yesPressed, const std::string& yesHover, const std::string& noNormal,
                         const std::string& noPressed, const std::string& noHover)
    : DragBase(gui.input), AfterMoveMousePosition(gui.input), m_gui(gui), m_message(gui) {
    setBackground(background);
    setYesButton(yesNormal, yesPressed, yesHover);
    setNoButton(noNormal, noPressed, noHover);
}

YesNoDialog::~YesNoDialog() {
    Logger::print(&g_mainLog, "YesNoDialog destruct start");
    close();
    m_gui.images.removeImage(m_background);
    m_yes.reset();
    m_no.reset();
    Logger::print(&g_mainLog, "YesNoDialog destruct end");
}

void YesNoDialog::setBackground(const std::string& file) {
    m_backgroundName = file;
    m_gui.images.removeImage(m_background);
    m_background = file.empty() ? -1 : m_gui.images.addImage(file, 0, 0, nullptr, 0);
}

void YesNoDialog::setYesButton(const std::string& normal, const std::string& pressed, const std::string& hover) {
    m_yes.reset();
    // Made at 0, 0; setPosition gives the button its place, so a button replaced while the box is
    // open needs that call again.
    m_yes = std::make_unique<Button>(m_gui, 0, 0, normal, pressed, hover);
}

void YesNoDialog::setNoButton(const std::string& normal, const std::string& pressed, const std::string& hover) {
    m_no.reset();
    m_no = std::make_unique<Button>(m_gui, 0, 0, normal, pressed, hover);
}

bool YesNoDialog::setMessage(const std::string& text, int fontSize) {
    m_message.set(text, fontSize);
    if (m_background != -1) {
        m_width = m_gui.images.getImageWidth(m_background);
        m_height = m_gui.images.getImageHeight(m_background);
    } else {
        // Without a picture the question is a plain box around its text and buttons.
        m_width = m_message.width() * 6 / 5;
        // A message 200 wide with font size 20 gives a box of 240 by 120.
        m_height = fontSize * 6;
    }
    // Needs the size from above and must precede the pending position, which is read from the
    // placed yes button.
    setPosition((kScreenWidth - m_width) / 2, (kScreenHeight - m_height) / 2);
    m_yes->setPressed(false);
    m_no->setPressed(false);
    m_yes->setHover(focus == ANSWER_YES);
    m_no->setHover(focus == ANSWER_NO);
    pendingX = m_yes->x;
    pendingY = m_yes->y - 10;
    open = true;
    enableDrag();
    return true;
}

void YesNoDialog::setPosition(int x, int y) {
    m_x = x;
    m_y = y;
    m_message.place(x, y, m_width);
    const int half = m_width / 2;
    // Each button is centred in its half: with m_width 400 and buttons 80 wide, yes starts at x +
    // 60 and no at x + 260. A button height of 30 puts both at y + 100.
    m_yes->setPosition(x + (half - m_yes->width) / 2, y + 3 * m_yes->height + 10);
    m_no->setPosition(x + half + (half - m_no->width) / 2, y + 3 * m_no->height + 10);
}

void YesNoDialog::close() {
    m_message.release();
    open = false;
}

int YesNoDialog::answer(int result) {
    close();
    resetDrag();
    return result;
}

void YesNoDialog::moveCursorTo(const Button& b, bool centre) {
    m_gui.input.setCursorPosition(centre ? b.x + b.width / 2 : b.x, centre ? b.y + b.height / 2 : b.y, false);
}

int YesNoDialog::update() {
    // When updateDrag returns true the rest is skipped, so a drag cannot also click a button.
    if (!open || updateDrag()) return ANSWER_NONE;
    applyPendingMove();
    const bool yesClicked = m_yes->update();
    const bool noClicked = m_no->update();
    // A hovered button takes the focus before the arrow keys are read, so they toggle away from
    // the button under the pointer.
    if (m_yes->isHover()) focus = ANSWER_YES;
    else if (m_no->isHover()) focus = ANSWER_NO;
    InputDevice& in = m_gui.input;
    if (in.checkLeft() == BUTTON_RELEASED || in.checkRight() == BUTTON_RELEASED) {
        // With two choices both arrows do the same: swap the focus. The cursor is sent after it,
        // or the old button's hover would take the focus back in the next update.
        focus = focus == ANSWER_YES ? ANSWER_NO : ANSWER_YES;
        moveCursorTo(focus == ANSWER_YES ? *m_yes : *m_no, false);
    }
    m_yes->setHover(focus == ANSWER_YES);
    m_no->setHover(focus == ANSWER_NO);
    if (yesClicked) return answer(ANSWER_YES);
    if (noClicked) return answer(ANSWER_NO);
    if (in.checkA() == BUTTON_RELEASED) return answer(focus);
    // Reached only without a click or the decide key. The highlight was set above, so it shows the
    // new focus from the next update on.
    if (in.mouseRight == BUTTON_RELEASED) {
        focus = ANSWER_NO;
        moveCursorTo(*m_no, true);
        return ANSWER_NONE;
    }
    if (in.mouseLeft == BUTTON_RELEASED) {
        focus = ANSWER_YES;
        moveCursorTo(*m_yes, true);
    }
    return ANSWER_NONE;
}

void YesNoDialog::draw() {
    if (!open) return;
    if (m_background != -1) m_gui.images.drawImageAt(m_background, m_x, m_y);
    else m_gui.graphic.drawRect(m_x, m_y, m_width, m_height, kPlainBoxColor, true);
    m_yes->draw();
    m_no->draw();
    m_message.draw();
}

std::unique_ptr<YesNoDialog> createYesNoDialog(const GuiContext& gui, const std::string& text, int fontSize) {
    auto dialog =
        std::make_unique<YesNoDialog>(gui, "dialog.png", "button_yes.png", "button_yes_p.png", "button_yes_p.png",
                                      "button_no.png", "button_no_p.png", "button_no_p.png");
    dialog->setMessage(text, fontSize);
    return dialog;
}
