/*
 * Draws a label centred in the button's rectangle, in a colour chosen from the button's state. The
 * label's size is estimated once in the constructor, so a later change of label or fontSize needs
 * labelWidth and labelHeight set as well.
 */
#include "gui/TextButton.h"

#include "graphics/D3DFont.h"
#include "graphics/DirectGraphic.h"

namespace {
// Ten bytes at size 24 give 120 pixels.
int widthOf(const std::string& label, int fontSize) { return int(unsigned(label.size() * unsigned(fontSize)) / 2u); }
}  // namespace

TextButton::TextButton(const GuiContext& gui, const std::string& label_, int x, int y, int width, int height,
                       int fontSize_, uint32_t normal, uint32_t outline, uint32_t hover, uint32_t pressed)
    : Button(gui, x, y, width != 0 ? width : widthOf(label_, fontSize_), height),
      label(label_),
      fontSize(fontSize_),
      labelWidth(widthOf(label_, fontSize_)),
      labelHeight(fontSize_),
      normalColor(normal),
      outlineColor(outline),
      hoverColor(hover),
      pressedColor(pressed) {}

void TextButton::draw() {
    // Pressed is tested first, so it wins while the mouse is also over the button.
    const uint32_t c = isPressed() ? pressedColor : isHover() ? hoverColor : normalColor;
    D3DFont* font = m_gui.graphic.getFont(fontSize, 1);
    font->addText(x + (width - labelWidth) / 2, y + (height - labelHeight) / 2, label.c_str(), c, outlineColor, 0);
    font->drawTexts();
}
