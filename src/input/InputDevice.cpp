/*
 * Turns window events, the pointer and the first controller into per-frame input. onEvent
 * collects; updateKeyboard, updateJoypad and updateMouse turn what was collected into a current
 * and a previous state, and the queries compare the two, so each update belongs once in a frame
 * before anything is asked. Logical buttons map to a key list and a controller code, taken from
 * built-in defaults and the configuration. dispatchShortCuts calls the listeners from the same
 * states. clear wipes those states, among others when the focus changes.
 */
#include "input/InputDevice.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/FileManager.h"
#include "core/Logger.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"
#include "core/Timer.h"
#include "platform/Encoding.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/TextInput.h"

using namespace platform;

namespace {

constexpr int kButtonCount = LOGICAL_BUTTON_COUNT;

int index(LogicalButton b) { return int(b); }

// A controller name in Shift-JIS for the game's texts; characters that
// Shift-JIS cannot hold become '?'.
std::string nameToSjis(const std::string& utf8) {
    // Without a full conversion only ASCII survives. Continuation bytes are skipped, so a
    // three-byte character becomes one '?' and not three.
    if (auto s = utf8ToSjis(utf8)) return *s;
    std::string out;
    for (unsigned char c : utf8) {
        if (c < 0x80) out += char(c);
        else if ((c & 0xC0) != 0x80) out += '?';
    }
    return out;
}

}  // namespace

InputDevice::InputDevice() {
    m_padCodes.fill(PAD_NONE);
    clear();
}

InputDevice::~InputDevice() {
    Logger::print(&g_mainLog, "InputDevice close");
    m_keyConfig.reset();
    Logger::print(&g_mainLog, "InputDevice close end");
    m_keyNames.clear();
    m_joypad.close();
}

// ---------------------------------------------------------------- set-up

bool InputDevice::init(std::uint32_t windowId, const std::string& keyConfigPath) {
    Logger::print(&g_mainLog, "InputDevice init start");
    m_windowId = windowId;
    // Must come before loadKeyConfig, because loadKeyList leaves the built-in list in place for a
    // button that the configuration gives no usable keys.
    setDefaultKeys();
    m_keyConfig = std::make_unique<TextProperty>(keyConfigPath);
    loadKeyConfig();
    Logger::print(&g_mainLog, "InputDevice init end");
    return true;
}

void InputDevice::setDefaultKeys() {
    for (int i = 0; i < kButtonCount; ++i) m_keyLists[i] = defaultKeyList(LogicalButton(i));
}

void InputDevice::loadKeyList(LogicalButton b) {
    const char* name = logicalButtonName(b);
    std::string text = m_keyConfig->getString("keyboard", name, "");
    if (text.empty()) return;  // keeps the built-in list
    std::vector<std::string> rejected;
    KeyBindingList list = parseKeyList(text, &rejected);
    for (const std::string& r : rejected)
        Logger::print(&g_mainLog, "key.cfg keyboard/%s: \"%s\" is not a key code, skipped", name, r.c_str());
    if (list.empty()) {
        Logger::print(&g_mainLog, "key.cfg keyboard/%s: no key codes, the built-in keys stay", name);
        return;
    }
    // The key that names the button comes first, so that it is the one the
    // button reports when several of its keys change at once.
    static const std::pair<LogicalButton, int> kFront[] = {
        {LogicalButton::A, DIK_Z}, {LogicalButton::B, DIK_X}, {LogicalButton::C, DIK_C}, {LogicalButton::D, DIK_V}};
    for (const auto& [button, key] : kFront) {
        if (button != b) continue;
        // Starts at 1 since a key at index 0 is already in front. For A, the list Return, Z, Space
        // becomes Z, Return, Space. The comparison covers the modifier bits too, so Z with Ctrl is
        // not moved.
        for (size_t i = 1; i < list.size(); ++i) {
            if (list[i] == key) {
                list.erase(list.begin() + long(i));
                list.insert(list.begin(), key);
                break;
            }
        }
    }
    m_keyLists[index(b)] = std::move(list);
}

