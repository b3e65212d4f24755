/*
 * Runs a set of named menus together with the dialogs that can lie over them: a yes/no question, a
 * message, a text input and a number input. update() serves the dialogs first, and the menus get
 * the input only when no dialog is there; results go to the listener under the name given at
 * opening. Menus are closed by a mark and removed at the start of the next update, so the list
 * does not shrink while it is walked. Questions and messages that arrive while one is showing wait
 * in queues.
 */
#include "gui/LevelMenu.h"

#include <algorithm>

#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "graphics/WindowImageDraw.h"
#include "input/InputDevice.h"

LevelMenu::LevelMenu(int x, int y, LevelMenuListener* listener, const GuiContext& gui, int fontSize)
    : m_listener(listener),
      m_gui(gui),
      m_x(x),
      m_y(y),
      m_fontSize(fontSize),
      m_captionFrame(std::make_unique<WindowImageDraw>(gui.graphic, "window_blue2.png")) {
    m_captionText =
        FreeTypeTexture::getInstance(m_gui.graphic, fontSize, __FILE__, __LINE__, 1024, 1, 0xFF000000, 0xFFFFFFFF);
    m_numberPicture = m_gui.images.addImage("number_han2.png", 0, 0, nullptr, 0);
}

LevelMenu::~LevelMenu() {
    for (auto& m : m_menus) m->closeRequested = true;
    clear();
    FreeTypeTexture::releaseInstance(m_captionText);
    m_gui.images.removeImage(m_numberPicture);
}

// Builds a dialog sized to its items: at font size 24 a longest text of 10 bytes gives a width of
// 12 * 10 = 120. The returned pointer stays owned by the menu list.
PageSelectDialog* LevelMenu::openMenu(const std::string& name, const std::vector<PageSelectItem>& items, int fontSize,
                                      int x, int maxRows) {
    const int count = int(items.size());
    // An empty menu still has one row, so no page arithmetic divides by zero.
    const int rows = std::max(std::min(count, maxRows), 1);
    const bool paging = count >= maxRows;
    std::size_t longest = 0;
    bool hasSecond = false;
    for (const PageSelectItem& item : items) {
        longest = std::max(longest, item.text.size());
        hasSecond = hasSecond || !item.second.empty();
    }
    auto dialog = std::make_unique<PageSelectDialog>(m_gui, rows, fontSize / 2 * int(longest), fontSize, kTextureSize);
    dialog->setItems(items, 0, nullptr);
    dialog->infoLineOption = hasSecond;
    dialog->setPosition(x, kMenuY);
    dialog->pageButtonsOption = paging;
    dialog->listener = this;
    PageSelectDialog* result = dialog.get();
    for (auto& m : m_menus) {
        // Opening a name again swaps the dialog inside its entry, which keeps its place in the
        // drawing order. The old dialog is destroyed here, so pointers to it from an earlier call
        // end.
        if (m->name == name && m->dialog) {
            m->dialog = std::move(dialog);
            return result;
        }
    }
    auto entry = std::make_unique<MenuEntry>();
    entry->dialog = std::move(dialog);
    entry->name = name;
    m_menus.push_back(std::move(entry));
    return result;
}

PageSelectDialog* LevelMenu::openMenuFromStrings(const std::string& name, const std::vector<std::string>& texts,
                                                 int x) {
    std::vector<PageSelectItem> items;
    for (const std::string& t : texts) {
        // Only the first '#' splits: "Load#slot#1" becomes "Load" with the second text "slot#1".
        const std::size_t hash = t.find('#');
        if (hash == std::string::npos) items.push_back({t, ""});
        else items.push_back({t.substr(0, hash), t.substr(hash + 1)});
    }
    return openMenu(name, items, kDefaultFontSize, x, kDefaultMaxRows);
}

PageSelectDialog* LevelMenu::openSimpleMenu(const std::array<std::string, 5>& texts) {
    return openMenuFromStrings("menu", std::vector<std::string>(texts.begin(), texts.end()), 50);
}

