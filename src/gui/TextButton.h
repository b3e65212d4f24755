#pragma once
// A button without pictures that draws its label in the colour of its state.
#include <string>

#include "gui/Button.h"

class TextButton : public Button {
public:
    // Width 0: as wide as the label (half the font size per byte).
    TextButton(const GuiContext& gui, const std::string& label, int x, int y, int width, int height, int fontSize,
               uint32_t normal, uint32_t outline, uint32_t hover, uint32_t pressed);
    ~TextButton() override = default;

    void draw();

    std::string label;
    int fontSize;
    int labelWidth, labelHeight;
    uint32_t normalColor, outlineColor, hoverColor, pressedColor;
};