void InputDevice::loadKeyConfig() {
    for (LogicalButton b : keyConfigReadOrder()) loadKeyList(b);
    // Start and lag are compared with differences of now(), so they are in the timer's unit: by
    // default the first repeat comes after 400 and the next ones 15 apart.
    keyRepeatStart = m_keyConfig->getInt("keyboard", "repeatStart", 400);
    keyRepeatLag = m_keyConfig->getInt("keyboard", "repeatLag", 15);
    mouseRepeatStart = m_keyConfig->getInt("mouse", "repeatStart", 400);
    mouseRepeatLag = m_keyConfig->getInt("mouse", "repeatLag", 15);
}

bool InputDevice::initKeyboard() {
    m_keyboard.reset();
    m_keyboardReady = true;
    return true;
}

bool InputDevice::initMouse() {
    hideTime = m_keyConfig ? m_keyConfig->getInt("mouse", "hideTime", 0) : 0;
    m_idleSince = now();
    cursorHidden = false;
    autoMove = true;
    mouseX = mouseY = eventX = eventY = kOutside;
    // A position inside the picture is at least 0, so the first one found differs from -1 and
    // updateMouse accepts it.
    m_lastX = m_lastY = -1;
    m_pointer.releaseButtons();
    m_prevLeft = m_prevRight = m_prevX1 = m_prevX2 = false;
    return true;
}

bool InputDevice::initJoypad() {
    int xy = m_keyConfig ? m_keyConfig->getInt("joypad", "xy", 1000) : 1000;
    m_joypad.open(xy, xy);
    for (int i = 0; i < kButtonCount; ++i) {
        const char* name = logicalButtonName(LogicalButton(i));
        std::string text = m_keyConfig ? m_keyConfig->getString("joypad", name, "") : "";
        bool malformed = false;
        m_padCodes[i] = parsePadCode(text, &malformed);
        if (malformed)
            Logger::print(&g_mainLog, "key.cfg joypad/%s: \"%s\" is no controller button, none is used", name,
                          text.c_str());
    }
    return true;
}

// ---------------------------------------------------------------- events

void InputDevice::onEvent(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::KeyDown:
            // System repeats are ignored because repeatStep makes its own from the held state.
            if (!e.repeat) m_keyboard.press(e.key);
            break;
        case InputEventType::KeyUp:
            m_keyboard.release(e.key);
            break;
        case InputEventType::MouseMotion:
        case InputEventType::MouseButtonDown:
        case InputEventType::MouseButtonUp:
        case InputEventType::MouseWheel:
            m_pointer.onEvent(e);
            break;
        case InputEventType::MouseLeave:
            m_pointer.onEvent(e);
            // The next poll takes the position afresh.
            mouseX = mouseY = -1;
            break;
        case InputEventType::FingerDown:
        case InputEventType::FingerUp:
        case InputEventType::FingerMotion: {
            TouchAction a = m_touch.onEvent(e, now());
            int wx = int(a.x * float(m_mapping.clientWidth));
            int wy = int(a.y * float(m_mapping.clientHeight));
            if (a.kind == TouchAction::MovePointer) {
                m_pointer.moveTo(wx, wy);
            } else if (a.kind == TouchAction::TwoFingerTap) {
                m_pointer.moveTo(wx, wy);
                // Makes the next poll report a right-button release, so a two-finger tap acts as a
                // right click at that place.
                setRightButton(false);
            }
            break;
        }
        case InputEventType::FocusGained:
            m_active = true;
            clear();
            break;
        case InputEventType::FocusLost:
            // The releases of keys and buttons held now go to another window.
            m_active = false;
            m_keyboard.reset();
            m_pointer.releaseButtons();
            m_touch.reset();
            // The keyboard is not polled while m_active is false, so m_key has to be emptied here
            // or a held key would stay down until the focus returns.
            clear();
            break;
        default:
            break;
    }
}

