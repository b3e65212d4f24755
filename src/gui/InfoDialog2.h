#pragma once
// A message shown until the player clicks anywhere or presses the decide key.
#include <memory>
#include <string>

#include "gui/AfterMoveMousePosition.h"
#include "gui/DialogMessage.h"
#include "gui/DragBase.h"
#include "gui/GuiContext.h"

class InfoDialog2 : public DragBase, public AfterMoveMousePosition {
public:
    explicit InfoDialog2(const GuiContext& gui);
    ~InfoDialog2() override;

    // Empty names leave a slot without a picture.
    void setImages(const std::string& extra1, const std::string& extra2);
    bool open(const std::string& text, int fontSize);
    void update();
    void draw();
    // The picture drawn and measured: the default one, set by every opener.
    void useDefaultBackground() { m_current = m_default; }

    void setPosition(int x, int y) override;
    int getX() const override { return m_x; }
    int getY() const override { return m_y; }
    int getWidth() const override { return m_width; }
    int getHeight() const override { return m_height; }
    int getTextX() const { return m_message.x(); }
    int getTextY() const { return m_message.y(); }
    int getTextWidth() const { return m_message.width(); }
    const std::string& getMessage() const { return m_message.text(); }

    bool isOpen = false;

private:
    GuiContext m_gui;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_default = -1, m_extra1 = -1, m_extra2 = -1;
    std::string m_extra1Name, m_extra2Name;
    int m_current = -1;
    DialogMessage m_message;
};

std::unique_ptr<InfoDialog2> createInfoDialog(const GuiContext& gui, const std::string& text, int fontSize);
