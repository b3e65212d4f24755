/*
 * Declares a scene part whose position is kept as plain numbers: list mode, page, cursor column
 * and row, plus a key and index for the viewer. GalleryTable supplies the entries of both lists,
 * and m_cells holds GalleryCell records by number. The 4 by 4 grid must agree with
 * GalleryTable::pageCount, which has 16 entries a page written into it.
 */
#pragma once
// The gallery: a 4 x 4 grid of thumbnails a page in two lists, the CG sets
// (opened in a full-screen viewer) and the events (replayed as scripts).
// What is unlocked comes from "sys.dat".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ScenePart.h"
#include "gui/GuiContext.h"
#include "scenes/GalleryTable.h"

class DirectGraphic;
class FreeTypeTexture;
class InputDevice;
struct SpriteInstance;
class SceneBase;
class TexturePackerButton;
class TexturePackerGUI;

// The defaults stand for a locked cell without an image, which is marked by -1.
struct GalleryCell {
    int key = 0;
    bool unlocked = false;
    int image = -1;
    int width = 0, height = 0;
    std::string script;
    std::vector<std::string> pictures;
};

class CGEventPart : public ScenePart {
public:
    // Modes start at 1 while the switch sprites are numbered from 0, so kCgList pairs with sprite
    // 0 and kEventList with sprite 1.
    enum Mode : int { kCgList = 1, kEventList = 2 };
    static constexpr int kGridX = 60, kGridY = 30;
    static constexpr int kColumns = 4, kRows = 4;
    // The pitch exceeds the cell size, 240 against 230 and 150 against 130, which leaves gaps of
    // 10 and 20 pixels between neighbours.
    static constexpr int kPitchX = 240, kPitchY = 150;
    static constexpr int kCellWidth = 230, kCellHeight = 130;
    static constexpr int kMaxPageButtons = 30;

    CGEventPart(DirectGraphic& graphics, SceneBase* scene, InputDevice* input);
    // Defined out of line because m_sheet points to a type that is just declared here, and
    // unique_ptr needs the full type to delete it.
    ~CGEventPart() override;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;

    void loadPage(int page, bool playSound);
    void showPicture(int index);

    int getMode() const { return m_mode; }
    int getPage() const { return m_page; }
    int getPageCount() const;
    int getCursorCol() const { return m_cursorCol; }
    int getCursorRow() const { return m_cursorRow; }
    bool isViewing() const { return m_viewing; }
    int getViewIndex() const { return m_viewIndex; }
    bool isReplaying() const { return m_replaying; }
    const std::map<int, GalleryCell>& getCells() const { return m_cells; }
    const GalleryTable& getTable() const { return m_table; }
    // The placed sprite of a list switch (0 CG list, 1 event list, 2 return); null before init.
    const SpriteInstance* getModeSprite(int which) const;

private:
    bool clickedModeSprite(int& which);
    void animateModeSprites();
    void switchList(int mode);
    void openCell(const GalleryCell& cell, bool clickSound);
    void replay(const GalleryCell& cell);
    int leave();
    void removeCells();
    void drawViewer();

    DirectGraphic& m_graphics;
    SceneBase* m_scene;
    InputDevice* m_input;
    GuiContext m_gui;
    int m_mode = kCgList;
    int m_page = 0;
    int m_cursorCol = 0;
    int m_cursorRow = 0;
    bool m_viewing = false;
    int m_viewKey = 0;
    int m_viewIndex = 0;
    int m_viewImage = -1;
    bool m_replaying = false;
    FreeTypeTexture* m_text = nullptr;
    std::unique_ptr<TexturePackerGUI> m_sheet;
    int m_modeSprites[3] = {0, 0, 0};
    std::vector<TexturePackerButton*> m_pageButtons;
    int m_lockImage = -1;
    GalleryTable m_table;
    std::map<int, GalleryCell> m_cells;
};
