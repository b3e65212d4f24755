#pragma once
// Logical buttons and their bindings: what "key.cfg" binds to each of the
// game's 36 named input actions.

#include <string>
#include <vector>

// Bits 0-7: a keyboard scan code (DIK_*); 0x100 Alt, 0x200 Ctrl, 0x400 Shift
// (left or right). Other bits are ignored.
using KeyBinding = int;
using KeyBindingList = std::vector<KeyBinding>;

constexpr KeyBinding KEY_CODE_MASK = 0xFF;
constexpr KeyBinding KEY_ALT = 0x100;
constexpr KeyBinding KEY_CTRL = 0x200;
constexpr KeyBinding KEY_SHIFT = 0x400;

// The logical buttons in binding order; their names are the keys of "key.cfg".
enum class LogicalButton : int {
    UPKEY,
    LEFTKEY,
    RIGHTKEY,
    DOWNKEY,
    A,
    B,
    C,
    D,
    PAGEUP,
    PAGEDOWN,
    SKIP,
    SAVE,
    LOAD,
    OPTION,
    CAMP,
    MINIMIZE,
    EXIT,
    WINDOWMODE,
    CAPTURE,
    DEBUG,
    ABORT,
    TASKTRAY,
    APPENDSAVE,
    TITLE,
    CAMP_STATUS,
    CAMP_EQUIP,
    CAMP_SKILL,
    CAMP_ITEM,
    CAMP_FORMATION,
    ITEMCREATE,
    TEXTAUTO,
    READSKIP,
    VOLUMEUP,
    VOLUMEDOWN,
    QUICKSAVE,
    QUICKLOAD,
};
constexpr int LOGICAL_BUTTON_COUNT = 36;

// The ids under which short-cut keys reach a ShortCutListener.
enum class ShortCutId : int {
    SAVE = 0,
    LOAD = 1,
    OPTION = 2,
    CAMP = 3,
    MINIMIZE = 4,
    EXIT = 5,
    WINDOWMODE = 6,
    CAPTURE = 7,
    DEBUG = 8,
    ABORT = 10,
    TASKTRAY = 11,
    APPENDSAVE = 12,
    TITLE = 13,
    CAMP_STATUS = 14,
    CAMP_EQUIP = 15,
    CAMP_SKILL = 16,
    CAMP_ITEM = 17,
    CAMP_FORMATION = 18,
    TEXTAUTO = 20,
    VOLUMEUP = 21,
    VOLUMEDOWN = 22,
    QUICKSAVE = 23,
    QUICKLOAD = 24,
};
constexpr int SHORTCUT_ID_COUNT = 25;  // ids 0-24; 9 and 19 are never used

// Button states: 0 nothing, 1 released (or an odd repeat tick), 2 pressed (or an
// even repeat tick), 3 held (mouse buttons only).
enum ButtonState : int { BUTTON_NONE = 0, BUTTON_RELEASED = 1, BUTTON_PRESSED = 2, BUTTON_HELD = 3 };

// Pad codes: 0-31 controller buttons 1-32, 32-47 the axis and hat directions;
// -1 no pad input. The logical pad state has one byte per code (60).
constexpr int PAD_CODE_COUNT = 60;
constexpr int PAD_FIRST_DIRECTION = 32;
enum PadCode : int {
    PAD_NONE = -1,
    PAD_UP = 32,
    PAD_LEFT,
    PAD_RIGHT,
    PAD_DOWN,
    PAD_Z_PLUS,
    PAD_Z_MINUS,
    PAD_RY_MINUS,
    PAD_RY_PLUS,
    PAD_RX_MINUS,
    PAD_RX_PLUS,
    PAD_RZ_PLUS,
    PAD_RZ_MINUS,
    PAD_POV_UP,
    PAD_POV_DOWN,
    PAD_POV_LEFT,
    PAD_POV_RIGHT,
};

// The name of a logical button in "key.cfg".
const char* logicalButtonName(LogicalButton b);
// The built-in keyboard bindings of a logical button.
KeyBindingList defaultKeyList(LogicalButton b);
// The logical button delivered under a short-cut id, or -1 for an id without one.
int shortCutButton(int id);
// The short-cut id of a logical button, or -1.
int shortCutOf(LogicalButton b);
// The order in which "key.cfg" lists are read.
const std::vector<LogicalButton>& keyConfigReadOrder();

// Reads a "keyboard" list of "key.cfg": pieces separated by ",", each a
// hexadecimal number with an optional "0x" (blanks around a piece are allowed).
// Pieces that are not numbers go to rejected and are skipped; empty pieces are
// skipped silently.
KeyBindingList parseKeyList(const std::string& text, std::vector<std::string>* rejected = nullptr);

// Reads a "joypad" value of "key.cfg": a direction name (exact case) or a
// 1-based button number 1-32. -1 for none; malformed is set for a value that
// is neither (an empty value, "0" and a negative number are simply none).
int parsePadCode(const std::string& text, bool* malformed = nullptr);
// The "key.cfg" name of a direction pad code (32-47), else nullptr.
const char* padCodeName(int padCode);