void InputDevice::logicalToWindow(int x, int y, int& wx, int& wy) const {
    // Scales from 1280 x 720 and then adds the picture's offset: with a picture 1920 wide at
    // pictureX 0, x = 640 gives 960.
    wx = m_mapping.pictureX + int(std::trunc(double(x) * m_mapping.pictureWidth / 1280.0));
    wy = m_mapping.pictureY + int(std::trunc(double(y) * m_mapping.pictureHeight / 720.0));
}

int InputDevice::now() const { return int(g_timer.getTime()); }

// ---------------------------------------------------------------- polls

void InputDevice::updateKeyboard() {
    if (!m_keyboardReady || !m_active) return;
    // The old state is saved before the read. Comparing the two is what makes an edge, so a second
    // call in one frame would lose it.
    m_prevKey = m_key;
    m_keyboard.read(m_key.data());
}

void InputDevice::updateJoypad() {
    if (m_joypad.getPadCount() == 0) return;
    if (m_joypad.poll() != 0) return;
    m_prevPad = m_pad;
    // Only the first controller counts. Its axis and hat directions get PAD_ codes beside the 32
    // buttons, so an m_padCodes entry can name a stick direction as well as a button.
    const JoypadState& s = m_joypad.getState(0);
    for (int i = 0; i < 32; ++i) m_pad[i] = s.buttons[i];
    m_pad[PAD_UP] = s.yUp;
    m_pad[PAD_LEFT] = s.xLeft;
    m_pad[PAD_RIGHT] = s.xRight;
    m_pad[PAD_DOWN] = s.yDown;
    m_pad[PAD_Z_PLUS] = s.zPlus;
    m_pad[PAD_Z_MINUS] = s.zMinus;
    m_pad[PAD_RY_MINUS] = s.ryMinus;
    m_pad[PAD_RY_PLUS] = s.ryPlus;
    m_pad[PAD_RX_MINUS] = s.rxMinus;
    m_pad[PAD_RX_PLUS] = s.rxPlus;
    m_pad[PAD_RZ_PLUS] = s.rzPlus;
    m_pad[PAD_RZ_MINUS] = s.rzMinus;
    m_pad[PAD_POV_UP] = s.hatUp;
    m_pad[PAD_POV_DOWN] = s.hatDown;
    m_pad[PAD_POV_LEFT] = s.hatLeft;
    m_pad[PAD_POV_RIGHT] = s.hatRight;
}

