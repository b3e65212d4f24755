/*
 * Sets, places and draws the text of a dialog box. set() has to come before place(), because the
 * centring uses the width that set() works out, and draw() shows nothing until set() has made the
 * glyphs.
 */
#include "gui/DialogMessage.h"

#include <algorithm>

#include "core/StringUtil.h"
#include "graphics/FreeTypeTexture.h"
#include "input/InputDevice.h"

namespace {
constexpr int kTextureSize = 512;
constexpr int kTextTop = 40;
}  // namespace

int dialogTextWidth(const std::string& text, int fontSize) {
    std::size_t longest = 0;
    for (const std::string& line : splitString(text, '\n')) longest = std::max(longest, line.size());
    // Half a font size is allowed per byte, so a double-byte character counts as a full one: four
    // bytes at size 24 give 4 * 24 / 2 = 48.
    return int(longest) * fontSize / 2;
}

DialogMessage::~DialogMessage() { release(); }

void DialogMessage::set(const std::string& text, int fontSize) {
    m_text = text;
    m_gui.input.clear();
    FreeTypeTexture::releaseInstance(m_glyphs);
    m_glyphs = FreeTypeTexture::getInstance(m_gui.graphic, fontSize, __FILE__, __LINE__, kTextureSize, 1, 0xFF000000,
                                            0xFFFFFFFF);
    m_width = dialogTextWidth(text, fontSize);
}

void DialogMessage::place(int x, int y, int boxWidth) {
    m_x = x + (boxWidth - m_width) / 2;
    m_y = y + kTextTop;
}

void DialogMessage::release() {
    FreeTypeTexture::releaseInstance(m_glyphs);
    m_glyphs = nullptr;
}

void DialogMessage::draw() {
    if (m_glyphs == nullptr) return;
    m_glyphs->addString(m_x, m_y, m_text.c_str(), -1, 0);
    m_glyphs->draw();
}
