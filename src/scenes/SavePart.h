/*
 * Declares one object with three roles: a scene part that is updated and drawn, a save block that
 * is written and read with the game, and an image listener that supplies thumbnail bytes. The
 * scene sets the mode first and then calls init, which builds the buttons for that mode. Tab, page
 * and cursor together name one save file, and the slots mirror the files of the page being shown.
 */
#pragma once
// The save and load screen: 72 numbered slots on nine pages, and on the load
// screen the eight quick and eight auto saves. The same object carries the
// save block "save" (play time and every script flag and value).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SaveBase.h"
#include "core/ScenePart.h"
#include "graphics/ImageLayer.h"
#include "gui/GuiContext.h"
#include "scenes/SaveSlot.h"

class DirectGraphic;
class FreeTypeTexture;
class InfoDialog2;
class InputDevice;
class SaveData;
class SceneBase;
class TexturePackerButton;
class TexturePackerGUI;
class YesNoDialog;

class SavePart : public ScenePart, public SaveBase, public ImageListener {
public:
    // The numbers are also passed to SaveSlot::fileName, so they take part in choosing the file.
    enum Tab : int { kNumbered = 0, kQuick = 1, kAuto = 2 };
    static constexpr int kSlotCount = 8;
    // Counted from 0, so page 8 is the one behind the button "page_9".
    static constexpr int kLastPage = 8;
    static constexpr int kLastSaveKey = 2;  // sys.dat: the last numbered save

    SavePart(DirectGraphic& graphics, SceneBase* scene, InputDevice* input, SaveData* saveData);
    ~SavePart() override;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;
    void setValue(int value) override { m_value = value; }
    int getValue() override { return m_value; }

    int loadData(BinaryReader& reader, int version, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    std::unique_ptr<char[]> loadImageData(const std::string& fileName, int* size) override;

    void refreshButtonImage(bool saveMode);
    void loadNowPage();
    bool saveOrLoad(bool saveMode, int slot, const char* comment);

    // Written by the scene when it opens the screen.
    void setSaveMode(bool saveMode) { m_saveMode = saveMode; }
    bool getSaveMode() const { return m_saveMode; }
    void setSaveEnabled(bool on) { m_saveEnabled = on; }
    void setSceneFlag0(bool on) { m_sceneFlag0 = on; }
    void setCommentEnabled(bool on) { m_commentEnabled = on; }

    int getPage() const { return m_page; }
    int getTab() const { return m_tab; }
    int getCursor() const { return m_cursor; }
    bool isSaved() const { return m_saved; }
    bool isLoaded() const { return m_loaded; }
    const std::string& getMessage() const { return m_message; }
    const SaveSlot& getSlot(int i) const { return m_slots[std::size_t(i)]; }
    bool isAsking() const;
    bool isShowingInfo() const { return m_infoDialog != nullptr; }
    int getNewMarker() const { return m_newMarker; }
    std::uint32_t getPlaySeconds() const { return m_playSeconds; }

    // Where slot i's box lies.
    static int slotX(int i) { return (i & 1) ? 650 : 10; }
    // Slots run left to right, two to a row: slot 5 lies in the right column at x 650 and in row 2
    // at y 60 + 163 * 2 = 386.
    static int slotY(int i) { return 60 + 163 * (i >> 1); }

private:
    void showInfo(const std::string& text);
    void askYesNo(const std::string& text);
    void warpTo(int slot);
    int chooseSlot(bool confirmed);
    int runOperation();
    bool keyboard(bool& choose, int& result);
    void changePage(int step);
    void removeThumbnails();
    void drawSlotText(int i);
    std::string errorText(int number) const;

    DirectGraphic& m_graphics;
    SceneBase* m_scene;
    InputDevice* m_input;
    SaveData* m_saveData;
    GuiContext m_gui;
    std::unique_ptr<TexturePackerGUI> m_sheet;
    FreeTypeTexture* m_text = nullptr;
    std::unique_ptr<InfoDialog2> m_infoDialog;
    std::unique_ptr<YesNoDialog> m_yesNoDialog;
    // Has to be set before init, which builds the buttons from it; a later change alone does not
    // rebuild them.
    bool m_saveMode = true;
    // Has a meaning just for the numbered tab, and keeps its value while the quick or auto tab is
    // shown.
    int m_page = 0;
    int m_tab = kNumbered;
    // Slot on the current page, 0 to 7, moved by keys and mouse alike.
    int m_cursor = 0;
    bool m_saved = false;
    bool m_loaded = false;
    int m_value = 0;
    std::string m_message;
    std::string m_pendingComment;
    // Total up to m_playMark; the time since then is added when the block is saved.
    std::uint32_t m_playSeconds = 0;
    std::uint32_t m_playMark = 0;
    bool m_saveEnabled = false;
    bool m_sceneFlag0 = false;
    bool m_commentEnabled = false;
    // Pointers to buttons listed in m_sheet, valid until the sheet is replaced or dropped.
    std::array<TexturePackerButton*, 9> m_pageButtons{};
    TexturePackerButton* m_quickButton = nullptr;
    TexturePackerButton* m_autoButton = nullptr;
    TexturePackerButton* m_returnButton = nullptr;
    std::vector<TexturePackerButton*> m_slotButtons;
    // Handle of the "save_new" picture in m_sheet, or -1 when the page has none.
    int m_newMarker = -1;
    // Each slot also holds the image handle of its thumbnail, which removeThumbnails must give
    // back before the slot is reused.
    std::array<SaveSlot, kSlotCount> m_slots;
    // Thumbnails read with the page, handed to the registry when it asks.
    std::map<std::string, std::pair<std::unique_ptr<char[]>, int>> m_thumbnails;
};