void InputDevice::updateMouse() {
    if (m_skipPoll) {
        m_skipPoll = false;
        return;
    }
    const ScreenMapping& m = m_mapping;
    const int t = now();

    // Where the pointer is in logical units.
    bool outside = !m_active || !m_pointer.inWindow() || m.pictureWidth <= 0 || m.pictureHeight <= 0;
    int qx = kOutside, qy = kOutside;
    if (!outside) {
        const double sx = m.pictureWidth / 1280.0, sy = m.pictureHeight / 720.0;
        const int px = m_pointer.x() - m.pictureX, py = m_pointer.y() - m.pictureY;
        qx = int(std::trunc(px / sx));
        qy = int(std::trunc(py / sy));
        // Tested on window pixels because truncation goes towards zero: one pixel left of the
        // picture at scale 1.5 would give qx = 0 and pass for inside.
        if (px < 0 || px >= m.pictureWidth || py < 0 || py >= m.pictureHeight) outside = true;
        // A cursor that went absent stays absent until it moves.
        if (mouseX == kOutside && qx == m_lastX && qy == m_lastY) outside = true;
    }

    platform::PointerButtons raw = m_pointer.readButtons();
    m_readButtons = raw;
    // Set to 0 here because the wait below can return before the wheel is read, and recordPoll
    // would then log the previous amount.
    m_readWheel = 0;
    bool left, right, x1, x2;
    if (outside) {
        // Reading the buttons as up lets one held while leaving the picture end with
        // BUTTON_RELEASED instead of staying held.
        left = right = x1 = x2 = false;
        mouseX = mouseY = kOutside;
    } else {
        mouseX = qx;
        mouseY = qy;
        left = swapButtons ? raw.right : raw.left;
        right = swapButtons ? raw.left : raw.right;
        x1 = raw.x1;
        x2 = raw.x2;
    }

    // After clear, a button that is still down would look newly pressed, so no button state
    // changes until left and right are both up.
    if (m_waitForRelease) {
        if (left || right) return;
        m_waitForRelease = false;
    }

    if (left) {
        // The latch goes from 0 to 2 while down and to 1 once released, then stays at 1 whatever
        // is pressed until it is set back to 0, as clear does. A finished click can therefore
        // still be seen some frames later.
        if (leftLatch == 0) leftLatch = 2;
        mouseLeft = m_prevLeft ? BUTTON_HELD : BUTTON_PRESSED;
    } else {
        if (leftLatch == 2) leftLatch = 1;
        mouseLeft = m_prevLeft ? BUTTON_RELEASED : BUTTON_NONE;
    }
    if (right) {
        if (rightLatch == 0) rightLatch = 2;
        mouseRight = m_prevRight ? BUTTON_HELD : BUTTON_PRESSED;
    } else {
        if (rightLatch == 2) rightLatch = 1;
        mouseRight = m_prevRight ? BUTTON_RELEASED : BUTTON_NONE;
    }
    mouseX1 = x1 ? (m_prevX1 ? BUTTON_HELD : BUTTON_PRESSED) : (m_prevX1 ? BUTTON_RELEASED : BUTTON_NONE);
    mouseX2 = x2 ? (m_prevX2 ? BUTTON_HELD : BUTTON_PRESSED) : (m_prevX2 ? BUTTON_RELEASED : BUTTON_NONE);
    m_prevLeft = left;
    m_prevRight = right;
    m_prevX1 = x1;
    m_prevX2 = x2;

    // A move made by setCursorPosition neither hides the cursor nor counts as use. Otherwise a
    // movement, button or wheel step restarts m_idleSince; once hideTime has passed without one,
    // the cursor is reported as absent. A hideTime of 0 switches this off.
    if (hideTime > 0 && !m_programMoved) {
        bool still = qx == m_lastX && qy == m_lastY && mouseLeft == 0 && mouseRight == 0 && mouseX1 == 0 &&
                     mouseX2 == 0 && m_pointer.pendingWheel() == 0;
        if (still) {
            if (t - m_idleSince >= hideTime) {
                mouseLeft = mouseRight = mouseX1 = mouseX2 = 0;
                m_pointer.takeWheel();
                mouseX = mouseY = kOutside;
                cursorHidden = true;
            }
        } else {
            m_idleSince = t;
            cursorHidden = false;
        }
    }

    m_programMoved = false;
    // Emptied after the idle check, which looks at the amount still pending.
    wheel = m_pointer.takeWheel();
    m_readWheel = wheel;

    // eventX and eventY hold a position only on polls where a button is active or the position
    // changed, so a reader can ignore a resting pointer.
    if (mouseLeft != 0 || mouseRight != 0 || mouseX1 != 0 || mouseX2 != 0 || mouseX != m_lastX || mouseY != m_lastY) {
        eventX = mouseX;
        eventY = mouseY;
    } else {
        eventX = eventY = kOutside;
    }
    // The last real position is kept while the cursor is absent, since the absence test above
    // compares against it.
    if (mouseX != kOutside) {
        m_lastX = mouseX;
        m_lastY = mouseY;
    }
}

void InputDevice::recordPoll() {
    if (!m_inputLog) return;
    InputReading r;
    r.keys = m_key;
    // The pointer is logged as it was read: in window coordinates, with the buttons as they were
    // before swapButtons applied.
    r.inWindow = m_pointer.inWindow();
    r.x = m_pointer.x();
    r.y = m_pointer.y();
    r.left = m_readButtons.left;
    r.right = m_readButtons.right;
    r.x1 = m_readButtons.x1;
    r.x2 = m_readButtons.x2;
    r.wheel = m_readWheel;
    m_inputLog->frame(r);
}

