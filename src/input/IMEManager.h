#pragma once
// A one-line text editor for names, fed by the window's key and text events
// and by the system's input method: typed and committed text, the composition
// being converted, caret moves and deletion, and Enter or Escape to finish.
// Texts are Shift-JIS; the caret and all lengths count bytes, and the caret
// always stands on a character boundary.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

class IMEManager {
public:
    static constexpr int kCompositionSize = 512;  // bytes, with the terminating NUL
    // Attribute of a composition byte inside the part being converted.
    static constexpr std::uint8_t ATTR_INPUT = 0;
    static constexpr std::uint8_t ATTR_TARGET_CONVERTED = 1;

    // Text entry starts switched off (the input method then composes nothing).
    IMEManager();
    ~IMEManager();
    IMEManager(const IMEManager&) = delete;
    IMEManager& operator=(const IMEManager&) = delete;

    // Switches text entry on with an empty text, or off.
    void start();
    void stop();
    bool isActive() const { return m_active; }

    // Every input event of the window; only text entry's keys and text are used.
    void onEvent(const platform::InputEvent& e);

    void insertText(const char* bytes, int length);
    void deleteAtCaret();
    bool caretRight();
    bool caretLeft();

    // Where the input method shows its candidates, in window coordinates.
    void setCandidateArea(int x, int y, int w, int h);

    const std::string& getText() const { return m_text; }
    int getCaret() const { return m_caret; }
    // 0 editing, 1 finished with Enter, 2 cancelled with Escape.
    int getResult() const { return m_result; }
    bool isComposing() const { return m_composing; }
    const std::string& getComposition() const { return m_composition; }
    // Clause start offsets into the composition, ending with its length.
    const std::vector<int>& getClauses() const { return m_clauses; }
    const std::vector<std::uint8_t>& getAttributes() const { return m_attributes; }
    int getCompositionCursor() const { return m_compositionCursor; }
    // Whether the composition cursor moved since the last call.
    bool takeCursorMoved();

    int maxLength = 30;

private:
    void setComposition(const std::string& utf8, int start, int length);
    void clearComposition();

    bool m_active = false;
    bool m_composing = false;
    std::string m_text;
    int m_caret = 0;
    int m_result = 0;
    bool m_enterDown = false, m_escapeDown = false;
    std::string m_composition;
    std::vector<int> m_clauses;
    std::vector<std::uint8_t> m_attributes;
    int m_compositionCursor = 0;
    bool m_cursorMoved = false;
};
