#pragma once
// A question answered yes or no through two picture buttons; the mouse, the
// arrow keys and the decide key choose. Cancel does nothing here: the right
// button only moves the focus to no.
#include <memory>
#include <string>

#include "gui/AfterMoveMousePosition.h"
#include "gui/Button.h"
#include "gui/DialogMessage.h"
#include "gui/DragBase.h"
#include "gui/GuiContext.h"

class YesNoDialog : public DragBase, public AfterMoveMousePosition {
public:
    enum Answer : int { ANSWER_NONE = 0, ANSWER_YES = 1, ANSWER_NO = 2 };
    static constexpr uint32_t kPlainBoxColor = 0xE0203050;

    YesNoDialog(const GuiContext& gui, const std::string& background, const std::string& yesNormal,
                const std::string& yesPressed, const std::string& yesHover, const std::string& noNormal,
                const std::string& noPressed, const std::string& noHover);
    ~YesNoDialog() override;

    // Empty: no background picture (a plain box is drawn instead).
    void setBackground(const std::string& file);
    void setYesButton(const std::string& normal, const std::string& pressed, const std::string& hover);
    void setNoButton(const std::string& normal, const std::string& pressed, const std::string& hover);
    bool setMessage(const std::string& text, int fontSize);
    int update();
    void close();
    void draw();

    void setPosition(int x, int y) override;
    int getX() const override { return m_x; }
    int getY() const override { return m_y; }
    int getWidth() const override { return m_width; }
    int getHeight() const override { return m_height; }

    Button& getYesButton() { return *m_yes; }
    Button& getNoButton() { return *m_no; }
    int getTextX() const { return m_message.x(); }
    int getTextY() const { return m_message.y(); }
    int getTextWidth() const { return m_message.width(); }
    const std::string& getMessage() const { return m_message.text(); }

    bool open = false;
    int focus = ANSWER_YES;
    int value = 0;  // the owner's

private:
    int answer(int result);
    void moveCursorTo(const Button& b, bool centre);

    GuiContext m_gui;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_background = -1;
    std::string m_backgroundName;
    std::unique_ptr<Button> m_yes, m_no;
    DialogMessage m_message;
};

// A question on "dialog.png" with the "button_yes" and "button_no" pictures, already open.
std::unique_ptr<YesNoDialog> createYesNoDialog(const GuiContext& gui, const std::string& text, int fontSize);
