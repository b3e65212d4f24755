#pragma once
// The visible part of a text entry: the edited text, the composition with the
// part being converted, the input method's state and a blinking caret. Its
// owner switches it on, updates and draws it every frame until update()
// reports the end of the entry, then takes the text.

#include <cstdint>
#include <string>

class InputDevice;
class IMEManager;

// What the view draws with; the owner hands in one over the graphics code.
class InputTextPainter {
public:
    virtual ~InputTextPainter() = default;
    // The size of an image of the image registry.
    virtual void imageSize(int imageNo, int& w, int& h) = 0;
    virtual void drawImage(int imageNo, int x, int y, int w, int h) = 0;
    virtual void fillBox(int x, int y, int w, int h, std::uint32_t argb) = 0;
    // A Shift-JIS text with its top-left corner at (x, y); argb 0 draws in the
    // painter's default colour.
    virtual void drawText(const std::string& sjis, int x, int y, int size, std::uint32_t argb) = 0;
};

class InputTextView {
public:
    static constexpr int kBlinkTime = 800;  // ms between caret toggles

    InputTextView(InputDevice* input, IMEManager* ime, InputTextPainter* painter, int x, int y, int fontSize);
    ~InputTextView();

    void setBackground(int imageNo) {
        m_background = imageNo;
        m_drawBackground = imageNo >= 0;
    }
    void setTitle(const std::string& sjis, int x, int y) {
        m_title = sjis;
        m_titleX = x;
        m_titleY = y;
    }

    // Switches the view and the text entry on with an empty text.
    void start();
    // 0 while editing, 1 finished (Enter), 2 cancelled (Escape).
    int update();
    void draw();
    std::string getText() const { return m_text; }
    bool isActive() const { return m_active; }
    bool isCaretVisible() const { return m_caretVisible; }

private:
    InputDevice* m_input;
    IMEManager* m_ime;
    InputTextPainter* m_painter;
    int m_x, m_y, m_fontSize;
    int m_background = -1;
    bool m_drawBackground = false;
    std::string m_title;
    int m_titleX = 0, m_titleY = 0;
    std::string m_text;
    bool m_active = false;
    int m_lastToggle = 0;
    bool m_caretVisible = false;
};
