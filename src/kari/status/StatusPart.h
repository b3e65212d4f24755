#pragma once
// The party menus: a column of tab icons on the left, a veil and border in the
// current tab's colour, and one tab at a time that handles and draws the page.
// Opened as the scene's sub-part over the hub, the dungeon or the battle;
// in battle it offers five tabs with the orders first, otherwise nine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ScenePart.h"
#include "gui/GuiContext.h"

class DirectGraphic;
class FreeTypeTexture;
class ImageLayer;
class InputDevice;
class Kari;
class MersenneTwister;
class SceneBase;
class TexturePackerButton;
class TexturePackerGUI;
struct StatusContext;

class StatusPart : public ScenePart {
public:
    // One tab of the menu.
    class SubPart {
    public:
        virtual ~SubPart() = default;
        // The tab becomes current and builds its page from the party state.
        virtual int open() = 0;
        // The tab stops being current and releases what open made.
        virtual void close() = 0;
        // Non-zero closes the whole menu.
        virtual int update() = 0;
        virtual void draw() = 0;
    };

    static constexpr int kIconX = 5, kIconY = 10, kIconPitch = 70;
    static constexpr int kBattleTabs = 5, kFieldTabs = 9;
    static constexpr uint32_t kVeilAlphaMask = 0x60FFFFFF;
    static constexpr int kBorder = 5;

    StatusPart(DirectGraphic& graphics, ImageLayer& images, SceneBase* scene, InputDevice* input,
               MersenneTwister* random, Kari* kari);
    ~StatusPart() override;
    StatusPart(const StatusPart&) = delete;
    StatusPart& operator=(const StatusPart&) = delete;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;

    // Makes tab k current (nothing when it already is or is out of range).
    void switchTab(int k);

    bool isOpen() const { return m_sheet != nullptr; }
    int getCurrentTab() const { return m_current; }
    int getTabCount() const { return int(m_tabs.size()); }
    const std::string& getTabIcon(int k) const { return m_tabs[std::size_t(k)].icon; }
    uint32_t getTabColor(int k) const { return m_tabs[std::size_t(k)].color; }
    SubPart* getTab(int k) const { return m_tabs[std::size_t(k)].tab.get(); }
    TexturePackerButton* getIcon(int k) const { return m_icons[std::size_t(k)]; }
    TexturePackerGUI* getSheet() const { return m_sheet.get(); }
    FreeTypeTexture* getText() const { return m_text; }
    static float getPulsePhase() { return s_pulse; }

private:
    struct TabEntry {
        std::string icon;
        std::unique_ptr<SubPart> tab;
        int next = 0;
        int previous = 0;
        uint32_t color = 0;
    };

    void buildTabs(bool inBattle);
    void buildIcons();
    void resetIcons();
    void pulseIcon();
    int tabKeys();

    DirectGraphic& m_graphics;
    ImageLayer& m_images;
    SceneBase* m_scene;
    InputDevice* m_input;
    MersenneTwister* m_random;  // kept for the tabs to come; the menu draws nothing from it
    Kari* m_kari;
    FreeTypeTexture* m_text = nullptr;
    std::unique_ptr<TexturePackerGUI> m_sheet;
    std::unique_ptr<StatusContext> m_context;
    std::vector<TabEntry> m_tabs;
    std::vector<TexturePackerButton*> m_icons;  // owned by the sheet
    int m_digitImage = -1;
    int m_current = -1;
    int m_next = -1;
    int m_previous = -1;
    // The icon's pulse runs on across openings, as one phase of the program.
    static inline float s_pulse = 0.0f;
};
