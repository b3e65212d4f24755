// The keyboard tab: the bindings of the game's logical buttons in the section
// "keyboard" of "key.cfg", with the defaults and key names the tool carries.
#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QStringListModel>

#include "Dialog.h"
#include "DialogUi.h"
#include "IniFile.h"
#include "core/StringUtil.h"
#include "platform/Encoding.h"

namespace config {
namespace {

const char* const kKeyboard = "keyboard";
const QString kOn = QStringLiteral("ON");
const QString kOff = QStringLiteral("OFF");
// Marks the keys the game falls back on when a list is empty.
const QString kBuiltInMark = QStringLiteral("（デフォルト）");

enum RegistColumn { KeyColumn = 0, ShiftColumn = 1, CtrlColumn = 2, AltColumn = 3 };

// The records of one of the tool's tables: Shift-JIS lines, fields split by
// tabs, decoded to text.
std::vector<QStringList> readRecords(const QString& resource, bool skipComments, int minFields) {
    std::vector<QStringList> records;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return records;
    const QByteArray bytes = file.readAll();
    for (const QByteArray& raw : bytes.split('\n')) {
        QByteArray line = raw;
        if (line.endsWith('\r')) line.chop(1);
        if (skipComments && (line.isEmpty() || line.startsWith('#'))) continue;
        const QString text = QString::fromStdString(platform::sjisToUtf8(line.toStdString()));
        const QStringList fields = text.split(QLatin1Char('\t'));
        if (fields.size() >= minFields) records.push_back(fields);
    }
    return records;
}

QString bindingListText(const KeyBindingList& list) {
    QStringList items;
    for (KeyBinding b : list) items << QStringLiteral("0x%1").arg(static_cast<unsigned>(b), 0, 16);
    return items.join(QLatin1Char(','));
}

// The game's own keys for an action, used while its list is empty.
KeyBindingList builtInKeys(const QString& action) {
    const std::string name = action.toStdString();
    for (int i = 0; i < LOGICAL_BUTTON_COUNT; ++i) {
        if (name == logicalButtonName(LogicalButton(i))) return defaultKeyList(LogicalButton(i));
    }
    return {};
}

}  // namespace

void Dialog::loadActions(const QString& resource) {
    m_actionLabels.clear();
    QStringList labels;
    for (const QStringList& r : readRecords(resource, true, 2)) {
        labels << r[1];
        m_actionLabels.emplace(r[0], r[1]);
    }
    if (m_actionModel == nullptr) m_actionModel = new QStringListModel(this);
    m_actionModel->setStringList(labels);
    m_ui->actionListView->setModel(m_actionModel);
}

void Dialog::loadKeyCodes(const QString& resource) {
    m_keyLabels.clear();
    m_keyCodes.clear();
    m_ui->keyCodeComboBox->clear();
    for (const QStringList& r : readRecords(resource, true, 3)) {
        const int code = hexToInt(r[1].toStdString());
        m_keyCodes.push_back(code);
        m_keyLabels.emplace(code, r[2]);
        m_ui->keyCodeComboBox->addItem(r[2]);
    }
}

void Dialog::loadDefaultKeys() {
    m_defaultKeys.clear();
    for (const QStringList& r : readRecords(QStringLiteral(":/res/resource/default_key.dat"), false, 2)) {
        m_defaultKeys.emplace(r[0], r[1]);
    }
}

// Lists are read with the game's own reader, so the tool shows what the game
// will use. A list written empty is shown empty (the game then keeps its
// built-in keys); only a missing key takes the tool's default.
void Dialog::loadKeyConfig() {
    m_keyBindings.clear();
    IniFile ini;
    readSettings(ini, keyConfigPath());
    for (const auto& [action, label] : m_actionLabels) {
        const std::string name = action.toStdString();
        std::optional<std::string> text = ini.value(kKeyboard, name);
        if (!text && !ini.hasEmptyValue(kKeyboard, name)) {
            const auto d = m_defaultKeys.find(action);
            text = d != m_defaultKeys.end() ? d->second.toStdString() : std::string();
        }
        m_keyBindings[action] = parseKeyList(text.value_or(std::string()));
    }
}

// Every list is written in quotes, so that the game's reader takes the whole
// list; an empty list is written as "" and the game keeps its built-in keys.
void Dialog::writeKeyLists(IniFile& file) const {
    for (const auto& [action, list] : m_keyBindings) {
        if (m_actionLabels.count(action) == 0) continue;
        file.setRaw(kKeyboard, action.toStdString(), '"' + bindingListText(list).toStdString() + '"');
    }
}

void Dialog::resetRegistTable() {
    m_registModel->clear();
    m_registModel->setColumnCount(4);
    m_registModel->setHorizontalHeaderLabels(
        {QStringLiteral("キー"), QStringLiteral("Shift"), QStringLiteral("Ctrl"), QStringLiteral("Alt")});
}

QString Dialog::actionOfLabel(const QString& label) const {
    for (const auto& [action, text] : m_actionLabels) {
        if (text == label) return action;
    }
    return {};
}

void Dialog::appendBindingRow(const QString& keyLabel, bool shift, bool ctrl, bool alt, bool builtIn) {
    QList<QStandardItem*> row;
    row << new QStandardItem(builtIn ? keyLabel + kBuiltInMark : keyLabel) << new QStandardItem(shift ? kOn : kOff)
        << new QStandardItem(ctrl ? kOn : kOff) << new QStandardItem(alt ? kOn : kOff);
    if (builtIn) {
        for (QStandardItem* item : row)
            item->setForeground(QApplication::palette().brush(QPalette::Disabled, QPalette::Text));
    }
    m_registModel->appendRow(row);
}

// An empty list is shown with the keys the game then uses, marked as such;
// they are not part of the list and cannot be deleted.
void Dialog::showBindings(const QString& action) {
    resetRegistTable();
    const auto found = m_keyBindings.find(action);
    if (found != m_keyBindings.end()) {
        const bool builtIn = found->second.empty();
        for (KeyBinding b : builtIn ? builtInKeys(action) : found->second) {
            const auto label = m_keyLabels.find(b & 0xFF);
            if (label == m_keyLabels.end()) continue;
            appendBindingRow(label->second, (b & KEY_SHIFT) != 0, (b & KEY_CTRL) != 0, (b & KEY_ALT) != 0, builtIn);
        }
    }
    m_ui->registTableView->resizeColumnsToContents();
}

void Dialog::actionClick(const QModelIndex& index) { showBindings(actionOfLabel(index.data().toString())); }

void Dialog::registKeyButtonClick() {
    const QModelIndex current = m_ui->actionListView->currentIndex();
    if (!current.isValid()) return;
    const QString action = actionOfLabel(current.data().toString().trimmed());
    const int keyIndex = m_ui->keyCodeComboBox->currentIndex();
    if (keyIndex < 0 || keyIndex >= static_cast<int>(m_keyCodes.size())) return;
    const int code = m_keyCodes[static_cast<std::size_t>(keyIndex)];
    const auto label = m_keyLabels.find(code);
    const auto list = m_keyBindings.find(action);
    if (label == m_keyLabels.end() || list == m_keyBindings.end()) return;
    const DialogUi& u = *m_ui;
    KeyBinding b = code;
    if (u.altCheckBox->isChecked()) b |= KEY_ALT;
    if (u.ctrlCheckBox->isChecked()) b |= KEY_CTRL;
    if (u.shiftCheckBox->isChecked()) b |= KEY_SHIFT;
    list->second.push_back(b);
    showBindings(action);
}

void Dialog::deleteKeyButtonClick() {
    const QModelIndex current = m_ui->actionListView->currentIndex();
    const QModelIndex row = m_ui->registTableView->currentIndex();
    if (!current.isValid() || !row.isValid()) return;
    const auto list = m_keyBindings.find(actionOfLabel(current.data().toString().trimmed()));
    if (list == m_keyBindings.end()) return;
    auto cell = [&](int column) { return m_registModel->index(row.row(), column).data().toString(); };
    KeyBinding modifiers = 0;
    if (cell(AltColumn) == kOn) modifiers |= KEY_ALT;
    if (cell(CtrlColumn) == kOn) modifiers |= KEY_CTRL;
    if (cell(ShiftColumn) == kOn) modifiers |= KEY_SHIFT;
    const QString keyLabel = cell(KeyColumn);
    for (const auto& [code, label] : m_keyLabels) {
        if (label != keyLabel) continue;
        const auto found = std::find(list->second.begin(), list->second.end(), code | modifiers);
        if (found == list->second.end()) continue;
        list->second.erase(found);
        if (list->second.empty()) showBindings(list->first);
        else m_registModel->removeRow(row.row());
        return;
    }
}

}  // namespace config
