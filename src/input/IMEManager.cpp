/*
 * Edits a short Shift-JIS text from window events. After start, onEvent sends editing keys to the
 * caret and delete methods, committed text through insertText, and text still being converted to
 * setComposition, which fills a preview beside m_text. The editing methods share m_caret and move
 * it by whole characters, because an edit in the middle of a two-byte character would garble the
 * text. Enter or Escape sets m_result, which keeps its value until the next start.
 */
#include "input/IMEManager.h"
#include "core/StringUtil.h"

#include <algorithm>

#include "platform/Encoding.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/TextInput.h"

using namespace platform;

namespace {

// The byte length of the Shift-JIS character at pos; a lead byte at the very
// end stands alone.
int charLength(const std::string& s, int pos) {
    return isSjisLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < int(s.size()) ? 2 : 1;
}

// The UTF-8 text split into characters, each converted to Shift-JIS (empty
// for a character that Shift-JIS cannot hold).
std::vector<std::string> sjisCharacters(const std::string& utf8) {
    std::vector<std::string> chars;
    size_t i = 0;
    while (i < utf8.size()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character: E3 81 82 gives n = 3.
        size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
        auto sjis = utf8ToSjis(std::string_view(utf8).substr(i, n));
        // The empty entry is kept so that an index here is still the character index that
        // setComposition compares with start and length.
        chars.push_back(sjis ? *sjis : std::string());
        i += n;
    }
    return chars;
}

}  // namespace

IMEManager::IMEManager() { stopTextInput(); }

IMEManager::~IMEManager() {
    if (m_active) stopTextInput();
}

void IMEManager::start() {
    m_active = true;
    m_text.clear();
    m_caret = 0;
    m_result = 0;
    m_enterDown = m_escapeDown = false;
    clearComposition();
    startTextInput();
}

// Text, caret and result stay readable after this; start is what resets them.
void IMEManager::stop() {
    m_active = false;
    m_enterDown = m_escapeDown = false;
    clearComposition();
    stopTextInput();
}

void IMEManager::setCandidateArea(int x, int y, int w, int h) { setTextInputRect(x, y, w, h); }

bool IMEManager::takeCursorMoved() {
    bool moved = m_cursorMoved;
    m_cursorMoved = false;
    return moved;
}

void IMEManager::insertText(const char* bytes, int length) {
    if (!bytes || length < 1) return;
    const std::string in(bytes, size_t(length));
    // With maxLength 30 and 29 bytes present room is 1, so a two-byte character ends the loop and
    // nothing after it is tried either.
    const int room = maxLength - int(m_text.size());
    int keep = 0;
    while (keep < length) {
        int n = charLength(in, keep);
        // A lead byte without its trail byte is half a character.
        if (n == 1 && isSjisLeadByte(static_cast<unsigned char>(in[keep]))) break;
        if (keep + n > room) break;
        keep += n;
    }
    if (keep < 1) return;
    m_text.insert(size_t(m_caret), in, 0, size_t(keep));
    m_caret += keep;
}

bool IMEManager::caretRight() {
    if (m_caret + 1 > int(m_text.size())) return false;
    m_caret = std::min(m_caret + charLength(m_text, m_caret), int(m_text.size()));
    return true;
}

bool IMEManager::caretLeft() {
    if (m_caret - 1 < 0) return false;
    // Scan from the start: a byte that looks like a lead byte may be a trail byte.
    int pos = 0, previous = 0;
    // For one single-byte and one two-byte character with the caret at 3, pos goes 0, 1, 3 and
    // previous ends at 1.
    while (pos < m_caret) {
        previous = pos;
        pos += charLength(m_text, pos);
    }
    m_caret = previous;
    return true;
}

void IMEManager::deleteAtCaret() {
    if (m_caret >= int(m_text.size())) return;
    m_text.erase(size_t(m_caret), size_t(charLength(m_text, m_caret)));
}

void IMEManager::clearComposition() {
    m_composing = false;
    m_composition.clear();
    m_clauses.clear();
    m_attributes.clear();
    m_compositionCursor = 0;
}

