#pragma once
// The tool's only window: the general, keyboard and controller tabs, with the
// buttons that save both settings files and end the program, end it without
// writing, or bring back the defaults.
#include <QDialog>
#include <QMessageBox>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DirectJoypad.h"
#include "DisplayInfo.h"
#include "IniFile.h"
#include "input/KeyBinding.h"
#include "platform/font/FontLookup.h"

class QStandardItemModel;
class QStringListModel;

namespace gfx {
class System;
}

namespace config {

class DialogUi;

// What the dialog takes from the machine; tests hand in their own.
struct DialogContext {
    QString programFolder;    // holds "env.ini"; the state folder by default
    QString documentsFolder;  // the user's documents folder; empty when unknown
    QString className;        // the game's window class name: its folder under "My Games"
    gfx::System* displays = nullptr;
    platform::FontSearch fonts;
};

struct WindowSize {
    int width;
    int height;
};

class Dialog : public QDialog {
    Q_OBJECT

public:
    explicit Dialog(const DialogContext& context, QWidget* parent = nullptr);
    ~Dialog() override;

    DialogUi& ui() { return *m_ui; }
    const QString& saveDir() const { return m_saveDir; }
    const QString& baseDir() const { return m_baseDir; }
    const std::vector<ModeEntry>& modeEntries() const { return m_modeEntries; }
    const std::vector<WindowSize>& windowSizes() const { return m_windowSizes; }
    const std::vector<std::string>& fontFiles() const { return m_fontFiles; }
    const std::vector<std::string>& padControlNames() const { return m_padControlNames; }
    // The keyboard bindings per action name, as they would be saved now.
    const std::map<QString, KeyBindingList>& keyBindings() const { return m_keyBindings; }
    DirectJoypad& joypad() { return m_joypad; }
    // The live test, as the timer runs it.
    void runJoypadTest();

    // The files the dialog reads and writes.
    QString configPath() const;
    QString keyConfigPath() const;

private slots:
    void saveButtonClick();
    void cancelButtonClick();
    void defaultButtonClick();
    void adapterComboSelect(int sel);
    void fontComboSelect(int sel);
    void windowSizeComboSelect(int sel);
    void winWidthChange(const QString& text);
    void winHeightChange(const QString& text);
    void saveFolderButtonClick();
    void captureFolderButtonClick();
    void colorToolButtonClick();
    void actionClick(const QModelIndex& index);
    void clearSaveButtonClick();
    void clearSystemButtonClick();
    void setSliderValue(int value);
    void registKeyButtonClick();
    void deleteKeyButtonClick();

protected:
    void timerEvent(QTimerEvent* event) override;
    // The window takes its size once its widgets have their final fonts.
    void showEvent(QShowEvent* event) override;

private:
    void connectSlots();
    void buildWindowSizes();
    // Reads "config.ini" or "key.cfg"; what cannot be read is said once per file.
    IniFile::ReadState readSettings(IniFile& ini, const QString& path);
    // Both files are read before either is written, and both are written
    // beside their old versions before either takes its place.
    bool writeSettings();

    // General settings.
    void loadConfig();
    void saveConfig(IniFile& ini) const;
    void setDefaultConfig();
    void loadFontList();
    void selectFontFile(const std::string& file);
    QColor readColor() const;
    void setReadColor(const QColor& color);

    // Folders.
    void setUpFolders();
    void openFolder(const QString& path);
    // The save folder as it really lies; empty, after saying so, when it is a
    // link that leads out of the state folder.
    QString clearableSaveFolder() const;

    // Keyboard.
    void loadActions(const QString& resource);
    void loadKeyCodes(const QString& resource);
    void loadDefaultKeys();
    void loadKeyConfig();
    void writeKeyLists(IniFile& file) const;
    void resetRegistTable();
    QString actionOfLabel(const QString& label) const;
    void appendBindingRow(const QString& keyLabel, bool shift, bool ctrl, bool alt, bool builtIn = false);
    void showBindings(const QString& action);

    // Controller.
    QStringList listPadControls();
    int readJoypadKey(const IniFile& file, const char* key, const char* defaultName) const;
    void loadJoypadConfig();
    void loadSensitivity();
    void writeJoypadRows(IniFile& file) const;
    QString getAssignedActionLabel(const QString& displayName) const;
    void saveKeyConfig(IniFile& ini) const;
    void showNoController();

    // Tells the user about a problem; without a screen, standard error.
    void report(QMessageBox::Icon icon, const QString& title, const QString& text) const;

    DialogContext m_context;
    std::vector<ModeEntry> m_modeEntries;
    std::vector<std::string> m_fontFiles;  // Shift-JIS
    std::unique_ptr<DialogUi> m_ui;
    DirectJoypad m_joypad;
    DisplayInfo m_displayInfo;
    int m_userDirectory = 0;
    QString m_baseDir;
    QString m_saveDir;
    std::vector<WindowSize> m_windowSizes;
    std::map<QString, QString> m_actionLabels;
    std::map<QString, KeyBindingList> m_keyBindings;
    std::map<QString, QString> m_defaultKeys;
    std::map<int, QString> m_keyLabels;
    std::vector<int> m_keyCodes;
    std::vector<std::string> m_padControlNames;
    QStringList m_padControlLabels;
    QStringListModel* m_actionModel = nullptr;
    QStandardItemModel* m_registModel = nullptr;
    QStringList m_adapters;
    std::set<QString> m_reportedFiles;
};

}  // namespace config