// ---------------------------------------------------------------- queries

int InputDevice::getKey(int code) const {
    bool now = keyDown(code), before = keyWasDown(code);
    if (now && !before) return BUTTON_PRESSED;
    if (!now && before) return BUTTON_RELEASED;
    return BUTTON_NONE;
}

// Phase 0 is a fresh press, 1 waits for start, and 2 repeats every lag with alternating 1 and 2;
// in the meantime the caller's between value is returned. With start 400 and lag 15, a key first
// seen down at 1000 gives 1 at 1400, 2 at 1415 and 1 at 1430 if polled at those times. Each wait
// counts from the last report, so repeats missed by a late poll are not made up.
int InputDevice::repeatStep(Repeat& r, bool downNow, bool downBefore, int start, int lag, int between) {
    const int t = now();
    if (!downNow) {
        r.phase = 0;
        return downBefore ? BUTTON_RELEASED : BUTTON_NONE;
    }
    switch (r.phase) {
        case 0:
            r.phase = 1;
            r.time = t;
            return between;
        case 1:
            if (t - r.time >= start) {
                r.phase = 2;
                r.toggle = 1;
                r.time = t;
                return 1;
            }
            return between;
        default:
            if (t - r.time >= lag) {
                r.toggle = r.toggle == 1 ? 2 : 1;
                r.time = t;
                return r.toggle;
            }
            return between;
    }
}

int InputDevice::getKeyRepeat(int code) {
    code &= 0xFF;
    bool before = keyWasDown(code);
    // The poll of the press gives BUTTON_PRESSED; later ones pass BUTTON_NONE as between, so the
    // caller sees nothing until the repeat starts.
    return repeatStep(m_keyRepeat[code], keyDown(code), before, keyRepeatStart, keyRepeatLag,
                      before ? BUTTON_NONE : BUTTON_PRESSED);
}

int InputDevice::getPadButton(int padCode) {
    if (padCode < 0 || padCode >= PAD_CODE_COUNT) return 0;
    bool before = m_prevPad[padCode] != 0;
    return repeatStep(m_padRepeat[padCode], m_pad[padCode] != 0, before, keyRepeatStart, keyRepeatLag,
                      before ? BUTTON_NONE : BUTTON_PRESSED);
}

bool InputDevice::modifiersHeld(KeyBinding b) const {
    // Either side's key satisfies a modifier. Modifiers that are held but not asked for do not
    // matter here, unlike in dispatchShortCuts, where the match is exact.
    if ((b & KEY_ALT) && !keyDown(DIK_LMENU) && !keyDown(DIK_RMENU)) return false;
    if ((b & KEY_CTRL) && !keyDown(DIK_LCONTROL) && !keyDown(DIK_RCONTROL)) return false;
    if ((b & KEY_SHIFT) && !keyDown(DIK_LSHIFT) && !keyDown(DIK_RSHIFT)) return false;
    return true;
}

int InputDevice::getKeyListEdge(const KeyBindingList& list) const {
    for (KeyBinding b : list) {
        int edge = getKey(b & 0xFF);
        // The first key with an edge decides alone: if its modifiers are missing the result is 0,
        // and later keys are not tried.
        if (edge != 0) return modifiersHeld(b) ? edge : 0;
    }
    return 0;
}

int InputDevice::getKeyListRepeat(const KeyBindingList& list) {
    for (KeyBinding b : list) {
        int r = getKeyRepeat(b & 0xFF);
        if (r != 0) return modifiersHeld(b) ? r : 0;
    }
    return 0;
}

bool InputDevice::isKeyListDown(const KeyBindingList& list) const {
    for (KeyBinding b : list)
        if (keyDown(b & 0xFF)) return modifiersHeld(b);
    return false;
}

