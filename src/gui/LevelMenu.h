#pragma once
// The menu controller of a scene: named list menus side by side, one yes/no
// question and one message at a time with queues of further ones, and slots
// for a number dialog and a text entry the owner may attach. Polls them in a
// fixed priority and reports every outcome to its listener.
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiContext.h"
#include "gui/InfoDialog2.h"
#include "gui/LevelMenuListener.h"
#include "gui/NumberDialog.h"
#include "gui/PageSelectDialog.h"
#include "gui/YesNoDialog.h"
#include "input/InputTextView.h"

class FreeTypeTexture;
class WindowImageDraw;

struct YesNoRequest {
    YesNoRequest(const std::string& name_, const std::string& text_) : name(name_), text(text_) {}
    std::string name;
    std::string text;
    int value = 0;
};

class LevelMenu : public PageSelectListener {
public:
    enum DialogState : int { DIALOGS_NONE = 0, DIALOGS_BUSY = 1, DIALOGS_MENUS_ONLY = 99 };
    static constexpr int kMenuY = 50;
    static constexpr int kDefaultFontSize = 24;
    static constexpr int kDefaultMaxRows = 10;
    static constexpr int kTextureSize = 512;

    struct MenuEntry {
        std::unique_ptr<PageSelectDialog> dialog;
        std::string name;
        bool active = true;
        bool closeRequested = false;
    };
    struct Caption {
        std::string text;
        int x = 0, y = 0;
    };

    LevelMenu(int x, int y, LevelMenuListener* listener, const GuiContext& gui, int fontSize);
    virtual ~LevelMenu();
    LevelMenu(const LevelMenu&) = delete;
    LevelMenu& operator=(const LevelMenu&) = delete;

    // Opens, or replaces in place, the named menu at (x, 50).
    PageSelectDialog* openMenu(const std::string& name, const std::vector<PageSelectItem>& items, int fontSize, int x,
                               int maxRows);
    // "shown#second" texts; font size 24, at most 10 rows.
    PageSelectDialog* openMenuFromStrings(const std::string& name, const std::vector<std::string>& texts, int x);
    PageSelectDialog* openSimpleMenu(const std::array<std::string, 5>& texts);
    bool closeMenu(const std::string& name);
    void closeAll();
    PageSelectDialog* findMenu(const std::string& name) const;
    void askYesNo(const std::string& name, const std::string& text, int fontSize);
    void showInfo(const std::string& text);
    // The owner hands over a number dialog or a text entry (owned from then on).
    void attachNumberDialog(std::unique_ptr<NumberDialog> dialog, const std::string& name);
    void attachTextView(std::unique_ptr<InputTextView> view, const std::string& name);

    bool update();
    int updateDialogs();
    bool updateMenu(MenuEntry& entry);
    void draw();
    void clear();

    void onCursor(PageSelectDialog* dialog, int oldIndex, int newIndex) override;

    const std::vector<std::unique_ptr<MenuEntry>>& getMenus() const { return m_menus; }
    YesNoDialog* getYesNo() const { return m_yesNo.get(); }
    InfoDialog2* getInfo() const { return m_info.get(); }
    std::size_t getQueuedQuestions() const { return m_questions.size(); }
    std::size_t getQueuedMessages() const { return m_messages.size(); }

    bool dialogsEnabled = true;
    std::vector<Caption> captions;
    WindowImageDraw* getCaptionFrame() const { return m_captionFrame.get(); }

private:
    void openQuestion(const std::string& name, const std::string& text, int fontSize, int value);

    LevelMenuListener* m_listener;
    GuiContext m_gui;
    int m_x, m_y, m_fontSize;
    std::vector<std::unique_ptr<MenuEntry>> m_menus;
    std::unique_ptr<YesNoDialog> m_yesNo;
    std::string m_yesNoName;
    std::deque<YesNoRequest> m_questions;
    std::unique_ptr<InfoDialog2> m_info;
    std::deque<std::string> m_messages;
    std::unique_ptr<NumberDialog> m_number;
    std::string m_numberName;
    std::unique_ptr<InputTextView> m_textView;
    std::string m_textViewName;
    std::unique_ptr<WindowImageDraw> m_captionFrame;
    FreeTypeTexture* m_captionText = nullptr;
    int m_numberPicture = -1;
};
