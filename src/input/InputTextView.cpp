/*
 * Runs a text entry on top of the input method and draws it with the owner's painter. start()
 * opens the entry, update() copies the edited text and the result from the input method each
 * frame, and draw() shows that text along with the composition it reads directly. The input method
 * runs only while m_active is set, so whichever of update() or the destructor ends the entry also
 * stops it.
 */
#include "input/InputTextView.h"

#include "input/IMEManager.h"
#include "input/InputDevice.h"

InputTextView::InputTextView(InputDevice* input, IMEManager* ime, InputTextPainter* painter, int x, int y, int fontSize)
    : m_input(input), m_ime(ime), m_painter(painter), m_x(x), m_y(y), m_fontSize(fontSize) {}

InputTextView::~InputTextView() {
    if (m_active) m_ime->stop();
}

void InputTextView::start() {
    m_active = true;
    m_text.clear();
    m_caretVisible = true;
    m_lastToggle = m_input->now();
    m_ime->start();
    // The input method's own window (its candidates) opens below the composition.
    const int s = m_fontSize;
    int x0, y0, x1, y1;
    m_input->logicalToWindow(m_x, m_y + s, x0, y0);
    // Both corners are mapped so that the area's size follows the window's scale; with size 24 and
    // maxLength 20 it is 240 x 24 logical pixels.
    m_input->logicalToWindow(m_x + s * m_ime->maxLength / 2, m_y + 2 * s, x1, y1);
    m_ime->setCandidateArea(x0, y0, x1 - x0, y1 - y0);
}

int InputTextView::update() {
    if (!m_active) return 0;
    // Copied before the result is checked, so getText() still returns the final text after the
    // entry has ended.
    m_text = m_ime->getText();
    int result = m_ime->getResult();
    if (result == 1 || result == 2) {
        m_active = false;
        m_ime->stop();
        m_input->clear();
        return result;
    }
    const int t = m_input->now();
    if (m_ime->takeCursorMoved()) {
        // Shown at once after the composition cursor moved.
        m_caretVisible = true;
        m_lastToggle = t;
    } else if (t - m_lastToggle >= kBlinkTime) {
        m_caretVisible = !m_caretVisible;
        m_lastToggle = t;
    }
    return 0;
}

void InputTextView::draw() {
    if (!m_active || !m_painter) return;
    const int s = m_fontSize;
    const int x = m_x, y = m_y;
    const int width = s * m_ime->maxLength;

    if (m_drawBackground) {
        int w = 0, h = 0;
        m_painter->imageSize(m_background, w, h);
        // A narrower image is enlarged in proportion: 100 x 20 at width 480 becomes 480 x 96. The
        // height must be computed before w is overwritten, and a zero width skips the division.
        if (w > 0 && w < width) {
            h = h * width / w;
            w = width;
        }
        m_painter->drawImage(m_background, x, y, w, h);
    }

    // The system tells whether the input method composes, not how it is set;
    // a composition shows that it is on.
    const std::string& composition = m_ime->getComposition();
    const bool composing = m_ime->isComposing() && !composition.empty();
    const char* state = composing ? "IMEon" : "IMEoff";

    if (composing) {
        const std::vector<int>& clauses = m_ime->getClauses();
        // The clauses are boundaries in half-width cells, so {0, 4, 10} means two clauses; at size
        // 24 their lines run from x+1 to x+47 and from x+49 to x+119, leaving a gap. An empty list
        // gives -1 and draws nothing.
        const int count = int(clauses.size()) - 1;
        if (count == 1) {
            m_painter->fillBox(x + clauses[0] * s / 2, y + 2 * s, (clauses[1] - clauses[0]) * s / 2, 1, 0xFF808080);
        } else {
            for (int i = 0; i < count; ++i) {
                int x0 = x + clauses[i] * s / 2 + 1, x1 = x + clauses[i + 1] * s / 2 - 1;
                if (x1 > x0) m_painter->fillBox(x0, y + 2 * s, x1 - x0, 1, 0xFF404040);
            }
        }
        const std::vector<std::uint8_t>& attributes = m_ime->getAttributes();
        for (int i = 0; i < int(attributes.size()); ++i) {
            if (attributes[i] == IMEManager::ATTR_TARGET_CONVERTED)
                m_painter->fillBox(x + i * s / 2, y + s, s / 2, s, 0xFFFF4040);
        }
    }

    m_painter->drawText(m_text, x, y, s, 0xFF00FF00);
    m_painter->drawText(state, x + 150, y + 2 * s, s, 0);
    if (composing) m_painter->drawText(composition, x, y + s, s, 0);
    if (!m_title.empty()) m_painter->drawText(m_title, m_titleX, m_titleY, s, 0);

    // The caret is hidden during a composition, though update() keeps its blink running.
    if (!composing && m_caretVisible) m_painter->fillBox(x + s * m_ime->getCaret() / 2, y, 2, s, 0xAAFFFFFF);
}