int InputDevice::padEdge(int padCode) const {
    if (padCode < 0 || padCode >= PAD_CODE_COUNT) return 0;
    if (m_pad[padCode] && !m_prevPad[padCode]) return BUTTON_PRESSED;
    if (!m_pad[padCode] && m_prevPad[padCode]) return BUTTON_RELEASED;
    return 0;
}

bool InputDevice::padDown(int padCode) const { return padCode >= 0 && padCode < PAD_CODE_COUNT && m_pad[padCode] == 1; }

// A quiet source gives 0, so the OR passes on the edge of the other one. The checks made here
// report press and release without repeats.
#define INPUT_EDGE_CHECK(fn, button) \
    int InputDevice::fn() { return getKeyListEdge(m_keyLists[index(button)]) | padEdge(m_padCodes[index(button)]); }
INPUT_EDGE_CHECK(checkA, LogicalButton::A)
INPUT_EDGE_CHECK(checkB, LogicalButton::B)
INPUT_EDGE_CHECK(checkC, LogicalButton::C)
INPUT_EDGE_CHECK(checkD, LogicalButton::D)
#undef INPUT_EDGE_CHECK

#define INPUT_REPEAT_CHECK(fn, button)                            \
    int InputDevice::fn() {                                       \
        int pad = getPadButton(m_padCodes[index(button)]);        \
        return pad | getKeyListRepeat(m_keyLists[index(button)]); \
    }
INPUT_REPEAT_CHECK(checkUp, LogicalButton::UPKEY)
INPUT_REPEAT_CHECK(checkLeft, LogicalButton::LEFTKEY)
INPUT_REPEAT_CHECK(checkRight, LogicalButton::RIGHTKEY)
INPUT_REPEAT_CHECK(checkDown, LogicalButton::DOWNKEY)
INPUT_REPEAT_CHECK(checkPageUp, LogicalButton::PAGEUP)
INPUT_REPEAT_CHECK(checkPageDown, LogicalButton::PAGEDOWN)
#undef INPUT_REPEAT_CHECK

#define INPUT_DOWN_CHECK(fn, button)                                                           \
    bool InputDevice::fn() const {                                                             \
        return isKeyListDown(m_keyLists[index(button)]) || padDown(m_padCodes[index(button)]); \
    }
INPUT_DOWN_CHECK(isCDown, LogicalButton::C)
INPUT_DOWN_CHECK(isDDown, LogicalButton::D)
INPUT_DOWN_CHECK(isLeftKeyDown, LogicalButton::LEFTKEY)
INPUT_DOWN_CHECK(isRightKeyDown, LogicalButton::RIGHTKEY)
INPUT_DOWN_CHECK(isDownKeyDown, LogicalButton::DOWNKEY)
#undef INPUT_DOWN_CHECK

bool InputDevice::isSkipDown() const {
    // Keys and controller count from the press on; the side button counts only from BUTTON_HELD,
    // the poll after its press.
    return isKeyListDown(m_keyLists[index(LogicalButton::SKIP)]) || padDown(m_padCodes[index(LogicalButton::SKIP)]) ||
           mouseX1 == BUTTON_HELD;
}

bool InputDevice::isReadSkipDown() const {
    return isKeyListDown(m_keyLists[index(LogicalButton::READSKIP)]) ||
           padDown(m_padCodes[index(LogicalButton::READSKIP)]) || mouseX2 == BUTTON_HELD;
}

bool InputDevice::isSkip() const { return isSkipDown() || isReadSkipDown(); }

int InputDevice::getMouseLeftRepeat() {
    // Anything but held goes through unchanged and restarts the repeat. The start delay therefore
    // runs from the first held poll after the press, and BUTTON_HELD fills the gaps between
    // repeats.
    if (mouseLeft != BUTTON_HELD) {
        m_leftRepeat.phase = 0;
        return mouseLeft;
    }
    return repeatStep(m_leftRepeat, true, true, mouseRepeatStart, mouseRepeatLag, BUTTON_HELD);
}