bool LevelMenu::closeMenu(const std::string& name) {
    for (auto& m : m_menus) {
        if (m->name == name) {
            // Only marked: the menu can still be found and drawn until updateDialogs removes it.
            m->closeRequested = true;
            return true;
        }
    }
    return false;
}

// The menus go at the next update, but the captions and their frame are emptied at once. Open
// questions and messages are left alone.
void LevelMenu::closeAll() {
    for (auto& m : m_menus) m->closeRequested = true;
    m_captionFrame->getVertices().clear();
    m_captionText->clear();
    captions.clear();
}

PageSelectDialog* LevelMenu::findMenu(const std::string& name) const {
    for (const auto& m : m_menus)
        if (m->name == name) return m->dialog.get();
    return nullptr;
}

void LevelMenu::openQuestion(const std::string& name, const std::string& text, int fontSize, int value) {
    m_yesNoName = name;
    m_yesNo = createYesNoDialog(m_gui, text, fontSize);
    m_yesNo->value = value;
}

void LevelMenu::askYesNo(const std::string& name, const std::string& text, int fontSize) {
    if (m_yesNo) m_questions.emplace_back(name, text);
    else openQuestion(name, text, fontSize, 0);
}

void LevelMenu::showInfo(const std::string& text) {
    if (m_info) m_messages.push_back(text);
    else m_info = createInfoDialog(m_gui, text, kDefaultFontSize);
}

void LevelMenu::attachNumberDialog(std::unique_ptr<NumberDialog> dialog, const std::string& name) {
    // Takes ownership; a number dialog still open is destroyed without a call to the listener.
    m_number = std::move(dialog);
    m_numberName = name;
}

void LevelMenu::attachTextView(std::unique_ptr<InputTextView> view, const std::string& name) {
    m_textView = std::move(view);
    m_textViewName = name;
}

// Serves one dialog per frame, in the order question, message, text, number; those further down
// wait. The frame in which a dialog closes still counts as busy, so the same press does not reach
// the menus.
int LevelMenu::updateDialogs() {
    std::erase_if(m_menus, [](const std::unique_ptr<MenuEntry>& m) { return m->closeRequested; });
    // With dialogs switched off, update() gets DIALOGS_NONE and leaves the menus without input
    // too. Marked menus have already been removed by then.
    if (!dialogsEnabled) return DIALOGS_NONE;
    if (m_yesNo) {
        const int answer = m_yesNo->update();
        if (answer == YesNoDialog::ANSWER_NONE) return DIALOGS_BUSY;
        // The dialog stays alive through the call: the listener may look at it.
        std::unique_ptr<YesNoDialog> done = std::move(m_yesNo);
        if (m_listener) m_listener->onYesNo(done.get(), m_yesNoName, answer == YesNoDialog::ANSWER_YES);
        done.reset();
        // m_yesNo was emptied before the call, so a question asked by the listener opens at once.
        // The queue then waits until that one is answered.
        if (!m_questions.empty() && !m_yesNo) {
            const YesNoRequest next = m_questions.front();
            m_questions.pop_front();
            openQuestion(next.name, next.text, kDefaultFontSize, next.value);
        }
        return DIALOGS_BUSY;
    }
    if (m_info) {
        m_info->update();
        if (m_info->isOpen) return DIALOGS_BUSY;
        m_info.reset();
        if (!m_messages.empty()) {
            // The front text is passed on before pop_front destroys it.
            m_info = createInfoDialog(m_gui, m_messages.front(), kDefaultFontSize);
            m_messages.pop_front();
        }
        return DIALOGS_BUSY;
    }
    if (m_textView) {
        const int r = m_textView->update();
        if (r == 1 || r == 2) {
            const std::string text = m_textView->getText();
            // Result 1 hands over the text, 2 a null pointer. The text is a local copy, so the
            // pointer holds only during the call.
            if (m_listener) m_listener->onTextInput(m_textView.get(), m_textViewName, r == 1 ? &text : nullptr);
            m_textView.reset();
        }
        return DIALOGS_BUSY;
    }
    if (m_number) {
        const int r = m_number->update();
        if (r == NumberDialog::kStillOpen && m_number->open) return DIALOGS_BUSY;
        // Released before the call, so the listener can attach the next number dialog without
        // losing it here. Only results above 0 are reported.
        m_number.reset();
        if (r > 0 && m_listener) m_listener->onNumber(m_numberName, r);
        return DIALOGS_BUSY;
    }
    return m_menus.empty() ? DIALOGS_NONE : DIALOGS_MENUS_ONLY;
}

