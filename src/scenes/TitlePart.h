#pragma once
// The title screen: the intro animation over the background while the title
// music starts, and the six-entry menu at the lower right (start, continue,
// option, etc, web, exit) driven by the mouse or the up and down keys.
#include <array>
#include <memory>
#include <string>

#include "core/ScenePart.h"
#include "gui/GuiContext.h"
#include "gui/LevelMenuListener.h"
#include "scenes/TitleAnimation.h"

class DirectGraphic;
class Game;
class InputDevice;
class SceneBase;
class LevelMenu;
class TexturePackerGUI;

class TitlePart : public ScenePart, public LevelMenuListener {
public:
    enum Entry : int { kStart = 0, kContinue, kOption, kEtc, kWeb, kExit, kEntryCount };
    static constexpr int kMenuX = 1162;
    static constexpr int kMenuHighlightX = 1152;
    static constexpr int kMenuY = 540;
    static constexpr int kMenuPitch = 30;
    static constexpr int kMenuRight = 1289;
    static constexpr int kMenuBottom = 719;
    static constexpr double kFramePeriod = 1000.0 / 60.0;

    TitlePart(DirectGraphic& graphics, InputDevice* input, SceneBase* owner, Game* game);
    ~TitlePart() override;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;
    void reset() override;
    void resume() override;

    // An entry of the title's own menu was chosen (no dialog: the dialog host opens no menus).
    bool onSelect(PageSelectDialog* dialog, const std::string& menu, const std::string& text, int index) override;
    // The exit question's answer, from the dialog host.
    void onYesNo(YesNoDialog* dialog, const std::string& name, bool yes) override;

    int getCursor() const { return m_cursor; }
    TexturePackerGUI* getSheet() const { return m_sheet.get(); }
    LevelMenu* getDialogs() const { return m_dialogs.get(); }
    bool isAskingExit() const { return m_askingExit; }
    const TitleAnimation& getAnimation() const { return m_animation; }
    // The x of a menu entry's button (the highlighted one stands further left).
    int entryX(int index) const { return index == m_cursor ? kMenuHighlightX : kMenuX; }

private:
    void buildMenu();
    void clearMenu();
    void newGame();
    void moveCursor(int cursor);
    bool updateMouse();
    void updateKeys();

    DirectGraphic& m_graphics;
    InputDevice* m_input;
    SceneBase* m_owner;
    Game* m_game;
    GuiContext m_gui;
    // The dialog host that asks the exit question; made when it is first asked,
    // so that the title's start does not wait on pictures it may never show.
    std::unique_ptr<LevelMenu> m_dialogs;
    std::unique_ptr<TexturePackerGUI> m_sheet;
    std::array<int, kEntryCount> m_icons{};
    int m_cursor = 0;
    bool m_askingExit = false;
    TitleAnimation m_animation;
};
