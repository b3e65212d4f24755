#pragma once
// The rows of a scenario choice (or one alert text) in rounded windows
// centred on the screen, chosen with the mouse or the keys.
// LATER: the paged selection list and the information dialog take this over.

#include <string>
#include <vector>

#include "gui/GuiContext.h"

class FreeTypeTexture;

class ChoiceMenu {
public:
    static constexpr int kRowHeight = 30;

    // An alert takes any click or decide key and has no cursor.
    ChoiceMenu(const GuiContext& gui, std::vector<std::string> rows, int columnWidth, bool alert);
    ~ChoiceMenu();
    ChoiceMenu(const ChoiceMenu&) = delete;
    ChoiceMenu& operator=(const ChoiceMenu&) = delete;

    void setPosition(int x, int y);
    // 1 when a row was decided (the alert closed), else 0.
    int update();
    void draw();
    int cursor() const { return m_cursor; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    int rowTop(int row) const;

private:
    int rowAt(int mouseX, int mouseY) const;

    GuiContext m_gui;
    std::vector<std::string> m_rows;
    int m_width;
    bool m_alert;
    int m_x = 0, m_y = 0;
    int m_cursor = 0;
    FreeTypeTexture* m_text = nullptr;
};
