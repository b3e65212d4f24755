/*
 * Holds the fixed tables for the logical buttons and turns the texts of a key configuration into
 * codes. Keyboard bindings are read as comma-separated hexadecimal numbers, controller bindings as
 * a direction name or a decimal button number. The tables are indexed by the numeric value of
 * LogicalButton or by the distance from PAD_FIRST_DIRECTION, so their order must stay in step with
 * those codes. Malformed text is reported through optional output parameters and never stops the
 * parsing with an error.
 */
#include "input/KeyBinding.h"

#include <cstring>

#include "platform/input/KeyCodes.h"

using namespace platform;

namespace {

// One entry for each LogicalButton value, in the same order; an entry left out at the end would
// become a null pointer.
const char* const kButtonNames[LOGICAL_BUTTON_COUNT] = {
    "UPKEY",      "LEFTKEY",    "RIGHTKEY",   "DOWNKEY",        "A",
    "B",          "C",          "D",          "PAGEUP",         "PAGEDOWN",
    "SKIP",       "SAVE",       "LOAD",       "OPTION",         "CAMP",
    "MINIMIZE",   "EXIT",       "WINDOWMODE", "CAPTURE",        "DEBUG",
    "ABORT",      "TASKTRAY",   "APPENDSAVE", "TITLE",          "CAMP_STATUS",
    "CAMP_EQUIP", "CAMP_SKILL", "CAMP_ITEM",  "CAMP_FORMATION", "ITEMCREATE",
    "TEXTAUTO",   "READSKIP",   "VOLUMEUP",   "VOLUMEDOWN",     "QUICKSAVE",
    "QUICKLOAD",
};

// Short-cut id of each logical button, -1 for none.
const int kShortCutIds[LOGICAL_BUTTON_COUNT] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,  1,  2,  3,  4,  5,  6,
    7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, -1, 20, -1, 21, 22, 23, 24,
};

