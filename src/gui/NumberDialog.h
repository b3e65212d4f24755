#pragma once
// Sets a number within a range with eight picture buttons, the arrow and page
// keys and the wheel.
#include <array>
#include <memory>
#include <string>

#include "gui/Button.h"
#include "gui/DragBase.h"
#include "gui/GuiContext.h"

class TiledFrame;

class NumberDialog : public DragBase {
public:
    enum Key : int { OK, CANCEL, MAX, CLEAR, PLUS1, PLUS10, MINUS1, MINUS10, KEY_COUNT };
    static constexpr int kStillOpen = -1;

    explicit NumberDialog(const GuiContext& gui);
    ~NumberDialog() override;

    // The value when OK ends it, 0 when Cancel ends it, -1 otherwise (also while closed).
    int update();
    void draw();

    void setPosition(int x, int y) override;
    int getX() const override { return x; }
    int getY() const override { return y; }
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    Button& getButton(Key k) { return *m_buttons[std::size_t(k)]; }

    // Filled by the opener before setPosition.
    bool open = false;
    int x = 0, y = 0, width = 0, height = 0;
    int minimum = 0, maximum = 0, value = 0;
    int step = 10;
    std::string title;
    int fontSize = 24;
    int textWidth = 0;
    int titleX = 0, titleY = 0;
    std::unique_ptr<TiledFrame> frame;  // optional
    int picture = -1;                   // optional, the owner's

private:
    int close(Key button, int result);

    GuiContext m_gui;
    std::array<std::unique_ptr<Button>, KEY_COUNT> m_buttons;
};