std::string InputDevice::getButtonKeyName(LogicalButton button) const {
    for (const KeyBinding binding : getKeyList(button)) {
        const int code = binding & KEY_CODE_MASK;
        if (code != 0) return getKeyName(code);
    }
    return "なし";
}

std::string InputDevice::getKeyName(int code) const {
    auto it = m_keyNames.find(code);
    return it != m_keyNames.end() ? it->second : std::string("なし");
}

std::string InputDevice::getJoypadReport() const {
    std::string report;
    char line[64];
    for (int n = 0; n < m_joypad.getPadCount(); ++n) {
        std::snprintf(line, sizeof line, "ButtonNum:%d Axis:%d\n", m_joypad.getButtonCount(n),
                      m_joypad.hasAxis(n) ? 1 : 0);
        report += nameToSjis(m_joypad.getName(n));
        report += line;
    }
    return report;
}

// ---------------------------------------------------------------- other operations

void InputDevice::clear() {
    // Wipes what the polls and repeats have built up, but leaves m_dispatchedKeys and
    // m_dispatchedPads alone: they must survive so that a held short-cut is not dispatched again.
    for (Repeat& r : m_keyRepeat) r.phase = 0;
    for (Repeat& r : m_padRepeat) r.phase = 0;
    m_leftRepeat.phase = 0;
    m_key.fill(0);
    m_prevKey.fill(0);
    m_pad.fill(0);
    m_prevPad.fill(0);
    mouseLeft = mouseRight = mouseX1 = mouseX2 = 0;
    m_pointer.takeWheel();
    wheel = 0;
    m_prevLeft = m_prevRight = m_prevX1 = m_prevX2 = false;
    leftLatch = rightLatch = 0;
    m_waitForRelease = true;
}

void InputDevice::setCursorPosition(int x, int y, bool force) {
    if (!force && (cursorHidden || !autoMove || !m_active)) return;
    // Tells the next updateMouse that this move did not come from the user, so it does not restart
    // the idle time.
    m_programMoved = true;
    int wx, wy;
    logicalToWindow(x, y, wx, wy);
    if (!m_mapping.windowed) {
        Logger::print(&g_mainLog, "x:%d y:%d monx:%d mony:%d wmul:%f hmul%f chwidth:%d chheight:%d fullx:%d fully:%d",
                      wx, wy, 0, 0, m_mapping.pictureWidth / 1280.0, m_mapping.pictureHeight / 720.0,
                      m_mapping.pictureWidth, m_mapping.pictureHeight, m_mapping.pictureX, m_mapping.pictureY);
    }
    if (wx < 0 || wx >= m_mapping.clientWidth || wy < 0 || wy >= m_mapping.clientHeight) return;
    m_pointer.moveTo(wx, wy);
    warpPointer(m_windowId, wx, wy);
}

void InputDevice::setRightButton(bool down) {
    // Only a release is simulated. With m_prevRight true and the real button up, the next poll
    // finds a change from down to up and reports BUTTON_RELEASED.
    if (down) return;
    cursorHidden = false;
    rightLatch = 1;
    m_prevRight = true;
}

void InputDevice::addShortCutListener(ShortCutListener* listener) {
    for (int id = 0; id < SHORTCUT_ID_COUNT; ++id) {
        int button = shortCutButton(id);
        if (button < 0) continue;
        // The bindings are copied, so keys and controller codes must be loaded before a listener
        // is added; later changes do not reach it. The listener pointer is kept and has to stay
        // valid while short-cuts are dispatched.
        for (KeyBinding b : m_keyLists[button]) m_keyShortCuts.push_back({listener, b, id});
        m_padShortCuts.push_back({listener, m_padCodes[button], id});
    }
}