// Entry i belongs to pad code PAD_FIRST_DIRECTION + i; parsePadCode and padCodeName both rely on
// this, in opposite directions.
const char* const kPadNames[16] = {
    "UPBUTTON",     "LEFTBUTTON",     "RIGHTBUTTON",    "DOWNBUTTON",      "THROTTLE_UP_KEY", "THROTTLEDOWN",
    "RT_UPBUTTON",  "RT_DOWNBUTTON",  "RT_LEFTBUTTON",  "RT_RIGHTBUTTON",  "RUDDERUP",        "RUDDERDOWN",
    "POV_UPBUTTON", "POV_DOWNBUTTON", "POV_LEFTBUTTON", "POV_RIGHTBUTTON",
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    // For a string of blanks only, b has reached e and the result is empty.
    return s.substr(b, e - b);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A value out of range gives an empty string, not null, so the result can always be used as text.
const char* logicalButtonName(LogicalButton b) {
    int i = int(b);
    return i >= 0 && i < LOGICAL_BUTTON_COUNT ? kButtonNames[i] : "";
}

// Modifier flags are combined with the scan code, so one binding describes a whole key
// combination. The same key can therefore serve several buttons: DIK_S with Alt is SAVE, and with
// Shift and Alt it is QUICKSAVE. An empty list means that the button has no key by default.
KeyBindingList defaultKeyList(LogicalButton b) {
    switch (b) {
        case LogicalButton::UPKEY:
            return {DIK_UP, DIK_NUMPAD8};
        case LogicalButton::LEFTKEY:
            return {DIK_LEFT, DIK_NUMPAD4};
        case LogicalButton::RIGHTKEY:
            return {DIK_RIGHT, DIK_NUMPAD6};
        case LogicalButton::DOWNKEY:
            return {DIK_DOWN, DIK_NUMPAD2};
        case LogicalButton::A:
            return {DIK_Z, DIK_SPACE, DIK_RETURN, DIK_NUMPADENTER, DIK_NUMPAD5};
        case LogicalButton::B:
            return {DIK_X, DIK_ESCAPE, DIK_NUMPAD0};
        case LogicalButton::C:
            return {DIK_C, DIK_DECIMAL};
        case LogicalButton::D:
            return {DIK_V};
        case LogicalButton::PAGEUP:
            return {DIK_PRIOR, DIK_MULTIPLY};
        case LogicalButton::PAGEDOWN:
            return {DIK_NEXT, DIK_DIVIDE};
        case LogicalButton::SKIP:
            return {DIK_ADD, DIK_LCONTROL, DIK_RCONTROL};
        case LogicalButton::SAVE:
            return {KEY_ALT | DIK_S};
        case LogicalButton::LOAD:
            return {KEY_ALT | DIK_L};
        case LogicalButton::OPTION:
            return {KEY_ALT | DIK_O};
        case LogicalButton::CAMP:
            return {KEY_ALT | DIK_E};
        case LogicalButton::MINIMIZE:
            return {KEY_ALT | DIK_D};
        case LogicalButton::EXIT:
            return {KEY_ALT | DIK_F4, KEY_ALT | DIK_Q};
        case LogicalButton::WINDOWMODE:
            return {KEY_ALT | DIK_RETURN};
        case LogicalButton::CAPTURE:
            return {KEY_ALT | DIK_P, KEY_ALT | DIK_SYSRQ};
        case LogicalButton::DEBUG:
            return {};
        case LogicalButton::ABORT:
            return {KEY_SHIFT | KEY_ALT | DIK_Q};
        case LogicalButton::TASKTRAY:
            return {KEY_ALT | DIK_T};
        case LogicalButton::APPENDSAVE:
            return {KEY_ALT | DIK_A};
        case LogicalButton::TITLE:
            return {KEY_ALT | DIK_F12};
        case LogicalButton::CAMP_STATUS:
            return {DIK_F1};
        case LogicalButton::CAMP_EQUIP:
            return {DIK_F2};
        case LogicalButton::CAMP_SKILL:
            return {DIK_F4};
        case LogicalButton::CAMP_ITEM:
            return {DIK_F3};
        case LogicalButton::CAMP_FORMATION:
            return {DIK_F5};
        case LogicalButton::ITEMCREATE:
            return {};
        case LogicalButton::TEXTAUTO:
            return {KEY_ALT | DIK_R};
        case LogicalButton::READSKIP:
            return {DIK_LSHIFT, DIK_RSHIFT};
        case LogicalButton::VOLUMEUP:
            return {KEY_ALT | DIK_UP};
        case LogicalButton::VOLUMEDOWN:
            return {KEY_ALT | DIK_DOWN};
        case LogicalButton::QUICKSAVE:
            return {KEY_SHIFT | KEY_ALT | DIK_S};
        case LogicalButton::QUICKLOAD:
            return {KEY_SHIFT | KEY_ALT | DIK_L};
    }
    return {};
}

// Searches the id table backwards and returns the button's index: id 0 gives 11, the entry of
// SAVE. The test for id >= 0 keeps -1 from matching the first button that has no short-cut. Ids
// that are not in the table, such as 9 and 19, give -1.
int shortCutButton(int id) {
    for (int i = 0; i < LOGICAL_BUTTON_COUNT; ++i)
        if (kShortCutIds[i] == id && id >= 0) return i;
    return -1;
}

int shortCutOf(LogicalButton b) {
    int i = int(b);
    return i >= 0 && i < LOGICAL_BUTTON_COUNT ? kShortCutIds[i] : -1;
}

const std::vector<LogicalButton>& keyConfigReadOrder() {
    using L = LogicalButton;
    // Built on the first call and kept, so the returned reference stays valid. Each button appears
    // once, in an order that differs from the enumeration; a new button has to be entered here as
    // well as in the tables above.
    static const std::vector<LogicalButton> order = {
        L::UPKEY,      L::LEFTKEY,    L::RIGHTKEY,   L::DOWNKEY,        L::A,          L::B,        L::C,
        L::D,          L::SKIP,       L::READSKIP,   L::PAGEUP,         L::PAGEDOWN,   L::SAVE,     L::LOAD,
        L::APPENDSAVE, L::QUICKSAVE,  L::QUICKLOAD,  L::CAMP,           L::OPTION,     L::TITLE,    L::TASKTRAY,
        L::ABORT,      L::DEBUG,      L::WINDOWMODE, L::MINIMIZE,       L::CAPTURE,    L::EXIT,     L::CAMP_STATUS,
        L::CAMP_EQUIP, L::CAMP_SKILL, L::CAMP_ITEM,  L::CAMP_FORMATION, L::ITEMCREATE, L::TEXTAUTO, L::VOLUMEUP,
        L::VOLUMEDOWN,
    };
    return order;
}

// Numbers are hexadecimal with or without the prefix, so "10" is 16. For "0x1E, 2c,,zz" the list
// becomes 0x1E and 0x2C, the empty piece is skipped and "zz" goes to rejected; one bad piece does
// not discard the others.
KeyBindingList parseKeyList(const std::string& text, std::vector<std::string>* rejected) {
    KeyBindingList list;
    size_t pos = 0;
    while (true) {
        size_t comma = text.find(',', pos);
        // After a trailing comma pos equals the text's length, for which substr returns an empty
        // string instead of throwing.
        std::string piece = trimmed(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (!piece.empty()) {
            size_t i = 0;
            // Only a lower-case x is taken as a prefix; "0X1E" stops at the X and is rejected.
            if (piece.size() > 1 && piece[0] == '0' && piece[1] == 'x') i = 2;
            unsigned value = 0;
            size_t digits = 0;
            for (; i < piece.size() && hexDigit(piece[i]) >= 0; ++i, ++digits)
                value = value * 16 + unsigned(hexDigit(piece[i]));
            // Catches a bare "0x", which has no digits, and pieces with other characters after the
            // number.
            if (digits == 0 || i != piece.size()) {
                if (rejected) rejected->push_back(piece);
            } else {
                list.push_back(KeyBinding(value));
            }
        }
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return list;
}

// Button numbers are written from 1 but coded from 0: "5" gives 4 and "32" gives 31. Empty text,
// "0" and "-3" mean no button and are not malformed, while "33" and "abc" return PAD_NONE with the
// flag set.
int parsePadCode(const std::string& text, bool* malformed) {
    if (malformed) *malformed = false;
    for (int i = 0; i < 16; ++i)
        if (text == kPadNames[i]) return PAD_FIRST_DIRECTION + i;
    // The configuration tool writes this spelling of the Z axis plus direction.
    if (text == "THROTTLEUP") return PAD_Z_PLUS;

    std::string t = trimmed(text);
    if (t.empty()) return PAD_NONE;
    size_t i = 0;
    bool negative = false;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        i = 1;
    }
    long n = 0;
    size_t digits = 0;
    // The limit on n prevents overflow on long input: "12345" stops at 1234 with a digit left
    // over, so it fails the whole-text test below and counts as malformed.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9' && n < 1000; ++i, ++digits) n = n * 10 + (t[i] - '0');
    bool number = digits > 0 && i == t.size();
    // Must come before the range check, so that zero and negative numbers are accepted as "none".
    if (number && (negative || n == 0)) return PAD_NONE;
    if (!number || n > 32) {
        if (malformed) *malformed = true;
        return PAD_NONE;
    }
    return int(n) - 1;
}

// Only the sixteen directions have names; a plain button code or PAD_NONE gives null, which the
// caller has to check for.
const char* padCodeName(int padCode) {
    if (padCode < PAD_FIRST_DIRECTION || padCode >= PAD_FIRST_DIRECTION + 16) return nullptr;
    return kPadNames[padCode - PAD_FIRST_DIRECTION];
}
