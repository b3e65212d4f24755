#pragma once
// The title screen: the intro animation over the background while the title
// music starts, and the six-entry menu at the lower right (start, continue,
// option, etc, web, exit) driven by the mouse or the up and down keys.
#include <array>
#include <memory>
#include <string>

#include "core/ScenePart.h"
#include "gui/GuiContext.h"
#include "scenes/TitleAnimation.h"

class DirectGraphic;
class Game;
class InputDevice;
class SceneBase;
class TexturePackerGUI;
class YesNoDialog;

class TitlePart : public ScenePart {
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

    // A menu entry was chosen (menuName null: the title's own menu).
    bool onSelect(const char* menuName, int index);
    void onYesNo(const char* name, bool yes);

    int getCursor() const { return m_cursor; }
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
    // The exit question. LATER: asked through the level menu once it exists.
    std::unique_ptr<YesNoDialog> m_question;
    std::unique_ptr<TexturePackerGUI> m_sheet;
    std::array<int, kEntryCount> m_icons{};
    int m_cursor = 0;
    bool m_askingExit = false;
    TitleAnimation m_animation;
};