void InputDevice::dispatchShortCuts() {
    // Changes are measured against the state of the last dispatch, not against
    // the previous poll: a listener that clears the input (which makes a held
    // key look newly pressed) must not get the same short-cut again every frame
    // while it is held, and the entries after its call still see this frame's keys.
    const std::array<std::uint8_t, 256> keys = m_key, keysBefore = m_dispatchedKeys;
    const std::array<std::uint8_t, PAD_CODE_COUNT> pads = m_pad, padsBefore = m_dispatchedPads;
    // Stored before the calls because a listener can end the dispatch early.
    m_dispatchedKeys = keys;
    m_dispatchedPads = pads;

    auto down = [&](int code) { return (keys[code] & 0x80) != 0; };
    const bool alt = down(DIK_LMENU) || down(DIK_RMENU);
    const bool ctrl = down(DIK_LCONTROL) || down(DIK_RCONTROL);
    const bool shift = down(DIK_LSHIFT) || down(DIK_RSHIFT);
    for (const KeyShortCut& s : m_keyShortCuts) {
        int code = s.binding & 0xFF;
        if (down(code) == ((keysBefore[code] & 0x80) != 0)) continue;
        // The modifiers must match exactly: a plain Z short-cut stays silent while Ctrl is held.
        // For a release they are judged at the moment the key goes up.
        if (alt != ((s.binding & KEY_ALT) != 0) || ctrl != ((s.binding & KEY_CTRL) != 0) ||
            shift != ((s.binding & KEY_SHIFT) != 0))
            continue;
        bool stop = down(code) ? s.listener->onShortCut(s.id) : s.listener->onShortCutRelease(s.id);
        // A true result ends the dispatch for this frame, controller buttons included.
        if (stop) return;
    }
    for (const PadShortCut& s : m_padShortCuts) {
        if (s.padCode < 0 || s.padCode >= PAD_CODE_COUNT) continue;
        if (pads[s.padCode] == padsBefore[s.padCode]) continue;
        bool stop = pads[s.padCode] ? s.listener->onShortCut(s.id) : s.listener->onShortCutRelease(s.id);
        if (stop) {
            // Clearing keeps the button that was just used from being seen again by checks later
            // in the frame.
            clear();
            return;
        }
    }
}

void InputDevice::loadKeyCodeNames() {
    std::vector<std::vector<std::string>> rows;
    if (!g_fileManager.readCsv("data", "keycode.csv", rows)) {
        Logger::print(&g_mainLog, "keycode.csv cannot be read; keys have no names");
        return;
    }
    loadKeyCodeNames(rows);
}

void InputDevice::loadKeyCodeNames(const std::vector<std::vector<std::string>>& rows) {
    for (const auto& row : rows) {
        if (row.size() < 3) continue;
        // The leading hexadecimal digits are the code; what follows them (a
        // note, a stray blank) does not matter. A cell without digits names no key.
        const std::string& cell = row[1];
        // Skips a 0x prefix: 0x1C and 1C both begin at the digit 1, while 0x alone has no digit
        // left and is rejected.
        const std::size_t first = cell.size() > 1 && cell[0] == '0' && cell[1] == 'x' ? 2 : 0;
        if (first >= cell.size() || !std::isxdigit(static_cast<unsigned char>(cell[first]))) {
            Logger::print(&g_mainLog, "keycode.csv: \"%s\" is not a key code, row skipped", cell.c_str());
            continue;
        }
        // emplace keeps the first name when a code appears twice.
        m_keyNames.emplace(hexToInt(cell), row[2]);
    }
}

void InputDevice::buttonDown(int keyCode, int) {
    // Sets the same 0x80 bit that marks a polled key as down, so the key queries treat a mapped
    // controller button like a real key. The next updateKeyboard reads m_key afresh.
    if (keyCode >= 0 && keyCode < 256) m_key[keyCode] = 0x80;
}

void InputDevice::buttonUp(int keyCode, int) {
    if (keyCode >= 0 && keyCode < 256) m_key[keyCode] = 0;
}
