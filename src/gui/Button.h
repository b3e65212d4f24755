#pragma once
// The picture button of dialogs and system screens: normal, hover and pressed
// pictures (and an optional disabled one), a pressed state that each click
// flips, a click sound, a blinking focus frame for keyboard use and a tooltip
// shown once the mouse has rested on it. Polled: update, then draw.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiContext.h"

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void onPressedChanged(int id, bool pressed) = 0;
    virtual void onHoverChanged(int id, bool hover) = 0;
};

class Button {
public:
    static constexpr int kTooltipDelay = 500;  // ms of hovering before the tooltip shows
    static constexpr int kTooltipFontSize = 15;
    static constexpr int kTooltipHeight = 35;
    static constexpr int kPulsePeriod = 150;

    // A picture that cannot be read (normal or hover) is fatal; a missing
    // pressed picture is replaced by the hover picture.
    Button(const GuiContext& gui, int x, int y, const std::string& normal, const std::string& pressed,
           const std::string& hover);
    virtual ~Button();
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    // True when clicked (or activated by the decide key with the focus) this frame.
    bool update();
    void draw();
    void setPressed(bool pressed);
    void setHover(bool hover);
    // Takes the picture (category "image") shown while the button is disabled.
    void setDisabledImage(const std::string& file);
    void addListener(ButtonListener* listener) { m_listeners.push_back(listener); }
    void setPosition(int x, int y) {
        this->x = x;
        this->y = y;
    }

    bool isPressed() const { return m_pressed; }
    bool isHover() const { return m_hover; }
    int getCurrentImage() const { return m_current; }
    int getNormalImage() const { return m_normal; }
    int getHoverImage() const { return m_hoverImage; }
    int getPressedImage() const { return m_pressedImage; }
    int getDisabledImage() const { return m_disabled; }
    uint32_t getHoverStart() const { return m_hoverStart; }
    // The shared pulse of the focus frames (0 .. 150).
    static int getPulseCounter() { return s_pulse; }

    // Read and written by owners.
    int id = 0;
    int x, y;
    int width = 0, height = 0;
    bool focus = false;
    bool enabled = true;
    uint32_t color = 0xFFFFFFFF;
    std::string tooltip;

protected:
    // A button without pictures (the text button).
    Button(const GuiContext& gui, int x, int y, int width, int height);
    void refreshImage();
    void click();

    GuiContext m_gui;

private:
    int m_normal = -1, m_hoverImage = -1, m_pressedImage = -1, m_disabled = -1;
    int m_current = -1;
    std::string m_normalName, m_pressedName, m_hoverName;
    bool m_pressed = false, m_hover = false;
    uint32_t m_hoverStart = 0;  // ms of the program timer; 0 = none
    std::vector<ButtonListener*> m_listeners;
    static int s_pulse;
};

// "button_<name>.png", its "p" pressed and "u" hover pictures, and the
// "_dis" picture when that file exists.
std::unique_ptr<Button> createButton(const GuiContext& gui, const std::string& name, int x, int y);
