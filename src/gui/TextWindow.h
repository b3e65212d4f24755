/*
 * Declares the window as a state machine that works one page at a time: a caller hands over a line
 * with setText, calls update once a frame until it returns true, and calls draw to show the
 * result. The full line stays in m_message while m_shown holds the text on screen, and m_reveal
 * keeps the place in the line from frame to frame. Saved state and option changes come in through
 * the two base classes. The inline accessors read or set single members and do not advance the
 * page.
 */
#pragma once
// The scenario's message window: reveals a line glyph by glyph at the
// configured speed, runs the commands inside the text (page end, click wait,
// timed wait, clear, face change), shows the speaker's face, the voice bar and
// a row of ten buttons, and carries the auto and skip modes and the read-text
// colour. Polled: nothing runs outside update and draw.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/PropertyListener.h"
#include "core/SaveBase.h"
#include "gui/GuiContext.h"

class FreeTypeTexture;
class HistoryWindow;
class MusicLib;
class SceneBase;
class TextProperty;
class TexturePackerButton;
class TexturePackerGUI;

class TextWindow : public SaveBase, public PropertyListener {
public:
    // The values index m_buttons and Count gives that array its size, so a new button belongs
    // before Count. Replay is 0 and Hide is 9, which makes Count 10.
    enum class Button { Replay, Skip, Auto, Log, Load, QuickLoad, Save, QuickSave, Menu, Hide, Count };
    // Results of stepChar and execCommand.
    enum Step { StepGoOn = -1, StepNothing = 0, StepChar = 1, StepGroup = 3 };
    static constexpr int kInstantSpeed = 999;
    static constexpr int kFontSize = 30;
    static constexpr int kButtonY = 695;
    static constexpr int kIndent = 260;

    TextWindow(SceneBase& owner, const GuiContext& gui, MusicLib* music, TextProperty& config, HistoryWindow* history);
    // Has to be defined where TexturePackerGUI is a complete type: this header only
    // forward-declares it, and the unique_ptr in m_sheet needs the full type to delete it.
    ~TextWindow() override;
    // A copy would leave two windows holding the same raw pointers in m_buttons and m_text.
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    void setText(bool readBefore, const std::string& speaker, const std::string& faceExpression,
                 const std::string& voice, int fontSize, const std::string& text);
    // One frame; true when the page is finished or no line is shown.
    bool update();
    void draw();
    int execCommand(const std::string& command);
    // Returns a Step value as a plain int, as execCommand does; Step is unscoped, so no cast is
    // needed.
    int stepChar();
    // Empties only what is on screen. m_message and m_reveal keep their values, so the place in
    // the line is not lost.
    void clearText() { m_shown.clear(); }
    void setPosition(int x, int y);
    int getVoicePosition(const std::string& speaker) const;
    int getVoiceLength(const std::string& speaker) const;

    void setSkip(bool on);
    void setAuto(bool on);
    void setFaceVisible(bool on) { m_facesShown = on; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    // Whether the running script was started from the dungeon (read by its save block).
    void setDungeonScript(bool on) { m_dungeonScript = on; }
    bool isDungeonScript() const { return m_dungeonScript; }

    int loadData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    bool onChangeInt(const std::string& section, const std::string& key, int value) override;
    // String options are accepted and ignored; the result is true whatever the section or key.
    bool onChangeString(const std::string&, const std::string&, const char*) override { return true; }

    // For tests and the host.
    const std::string& shownText() const { return m_shown; }
    const std::string& message() const { return m_message; }
    const std::string& speaker() const { return m_speaker; }
    const std::string& voice() const { return m_voice; }
    bool isReadBefore() const { return m_readBefore; }
    int revealPosition() const { return m_reveal; }
    int speed() const { return m_speed; }
    bool isWaiting() const { return m_waiting; }
    bool isHidden() const { return m_hidden; }
    bool isAuto() const { return m_auto; }
    bool isSkip() const { return m_skip; }
    bool isReadSkip() const { return m_readSkip; }
    bool isPageEnd() const { return m_pageEnd; }
    // The read colour needs both flags: with m_readBefore true and m_readColourOn false the result
    // is still m_textColour. Both colours start out as the same value, so the choice shows only
    // once one of them has changed.
    uint32_t textColour() const { return m_readBefore && m_readColourOn ? m_readColour : m_textColour; }
    const std::string& faceFile() const { return m_faceFile; }
    int faceImage() const { return m_faceImage; }
    int autoWait() const { return m_autoWait; }
    // Count is not a valid argument, since index 10 is one past the last entry. An entry that has
    // not been filled comes back as null.
    TexturePackerButton* button(Button which) const { return m_buttons[int(which)]; }

private:
    static int speedOf(int option);
    void quickLoad();
    void createTextSurface();
    void readReadColour(int change);
    void showFace(const std::string& file);
    void releaseFace();
    void resetLatches();
    void release(Button which);
    bool anyRelease() const;
    bool handleButtons();
    void handleSkip(bool skipBefore);
    void handleAuto(bool autoBefore);
    int autoCount(bool skipNow);
    void finishPage();
    bool voiceStop() const;
    void drawEmblem();
    void drawVoiceBar();

    SceneBase& m_owner;
    GuiContext m_gui;
    MusicLib* m_music;
    TextProperty& m_config;
    HistoryWindow* m_history;
    std::unique_ptr<TexturePackerGUI> m_sheet;
    std::array<TexturePackerButton*, size_t(Button::Count)> m_buttons{};
    FreeTypeTexture* m_text = nullptr;

    std::string m_message;
    int m_reveal = 0;
    std::string m_shown;
    int m_fontSize = kFontSize;
    uint32_t m_textColour = 0xFFFFFFFF;
    uint32_t m_readColour = 0xFFFFFFFF;
    bool m_readColourOn = false;
    bool m_readBefore = false;
    int m_speed = 1;
    int m_savedSpeed = -1;
    bool m_active = false;
    bool m_waiting = false;
    bool m_pageEnd = true;
    bool m_pageFinished = false;
    bool m_hidden = false;
    bool m_auto = false;
    bool m_skip = false;
    bool m_skipKeyHeld = false;
    bool m_readSkip = false;
    bool m_facesShown = true;
    bool m_dungeonScript = false;
    int m_autoWait = 2;
    uint32_t m_autoStart = 0;
    uint32_t m_autoDeadline = 0;
    uint32_t m_waitDeadline = 0;
    std::string m_speaker;
    std::string m_voice;
    std::string m_faceFile;
    int m_faceImage = -1;
    int m_x = 20, m_y = 590;
    int m_alphaLevel = 2;
    uint32_t m_subColour = 0x80FFFFFF;
};
