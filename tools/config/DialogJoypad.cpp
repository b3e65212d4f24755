// The controller tab: which control of the first controller each of twelve
// game buttons uses, the stick sensitivity, and a live test of the assigned
// buttons. Stored in the section "joypad" of "key.cfg".
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>

#include "Dialog.h"
#include "DialogUi.h"
#include "IniFile.h"

namespace config {
namespace {

const char* const kJoypad = "joypad";
const char* const kSensitivityKey = "xy";
constexpr int kDefaultSensitivity = 1000;
constexpr int kMaxSensitivity = 2000;
constexpr int kMaxButtons = 32;  // the game's controller state has 32 buttons
// What the game calls the plus direction of the Z axis, and the older name
// that earlier versions of the tool wrote (the game reads both).
const char* const kThrottleUp = "THROTTLE_UP_KEY";
const char* const kThrottleUpOld = "THROTTLEUP";

// The bytes of JoypadState that report a control as pressed.
enum StateByte : int {
    // Values are byte offsets into JoypadState. runJoypadTest reads button n from byte n - 1, so
    // the 32 buttons occupy bytes 0 to 31, just below these.
    YUp = 32,
    YDown = 33,
    XLeft = 34,
    XRight = 35,
    ZPlus = 36,
    ZMinus = 37,
    RyMinus = 38,
    RyPlus = 39,
    RxMinus = 40,
    RxPlus = 41,
    RzPlus = 42,
    RzMinus = 43,
    HatUp = 52,
    HatDown = 53,
    HatLeft = 54,
    HatRight = 55,
};

// One direction of an axis or hat. The name is what "key.cfg" stores; the label is what the combo
// boxes show, and the live test finds assignments by it, so labels must be distinct.
struct Control {
    const char* name;
    const char* label;  // UTF-8
    int stateByte;
};

const Control kYUp{"UPBUTTON", "上ボタン", YUp}, kYDown{"DOWNBUTTON", "下ボタン", YDown};
const Control kXLeft{"LEFTBUTTON", "左ボタン", XLeft}, kXRight{"RIGHTBUTTON", "右ボタン", XRight};
const Control kZPlus{kThrottleUp, "スロットル上", ZPlus}, kZMinus{"THROTTLEDOWN", "スロットル下", ZMinus};
const Control kRyMinus{"RT_UPBUTTON", "回転上", RyMinus}, kRyPlus{"RT_DOWNBUTTON", "回転下", RyPlus};
const Control kRxMinus{"RT_LEFTBUTTON", "回転左", RxMinus}, kRxPlus{"RT_RIGHTBUTTON", "回転右", RxPlus};
const Control kRzPlus{"RUDDERUP", "ラダー上", RzPlus}, kRzMinus{"RUDDERDOWN", "ラダー下", RzMinus};
const Control kHatUp{"POV_UPBUTTON", "ハットスイッチ上", HatUp},
    kHatDown{"POV_DOWNBUTTON", "ハットスイッチ下", HatDown};
const Control kHatLeft{"POV_LEFTBUTTON", "ハットスイッチ左", HatLeft};
const Control kHatRight{"POV_RIGHTBUTTON", "ハットスイッチ右", HatRight};

// Used both to fill the combo boxes and to look a button up in the test. The two texts have to be
// identical for the lookup to succeed.
QString buttonLabel(int n) { return QStringLiteral("ボタン%1").arg(n); }

// The twelve rows, in the order in which their settings are read.
enum Row { Up, Left, Right, Down, A, B, C, D, PageUp, PageDown, Skip, ReadSkip, RowCount };

// The member pointer lets one constant table reach the combo boxes of whichever DialogUi is in
// use. defaultName is a stored name, not a label: "1" means the first button.
struct PadRow {
    QComboBox* DialogUi::*combo;
    const char* key;
    const char* defaultName;
    const char* testLabel;  // UTF-8
};

// Indexed by Row when saving and testing, so the entries must stand in the order of the enum.
const std::array<PadRow, RowCount> kRows = {{
    {&DialogUi::comboUpBox, "UPKEY", "POV_UPBUTTON", "上ボタン"},
    {&DialogUi::comboLeftBox, "LEFTKEY", "POV_LEFTBUTTON", "左ボタン"},
    {&DialogUi::comboRightBox, "RIGHTKEY", "POV_RIGHTBUTTON", "右ボタン"},
    {&DialogUi::comboDownBox, "DOWNKEY", "POV_DOWNBUTTON", "下ボタン"},
    {&DialogUi::comboABox, "A", "1", "Ａボタン"},
    {&DialogUi::comboBBox, "B", "2", "Ｂボタン"},
    {&DialogUi::comboCBox, "C", "3", "Ｃボタン"},
    {&DialogUi::comboDBox, "D", "4", "Ｄボタン"},
    {&DialogUi::comboPageUpBox, "PAGEUP", "5", "ページ上ボタン"},
    {&DialogUi::comboPageDownBox, "PAGEDOWN", "6", "ページ下ボタン"},
    {&DialogUi::comboSkipBox, "SKIP", "7", "スキップボタン"},
    {&DialogUi::comboKSkipBox, "READSKIP", "8", "既読スキップボタン"},
}};

const Row kSaveOrder[] = {Up, Right, Left, Down, A, B, C, D, PageUp, PageDown, Skip, ReadSkip};
// Which row names a pressed control in the test when several show it.
const Row kTestOrder[] = {A, B, C, D, Up, Left, Right, Down, ReadSkip, Skip, PageUp, PageDown};

}  // namespace

// Builds two parallel lists: the labels it returns and the stored names in m_padControlNames. A
// combo box index is used directly as an index into the names, so the labels must be shown in this
// order. With X and Y axes and one hat there are eight directions, and button "1" has index 8.
QStringList Dialog::listPadControls() {
    QStringList labels;
    if (m_joypad.getPadCount() == 0) return labels;
    std::vector<const Control*> controls;
    auto add = [&](bool has, std::initializer_list<const Control*> list) {
        if (has) controls.insert(controls.end(), list.begin(), list.end());
    };
    add(m_joypad.hasYAxis(0), {&kYUp, &kYDown});
    add(m_joypad.hasXAxis(0), {&kXLeft, &kXRight});
    add(m_joypad.hasZAxis(0), {&kZPlus, &kZMinus});
    add(m_joypad.hasRyAxis(0), {&kRyMinus, &kRyPlus});
    add(m_joypad.hasRxAxis(0), {&kRxMinus, &kRxPlus});
    add(m_joypad.hasRzAxis(0), {&kRzPlus, &kRzMinus});
    add(m_joypad.getPovCount(0) > 0, {&kHatUp, &kHatDown, &kHatLeft, &kHatRight});
    m_padControlNames.clear();
    for (const Control* c : controls) {
        m_padControlNames.emplace_back(c->name);
        labels << QString::fromUtf8(c->label);
    }
    // Buttons past the 32nd have no byte in the state and are not offered.
    const int buttons = std::min(m_joypad.getButtonCount(0), kMaxButtons);
    for (int n = 1; n <= buttons; ++n) {
        m_padControlNames.push_back(std::to_string(n));
        labels << buttonLabel(n);
    }
    return labels;
}

// Returns the index of the stored control, or the size of m_padControlNames if this controller
// lacks it. The default name applies only when the key is missing, not when its control is.
int Dialog::readJoypadKey(const IniFile& file, const char* key, const char* defaultName) const {
    std::string name = file.value(kJoypad, key).value_or(defaultName);
    // The list holds just the newer name, so the older one is translated before the search.
    if (name == kThrottleUpOld) name = kThrottleUp;
    const auto found = std::find(m_padControlNames.begin(), m_padControlNames.end(), name);
    return static_cast<int>(found - m_padControlNames.begin());
}

void Dialog::loadJoypadConfig() {
    IniFile ini;
    readSettings(ini, keyConfigPath());
    for (const PadRow& row : kRows) {
        const int index = readJoypadKey(ini, row.key, row.defaultName);
        QComboBox* combo = m_ui.get()->*row.combo;
        // A control this controller lacks leaves the row empty instead of choosing another.
        combo->setCurrentIndex(index < combo->count() ? index : -1);
    }
}

void Dialog::loadSensitivity() {
    IniFile ini;
    readSettings(ini, keyConfigPath());
    // A hand-edited value is brought into range before use: 2500 becomes 2000 and -5 becomes 0.
    const int xy = std::clamp(ini.intValue(kJoypad, kSensitivityKey, kDefaultSensitivity), 0, kMaxSensitivity);
    m_ui->houkouSlider->setValue(xy);
    // The slider signals nothing if it already stands at this value, so the sensitivity is passed
    // on directly.
    setSliderValue(xy);
}

void Dialog::writeJoypadRows(IniFile& file) const {
    for (Row r : kSaveOrder) {
        const PadRow& row = kRows[r];
        const int index = (m_ui.get()->*row.combo)->currentIndex();
        // An empty row is not written. The stored assignment survives a save made without a
        // controller, or with one that lacks the control.
        if (index < 0 || index >= static_cast<int>(m_padControlNames.size())) continue;
        file.setText(kJoypad, row.key, m_padControlNames[static_cast<std::size_t>(index)]);
    }
    file.setInt(kJoypad, kSensitivityKey, m_ui->houkouSlider->value());
}

// Both parts change the same loaded file, so the keyboard lists and the controller rows reach the
// disk together.
void Dialog::saveKeyConfig(IniFile& ini) const {
    writeKeyLists(ini);
    writeJoypadRows(ini);
}

// The rows stay empty and cannot be chosen; the sensitivity is still kept.
void Dialog::showNoController() {
    for (const PadRow& row : kRows) (m_ui.get()->*row.combo)->setEnabled(false);
    m_ui->testLabel->setText(QStringLiteral("ジョイパッドが接続されていません"));
}

void Dialog::setSliderValue(int value) { m_joypad.setSensitivity(value); }

// Returns the first row in kTestOrder that shows this label, or an empty string if none does. With
// button 1 on both A and Skip, the answer is "Ａボタン".
QString Dialog::getAssignedActionLabel(const QString& displayName) const {
    for (Row r : kTestOrder) {
        const QComboBox* combo = m_ui.get()->*kRows[r].combo;
        if (combo->currentIndex() >= 0 && combo->currentText() == displayName) {
            return QString::fromUtf8(kRows[r].testLabel);
        }
    }
    return {};
}

// Does nothing unless the controller tab is in front and a controller is present, which also
// leaves the text from showNoController standing.
void Dialog::runJoypadTest() {
    if (m_ui->tabWidget->currentIndex() != m_ui->tabWidget->indexOf(m_ui->tab_2) || m_joypad.getPadCount() == 0) {
        return;
    }
    m_ui->testLabel->clear();
    // Poll first: the checks below should see the present state, not that of the previous run.
    m_joypad.poll();
    if (m_joypad.isLost(0)) {
        m_ui->testLabel->setText(QStringLiteral("ジョイパッドが見つかりません"));
        return;
    }
    const JoypadState& state = m_joypad.getState(0);
    unsigned char bytes[sizeof(JoypadState)];
    // Copying to plain bytes lets each control be read by its offset, whatever the type of the
    // field there.
    std::memcpy(bytes, &state, sizeof bytes);
    QString text;
    // Adds the name of every pressed control in the list, so a diagonal shows two names in a row.
    // A pressed control with no assignment adds nothing.
    auto check = [&](bool has, std::initializer_list<const Control*> list) {
        if (!has) return;
        for (const Control* c : list) {
            if (bytes[c->stateByte] != 0) text += getAssignedActionLabel(QString::fromUtf8(c->label));
        }
    };
    check(m_joypad.getPovCount(0) > 0, {&kHatUp, &kHatLeft, &kHatRight, &kHatDown});
    check(m_joypad.hasXAxis(0), {&kXLeft, &kXRight});
    check(m_joypad.hasYAxis(0), {&kYUp, &kYDown});
    check(true, {&kZPlus, &kZMinus});
    check(m_joypad.hasRxAxis(0), {&kRxMinus, &kRxPlus});
    check(m_joypad.hasRyAxis(0), {&kRyMinus, &kRyPlus});
    check(m_joypad.hasRzAxis(0), {&kRzPlus, &kRzMinus});
    const int buttons = std::min(m_joypad.getButtonCount(0), kMaxButtons);
    for (int n = 1; n <= buttons; ++n) {
        if (bytes[n - 1] != 0) {
            text += getAssignedActionLabel(buttonLabel(n));
            // Of the numbered buttons just the lowest one pressed is looked up: holding 3 and 5
            // shows the action of 3.
            break;
        }
    }
    // With nothing to name, the label keeps the empty text set at the start of the run.
    if (!text.isEmpty()) m_ui->testLabel->setText(text);
}

}  // namespace config