// start and length count characters, while the stored offsets count bytes. Three two-byte
// characters with start 1 and length 1 give clauses 0, 2, 4, 6, ATTR_TARGET_CONVERTED on bytes 2
// and 3, and the cursor at 2.
void IMEManager::setComposition(const std::string& utf8, int start, int length) {
    if (utf8.empty()) {
        clearComposition();
        return;
    }
    m_composing = true;
    m_composition.clear();
    m_attributes.clear();
    int startByte = -1, endByte = -1;
    const std::vector<std::string> chars = sjisCharacters(utf8);
    for (int c = 0; c < int(chars.size()); ++c) {
        // The question mark keeps an unconvertible character visible in the preview, whereas
        // committed text drops it.
        std::string ch = chars[c].empty() ? std::string("?") : chars[c];
        if (int(m_composition.size() + ch.size()) > kCompositionSize - 1) break;
        if (c == start) startByte = int(m_composition.size());
        if (c == start + length) endByte = int(m_composition.size());
        bool target = length > 0 && c >= start && c < start + length;
        m_composition += ch;
        m_attributes.insert(m_attributes.end(), ch.size(), target ? ATTR_TARGET_CONVERTED : ATTR_INPUT);
    }
    const int size = int(m_composition.size());
    // Not met in the loop when start lies past the last character kept, as with a cursor at the
    // end.
    if (startByte < 0) startByte = size;
    if (endByte < 0) endByte = size;
    m_clauses.assign(1, 0);
    if (length > 0) {
        // Offsets at 0 or at the end are left out: the list holds those two anyway, and a second
        // copy would make an empty clause.
        if (startByte > 0 && startByte < size) m_clauses.push_back(startByte);
        if (endByte > startByte && endByte < size) m_clauses.push_back(endByte);
    }
    m_clauses.push_back(size);
    m_compositionCursor = startByte;
    m_cursorMoved = true;
}

void IMEManager::onEvent(const InputEvent& e) {
    if (!m_active) return;
    switch (e.type) {
        case InputEventType::KeyDown:
            // Keys typed while composing belong to the input method.
            if (m_composing) break;
            switch (e.key) {
                case DIK_BACK:
                    // caretLeft returns false at the start of the text, where Backspace must not
                    // delete the character to the right.
                    if (caretLeft()) deleteAtCaret();
                    break;
                case DIK_RETURN:
                case DIK_NUMPADENTER:
                    if (!e.repeat) m_enterDown = true;
                    break;
                case DIK_ESCAPE:
                    if (!e.repeat) m_escapeDown = true;
                    break;
                case DIK_END:
                    m_caret = int(m_text.size());
                    break;
                case DIK_HOME:
                    m_caret = 0;
                    break;
                case DIK_LEFT:
                    caretLeft();
                    break;
                case DIK_RIGHT:
                    caretRight();
                    break;
                case DIK_DELETE:
                    deleteAtCaret();
                    break;
                default:
                    break;
            }
            break;
        case InputEventType::KeyUp:
            if (e.key == DIK_RETURN || e.key == DIK_NUMPADENTER || e.key == DIK_ESCAPE) {
                // Enter and Escape act on release, and only when the press was seen here. An Enter
                // pressed while composing sets no flag, so letting it go does not finish the
                // entry. The first outcome stands until start.
                if ((e.key == DIK_ESCAPE ? m_escapeDown : m_enterDown) && m_result == 0)
                    m_result = e.key == DIK_ESCAPE ? 2 : 1;
                m_enterDown = m_escapeDown = false;
            }
            break;
        case InputEventType::TextInput: {
            std::string sjis;
            for (const std::string& ch : sjisCharacters(e.text)) {
                if (ch.empty()) continue;  // no Shift-JIS form
                unsigned char c = static_cast<unsigned char>(ch[0]);
                // Control characters are dropped; a two-byte character is exempt from the test.
                if (ch.size() == 1 && (c < 0x20 || c == 0x7F)) continue;
                sjis += ch;
            }
            insertText(sjis.data(), int(sjis.size()));
            clearComposition();
            break;
        }
        case InputEventType::TextEditing:
            setComposition(e.text, e.start, e.length);
            break;
        default:
            break;
    }
}
