#pragma once
// The settings screen, shown over the current part: game settings
// ("option_game.csv"), system settings ("option.csv") and the sound channels
// ("voice.csv"). Every change goes to "config.ini" at once, whose listeners
// apply it; a few system rows also act on the window, the input device, the
// save screen or the graphics device directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ScenePart.h"
#include "gui/GuiContext.h"
#include "scenes/OptionTables.h"

class Button;
class DirectGraphic;
class FreeTypeTexture;
class InputDevice;
class SceneBase;
class TexturePackerButton;
class TexturePackerGUI;

class OptionPart : public ScenePart {
public:
    enum class Tab : int { Game = 0, System = 1, Sound = 2 };
    static constexpr int kButtonsRow = -1;  // the cursor is on the two buttons
    static constexpr int kRowTop = 50;
    static constexpr int kRowHeight = 23;
    static constexpr int kChoiceLeft = 310;
    static constexpr int kChoiceWidth = 800;
    static constexpr int kSoundRowTop = 70;
    static constexpr int kSoundRowHeight = 18;
    static constexpr int kVolumeLeft = 210;
    static constexpr int kVolumeWidth = 400;
    static constexpr int kMuteX = 625;
    static constexpr int kBattleMuteX = 720;
    static constexpr int kPlayX = 780;
    // The sheet's veil is translucent; this opaque backing under it keeps the
    // screen below (the title, a scene) from showing through the rows.
    static constexpr std::uint32_t kBacking = 0xFF141A34;

    // Runs the content check and reads the three tables.
    OptionPart(DirectGraphic& graphics, SceneBase* scene, InputDevice* input);
    ~OptionPart() override;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;
    void reset() override;
    // The window mode changed by other means: the rows show the stored values again.
    void onWindowModeChange(bool windowed);

    void setGameOption(OptionEntry& row, int value);
    void applySystemOption(OptionEntry& row, int value);
    void setTab(Tab tab);

    bool isHadakaValid() const { return m_hadakaValid; }
    Tab getTab() const { return m_tab; }
    TexturePackerGUI* getSheet() const { return m_sheet.get(); }
    int getGameCursor() const { return m_gameCursor; }
    int getSystemCursor() const { return m_systemCursor; }
    int getSoundCursor() const { return m_soundCursor; }
    std::vector<OptionEntry>& getGameRows() { return m_gameRows; }
    std::vector<OptionEntry>& getSystemRows() { return m_systemRows; }
    std::vector<VoiceOptionEntry>& getSoundRows() { return m_soundRows; }
    bool isTitleFocused() const;
    bool isQuitFocused() const;

    // The channel's volume and mute, exactly the row's own slot.
    static void setRowVolume(const VoiceOptionEntry& row, int volume);
    static int getRowVolume(const VoiceOptionEntry& row);
    static void setRowMute(const VoiceOptionEntry& row, bool mute);
    static bool isRowMute(const VoiceOptionEntry& row);
    void setRowBattleMute(const VoiceOptionEntry& row, bool mute);

private:
    int updateRowsTab(std::vector<OptionEntry>& rows, int& cursor, bool system);
    int updateSoundTab();
    void setRowValue(OptionEntry& row, int value, bool system);
    void readBackAll();
    void switchTab(int step);
    void focusButtons(bool title, bool quit);
    void soundClick(VoiceOptionEntry& row, int x);
    void stepSwitches(VoiceOptionEntry& row);
    void playSample(const VoiceOptionEntry& row);
    int currentMuteValue(const VoiceOptionEntry& row, const char* section) const;
    void drawRowsTab(const std::vector<OptionEntry>& rows, int cursor);
    void drawSoundTab();
    void drawHighlight(int x, int y, int width, int height);
    void drawImage(int image, int x, int y);

    DirectGraphic& m_graphics;
    SceneBase* m_scene;
    InputDevice* m_input;
    GuiContext m_gui;
    FreeTypeTexture* m_text = nullptr;
    Tab m_tab = Tab::Game;
    int m_gameCursor = 0;
    int m_systemCursor = 0;
    int m_soundCursor = 0;
    std::unique_ptr<TexturePackerGUI> m_sheet;
    TexturePackerButton* m_tabButtons[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<Button> m_titleButton;
    std::unique_ptr<Button> m_quitButton;
    int m_checkOffImage = -1;
    int m_checkOnImage = -1;
    int m_soundImage = -1;
    bool m_hadakaValid = false;
    std::vector<OptionEntry> m_systemRows;
    std::vector<OptionEntry> m_gameRows;
    std::vector<VoiceOptionEntry> m_soundRows;
    int m_highlightCounter = 0;
};