bool LevelMenu::updateMenu(MenuEntry& entry) {
    PageSelectDialog* dialog = entry.dialog.get();
    if (!dialog || !dialog->shown) return false;
    InputDevice& in = m_gui.input;
    const std::string name = entry.name;  // the listener may reopen menus
    bool keep = true;
    switch (dialog->update()) {
        case PageSelectDialog::RESULT_DECIDED: {
            in.clear();
            // Shown again before the listener is asked, so a menu it wants to keep stays usable; a
            // false answer marks it for closing below.
            dialog->show();
            const char* text = dialog->getSelectedText();
            if (m_listener) keep = m_listener->onSelect(dialog, name, text ? text : "", dialog->cursor);
            break;
        }
        case PageSelectDialog::RESULT_CANCELLED:
            in.clear();
            dialog->show();
            // Cancelling is reported through the same call, with an empty text and index -1.
            if (m_listener) keep = m_listener->onSelect(dialog, name, "", -1);
            break;
        case PageSelectDialog::RESULT_BUTTON:
            dialog->show();
            if (m_listener && dialog->buttonIndex < int(dialog->rowButtons.size()))
                m_listener->onButton(name, dialog->rowButtons, dialog->rowButtons[std::size_t(dialog->buttonIndex)],
                                     dialog->buttonIndex);
            break;
        default:
            return false;
    }
    if (!keep) closeMenu(name);
    return true;
}

bool LevelMenu::update() {
    switch (updateDialogs()) {
        case DIALOGS_NONE:
            return false;
        case DIALOGS_BUSY:
            return true;
        default:
            break;
    }
    // By index: a listener may open further menus while the list is walked.
    for (std::size_t i = 0; i < m_menus.size(); ++i)
        if (m_menus[i]->active) updateMenu(*m_menus[i]);
    // True as long as there are menus, even if none of them reacted in this frame.
    return true;
}

// The order sets what covers what: captions, then menus, then the dialogs, with the message on
// top.
void LevelMenu::draw() {
    m_captionFrame->draw();
    for (const Caption& c : captions) m_captionText->addString(c.x, c.y, c.text.c_str(), 0, 0);
    m_captionText->draw();
    for (auto& m : m_menus)
        if (m->dialog) m->dialog->draw();
    if (m_number) m_number->draw();
    if (m_textView) m_textView->draw();
    if (m_yesNo) m_yesNo->draw();
    if (m_info) m_info->draw();
}

// Destroys the menus at once instead of marking them, and drops waiting questions and messages
// unanswered.
void LevelMenu::clear() {
    m_menus.clear();
    m_yesNo.reset();
    m_questions.clear();
    m_info.reset();
    m_messages.clear();
    m_number.reset();
}

void LevelMenu::onCursor(PageSelectDialog* dialog, int oldIndex, int newIndex) {
    if (!m_listener) return;
    // The dialog reports only itself, so its menu name is looked up by pointer; a dialog not in
    // the list is not passed on.
    for (auto& m : m_menus) {
        if (m->dialog.get() == dialog) {
            m_listener->onCursor(m->name, dialog, oldIndex, newIndex);
            return;
        }
    }
}
