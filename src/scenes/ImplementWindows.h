#pragma once
// The window side of the script interpreter: shows its text lines, choices,
// key waits and alerts, and owns everything of the scenario layer (the
// adapters, the text window, the read-line table, the standing pictures and
// the interpreter). Each frame it decides who takes the input, and lets the
// interpreter run only when nothing waits.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/PropertyListener.h"
#include "core/SaveBase.h"
#include "gui/GuiContext.h"
#include "script/OuterInterface.h"

class BinProperty;
class ChangePart;
class FileManager;
class FlagValue;
class HistoryWindow;
class ImpleDebug;
class ImpleFile;
class ImpleImage;
class ImpleMusic;
class ImpleSystem;
class ImpleValue;
class InfoDialog2;
class KidokuCheck;
class MusicLib;
class PageSelectDialog;
class SceneBase;
class ScriptEngine;
class ScriptImage;
class TextProperty;
class TextWindow;

// The services of the program the scenario layer works over.
struct NovelServices {
    GuiContext gui;
    MusicLib* music;
    TextProperty& config;
    BinProperty& sysData;
    FlagValue& flags;
    FileManager& files;
    ChangePart* change;
};

struct VoiceEntry {
    std::string chara;
    int heardKey = 0;  // "sys.dat" key marked once the character spoke; 0 none
};

class ImplementWindows : public OuterInterface, public SaveBase, public PropertyListener {
public:
    static constexpr int kFontSize = 30;
    static constexpr int kChoiceCharWidth = 15;  // pixels a byte of a choice's text
    static constexpr int kChoiceRowHeight = 30;
    static constexpr int kChoiceTextureSize = 256;
    static constexpr int kAlertFontSize = 24;
    static constexpr int kHadakaFlag = 5000;

    ImplementWindows(SceneBase* owner, const NovelServices& services);
    ~ImplementWindows() override;
    ImplementWindows(const ImplementWindows&) = delete;
    ImplementWindows& operator=(const ImplementWindows&) = delete;

    // One frame; false once the script ended or changed the scene.
    bool update();
    void draw();

    // OuterInterface
    void quit() override;
    void select(const std::vector<std::string>& choices) override;
    void message(const char* text, const char* chara, const char* face, int lineNo) override;
    void setFaceVisible(bool visible) override;
    void waitKey() override { m_waitingForKey = true; }
    void alert(const char* text) override;
    void setSkip(bool on) override;
    void setAuto(bool on) override;
    bool isScriptRunning() override;
    void setMenuEnable(bool enable) override;

    int loadData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    bool onChangeInt(const std::string& section, const std::string& key, int value) override;
    bool onChangeString(const std::string&, const std::string&, const char*) override { return true; }

    ScriptEngine* engine() const { return m_engine.get(); }
    ScriptImage* pictures() const { return m_pictures.get(); }
    TextWindow* textWindow() const { return m_textWindow.get(); }
    PageSelectDialog* choice() const { return m_choice.get(); }
    InfoDialog2* alertDialog() const { return m_alertBox.get(); }
    HistoryWindow* history() const { return m_history.get(); }
    bool isWaitingForKey() const { return m_waitingForKey; }
    bool isAlertOpen() const;
    const std::vector<std::string>& choiceLabels() const { return m_labels; }
    const std::map<std::string, VoiceEntry>& voiceTable() const { return m_voices; }

private:
    void readVoiceTable();
    void openAlert(const std::string& text);
    void restoreChoice();
    bool anyRelease() const;

    SceneBase* m_owner;
    NovelServices m_services;
    std::map<std::string, VoiceEntry> m_voices;
    bool m_waitingForKey = false;
    std::unique_ptr<ImpleMusic> m_music;
    std::unique_ptr<ImpleValue> m_value;
    std::unique_ptr<ImpleFile> m_file;
    std::unique_ptr<ImpleDebug> m_debug;
    std::unique_ptr<ImpleSystem> m_system;
    std::unique_ptr<ImpleImage> m_image;
    std::unique_ptr<HistoryWindow> m_history;
    std::unique_ptr<TextWindow> m_textWindow;
    std::unique_ptr<KidokuCheck> m_readLines;
    std::unique_ptr<ScriptImage> m_pictures;
    std::unique_ptr<ScriptEngine> m_engine;
    std::unique_ptr<InfoDialog2> m_alertBox;
    std::unique_ptr<PageSelectDialog> m_choice;
    std::vector<std::string> m_labels;
    std::vector<std::string> m_alerts;
};
