#pragma once
// The text of a dialog box: its glyph texture, made for the font size each time
// a text is set, and the place of the text centred across the box below its top.
#include <string>

#include "gui/GuiContext.h"

class FreeTypeTexture;

class DialogMessage {
public:
    explicit DialogMessage(const GuiContext& gui) : m_gui(gui) {}
    ~DialogMessage();
    DialogMessage(const DialogMessage&) = delete;
    DialogMessage& operator=(const DialogMessage&) = delete;

    // Takes the text and makes its glyphs; the input's states are cleared, so
    // the press that opened the dialog does not also answer it.
    void set(const std::string& text, int fontSize);
    // Centres the text across a box of that width at (x, y).
    void place(int x, int y, int boxWidth);
    // Gives the glyph texture back; safe twice.
    void release();
    void draw();

    const std::string& text() const { return m_text; }
    int width() const { return m_width; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    bool hasGlyphs() const { return m_glyphs != nullptr; }

private:
    GuiContext m_gui;
    std::string m_text;
    int m_width = 0, m_x = 0, m_y = 0;
    FreeTypeTexture* m_glyphs = nullptr;
};

// Bytes of the longest line x font size / 2.
int dialogTextWidth(const std::string& text, int fontSize);
