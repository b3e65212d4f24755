#pragma once
// The one object through which scenes, widgets and dialogs read the player:
// the keyboard, the mouse (and touches) and the first game controller as 36
// logical buttons with edge, hold and repeat queries, the mouse cursor in
// logical-screen coordinates, the short-cut keys, and the names of key codes.
//
// It is fed by the window's input events (onEvent) and polled once a frame:
// updateKeyboard, updateMouse, updateJoypad, then dispatchShortCuts.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/DirectJoypad.h"
#include "input/GamepadListener.h"
#include "input/InputLog.h"
#include "input/KeyBinding.h"
#include "input/ShortCutListener.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyboardState.h"
#include "platform/input/PointerState.h"
#include "platform/input/TouchTracker.h"

class TextProperty;

// Where the logical 1280 x 720 screen is shown in the window, in the window
// coordinates of the mouse events.
struct ScreenMapping {
    int pictureX = 0, pictureY = 0;  // the picture's top-left corner (may be negative)
    int pictureWidth = 1280, pictureHeight = 720;
    int clientWidth = 1280, clientHeight = 720;  // the window's size
    bool windowed = true;
};

class InputDevice : public GamepadListener {
public:
    static constexpr int kOutside = -9999;  // mouse position when there is none

    InputDevice();
    ~InputDevice() override;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Set-up, in this order. windowId is the SDL id of the game window (0: the
    // focused one); keyConfigPath the "key.cfg" to read (Shift-JIS path).
    bool init(std::uint32_t windowId, const std::string& keyConfigPath);
    bool initKeyboard();
    bool initMouse();
    bool initJoypad();

    // Every input event of the window, as it arrives.
    void onEvent(const platform::InputEvent& e);
    // Where the picture lies in the window; set by the window and graphics code
    // whenever the window size or the fit mode changes.
    void setScreenMapping(const ScreenMapping& m) { m_mapping = m; }
    const ScreenMapping& getScreenMapping() const { return m_mapping; }
    // A logical-screen point in window coordinates.
    void logicalToWindow(int x, int y, int& wx, int& wy) const;

    // Once a frame, while the window is active.
    void updateKeyboard();
    void updateMouse();
    void updateJoypad();
    // Once a frame that runs.
    void dispatchShortCuts();
    // Writes what this frame's polls read to the input log, when there is one (after the polls).
    void recordPoll();
    // From now on every poll is recorded in "path" (see InputLog).
    void logInputTo(const std::string& path) { m_inputLog = std::make_unique<InputLog>(path); }

    // Queries (see ButtonState).
    int getKey(int code) const;
    int getKeyRepeat(int code);
    int getPadButton(int padCode);
    int getKeyListEdge(const KeyBindingList& list) const;
    int getKeyListRepeat(const KeyBindingList& list);
    bool isKeyListDown(const KeyBindingList& list) const;
    int checkA();
    int checkB();
    int checkC();
    int checkD();
    int checkUp();
    int checkLeft();
    int checkRight();
    int checkDown();
    int checkPageUp();
    int checkPageDown();
    bool isCDown() const;
    bool isDDown() const;
    bool isLeftKeyDown() const;
    bool isRightKeyDown() const;
    bool isDownKeyDown() const;
    bool isSkipDown() const;
    bool isReadSkipDown() const;
    bool isSkip() const;
    int getMouseLeftRepeat();
    // The display name of a key code from "keycode.csv", or "なし".
    std::string getKeyName(int code) const;
    // The display name of the first keyboard key bound to a button, without its
    // modifiers (Shift+Z shows as Z), or "なし" when no key is bound to it.
    std::string getButtonKeyName(LogicalButton button) const;
    // Each controller's name followed by "ButtonNum:%d Axis:%d\n" (Shift-JIS).
    std::string getJoypadReport() const;

    const KeyBindingList& getKeyList(LogicalButton b) const { return m_keyLists[int(b)]; }
    int getPadCode(LogicalButton b) const { return m_padCodes[int(b)]; }
    int getPadCount() const { return m_joypad.getPadCount(); }
    DirectJoypad& getJoypad() { return m_joypad; }

    // Forgets all input: a key or pad button still held is seen as newly
    // pressed at the next poll; the mouse buttons stay silent until both are up.
    void clear();
    // Moves the system cursor to a logical-screen point.
    void setCursorPosition(int x, int y, bool force);
    // A right-button release from touch handling (only false is meaningful).
    void setRightButton(bool down);
    void addShortCutListener(ShortCutListener* listener);
    // Reads "keycode.csv" of category "data".
    void loadKeyCodeNames();
    // The same from CSV rows (name, code, text).
    void loadKeyCodeNames(const std::vector<std::vector<std::string>>& rows);

    // GamepadListener: sets or clears the key's byte of the current state.
    void buttonDown(int keyCode, int flags) override;
    void buttonUp(int keyCode, int flags) override;

    // The program time in ms, as the queries see it.
    int now() const;
    bool isActive() const { return m_active; }

    // Mouse state, read by the widgets.
    int mouseX = kOutside, mouseY = kOutside;                     // logical position; -9999 outside or hidden
    int eventX = kOutside, eventY = kOutside;                     // the position when anything happened this poll
    int wheel = 0;                                                // this poll's wheel turn, 120 a notch
    int mouseLeft = 0, mouseRight = 0, mouseX1 = 0, mouseX2 = 0;  // ButtonState
    int leftLatch = 0, rightLatch = 0;                            // 2 went down, 1 came up after that
    bool cursorHidden = false;                                    // hidden by idleness
    bool autoMove = true;                                         // the program may move the cursor
    bool swapButtons = false;                                     // left and right exchanged
    int hideTime = 0;                                             // ms of idleness before hiding; 0 never

    // Repeat timing in ms.
    int keyRepeatStart = 400, keyRepeatLag = 15;
    int mouseRepeatStart = 400, mouseRepeatLag = 15;

private:
    struct Repeat {
        int phase = 0;
        int time = 0;
        int toggle = 1;
    };
    struct KeyShortCut {
        ShortCutListener* listener;
        KeyBinding binding;
        int id;
    };
    struct PadShortCut {
        ShortCutListener* listener;
        int padCode;
        int id;
    };

    void setDefaultKeys();
    void loadKeyConfig();
    void loadKeyList(LogicalButton b);
    int repeatStep(Repeat& r, bool downNow, bool downBefore, int start, int lag, int between);
    bool keyDown(int code) const { return (m_key[code & 0xFF] & 0x80) != 0; }
    bool keyWasDown(int code) const { return (m_prevKey[code & 0xFF] & 0x80) != 0; }
    bool modifiersHeld(KeyBinding b) const;
    int padEdge(int padCode) const;
    bool padDown(int padCode) const;

    std::uint32_t m_windowId = 0;
    std::unique_ptr<TextProperty> m_keyConfig;
    bool m_keyboardReady = false;
    bool m_active = true;
    ScreenMapping m_mapping;

    platform::KeyboardState m_keyboard;
    platform::PointerState m_pointer;
    platform::TouchTracker m_touch;

    std::array<std::uint8_t, 256> m_key{};
    std::array<std::uint8_t, 256> m_prevKey{};
    std::array<Repeat, 256> m_keyRepeat{};
    std::array<Repeat, PAD_CODE_COUNT> m_padRepeat{};

    std::array<KeyBindingList, LOGICAL_BUTTON_COUNT> m_keyLists;
    std::array<int, LOGICAL_BUTTON_COUNT> m_padCodes;

    DirectJoypad m_joypad;
    std::array<std::uint8_t, PAD_CODE_COUNT> m_pad{};
    std::array<std::uint8_t, PAD_CODE_COUNT> m_prevPad{};

    std::array<std::uint8_t, 256> m_dispatchedKeys{};
    std::array<std::uint8_t, PAD_CODE_COUNT> m_dispatchedPads{};
    std::vector<KeyShortCut> m_keyShortCuts;
    std::vector<PadShortCut> m_padShortCuts;
    std::map<int, std::string> m_keyNames;

    // Mouse internals.
    bool m_prevLeft = false, m_prevRight = false, m_prevX1 = false, m_prevX2 = false;
    int m_lastX = -1, m_lastY = -1;
    int m_idleSince = 0;
    Repeat m_leftRepeat;
    bool m_programMoved = false;
    bool m_waitForRelease = false;
    bool m_skipPoll = true;
    // What the last poll read, for the input log.
    platform::PointerButtons m_readButtons;
    int m_readWheel = 0;

    std::unique_ptr<InputLog> m_inputLog;
};
