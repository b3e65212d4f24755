/*
 * Runs the save and load screen and writes and reads its own block of a save file. init builds the
 * button sheet and loads a page; from then on update turns clicks and keys into a change of page,
 * tab or cursor, or into a save or load of the slot under m_cursor. Choosing a readable slot first
 * opens a question, and the operation runs in a later update once it is answered with yes. Each
 * page change goes through loadNowPage, which refills m_slots and their thumbnails for draw.
 */
#include "scenes/SavePart.h"

#include <algorithm>

#include "core/BinProperty.h"
#include "core/BinaryReader.h"
#include "core/FatalError.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/SaveData.h"
#include "core/SceneBase.h"
#include "core/TextProperty.h"
#include "core/Timer.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "gui/InfoDialog2.h"
#include "gui/TexturePackerGUI.h"
#include "gui/YesNoDialog.h"
#include "input/InputDevice.h"
#include "scenes/SavePartSaveBlock.h"
#include "sound/MusicLib.h"

namespace {

constexpr int kSlotsPerPage = SavePart::kSlotCount;
constexpr int kThumbnailDx = 10, kThumbnailDy = 7;
constexpr int kTextDx = 266;
constexpr int kTextLineY[3] = {7, 31, 55};
constexpr int kMarkerDx = 520;
constexpr int kWarpDx = 310, kWarpDy = 80;
constexpr int kDialogFontSize = 16;
constexpr int kWriteFailed = 3068;
// A loadFile result of 2 thus asks for message 3070.
constexpr int kLoadErrorBase = 3068;  // + loadFile's result 1..3
constexpr int kNotLoadable = 3072;
constexpr int kBlockBroken = 3031;

// The order is that of the YesNoDialog constructor's picture arguments, as askYesNo passes them on
// by index.
const char* const kDialogKeys[] = {"bgImage", "yesButton", "yesPop", "yesPush", "noButton", "noPop", "noPush"};

// Keys act when they are let go, not while they are held, so one press gives one step.
bool released(int state) { return state == BUTTON_RELEASED; }

std::string dialogPicture(const char* key) {
    // A null from the table is turned into an empty text, since a std::string must not be built
    // from a null pointer.
    const char* value = g_infoTable ? g_infoTable->getString("SaveDialog", key, "") : "";
    return value ? value : "";
}

// The integer division drops the fraction: a timer value of 61999 gives 61.
std::uint32_t nowSeconds() { return g_timer.getTime() / 1000u; }

}  // namespace

// input and g_imageLayer are dereferenced here, so both must exist before the screen is created.
// The play time starts to count from this moment.
SavePart::SavePart(DirectGraphic& graphics, SceneBase* scene, InputDevice* input, SaveData* saveData)
    : m_graphics(graphics),
      m_scene(scene),
      m_input(input),
      m_saveData(saveData),
      m_gui{*input, graphics, *g_imageLayer},
      m_playMark(nowSeconds()) {}

SavePart::~SavePart() {
    Logger::print(&g_mainLog, "SavePart destruct start");
    dispose();
    Logger::print(&g_mainLog, "SavePart destruct end");
}

std::string SavePart::errorText(int number) const { return getErrorMessage("General", number); }

void SavePart::init() {
    m_saved = false;
    m_loaded = false;
    m_tab = kNumbered;
    const int lastSave = g_sysData ? g_sysData->getInt(kLastSaveKey, -1) : -1;
    // The stored number counts slots across the pages: 19 opens page 2, as 19 / 8 is 2. With no
    // save yet, -1 / 8 rounds towards zero and gives page 0; the clamp keeps a number that is too
    // large on the last page.
    m_page = std::clamp(lastSave / kSlotsPerPage, 0, kLastPage);
    if (m_text == nullptr)
        m_text = FreeTypeTexture::getInstance(m_graphics, 24, __FILE__, __LINE__, 512, 2, 0xff000000, 0xffaaaaff);
    // The sheet has to be built before loadNowPage, which returns at once without one and marks
    // the buttons created here.
    refreshButtonImage(m_saveMode);
    Logger::print(&g_mainLog, "loadNowPage start");
    loadNowPage();
    Logger::print(&g_mainLog, "loadNowPage end");
}

void SavePart::dispose() {
    // Called by the overlay's close and again by the frame: every handle is
    // given back once and forgotten.
    m_infoDialog.reset();
    m_yesNoDialog.reset();
    removeThumbnails();
    m_thumbnails.clear();
    m_sheet.reset();
    // These pointers refer to buttons of the sheet just dropped, so they are forgotten together
    // with it.
    m_slotButtons.clear();
    m_pageButtons.fill(nullptr);
    m_quickButton = m_autoButton = m_returnButton = nullptr;
    m_newMarker = -1;
    FreeTypeTexture::releaseInstance(m_text);
    m_text = nullptr;
}

// Gives the page's images back to the layer. The handles are kept nowhere but in the slots, so
// this must run before the slots are filled for another page; -1 stands for no image, which makes
// a second call harmless.
void SavePart::removeThumbnails() {
    for (SaveSlot& slot : m_slots) {
        if (slot.image != -1 && g_imageLayer) g_imageLayer->removeImage(slot.image, true);
        slot.image = -1;
    }
}

// Builds the sheet anew for the given mode. The old sheet goes first, and with it the marker
// handle and the button pointers, which are all replaced below. The page buttons come up unmarked
// until loadNowPage runs.
void SavePart::refreshButtonImage(bool saveMode) {
    Logger::print(&g_mainLog, "refreshButtonImage start:%d", saveMode ? 1 : 0);
    m_sheet.reset();
    m_newMarker = -1;
    m_sheet = std::make_unique<TexturePackerGUI>(m_gui, "pack_save.png", "pack_save.xml");
    TexturePacker* packer = m_sheet->getPacker();
    m_sheet->groups.push_back(packer->addWhiteboxGrid(41, 0x20ffdddd));
    auto add = [&](const std::string& name, int x, int y) {
        auto* button = new TexturePackerButton(packer, name, x, y);
        // The pointer goes into the sheet's own list; the members of this class just keep a second
        // reference for reading its state and never delete it.
        m_sheet->buttons.push_back(button);
        return button;
    };
    m_slotButtons.clear();
    for (int i = 0; i < kSlotCount; ++i) m_slotButtons.push_back(add("savebox", slotX(i), slotY(i)));
    m_sheet->addImage(saveMode ? "mode_save" : "mode_load", 2, 2);
    for (int n = 1; n <= 9; ++n)
        m_pageButtons[std::size_t(n - 1)] = add("page_" + std::to_string(n), 550 + 25 * (n - 1), 30);
    // In save mode both stay null, as quick and auto saves can be loaded here but not written. The
    // code that uses these pointers tests for null.
    m_quickButton = m_autoButton = nullptr;
    if (!saveMode) {
        m_autoButton = add("page_auto", 400, 30);
        m_quickButton = add("page_quick", 464, 30);
    }
    m_returnButton = add("page_return", 1100, 30);
    Logger::print(&g_mainLog, "refreshButtonImage end:%d", saveMode ? 1 : 0);
}

// Shows the page given by m_tab and m_page: it lights the matching tab button, places the marker
// of the last save, and reads all eight slots from their files. Whoever changes the tab or page
// must call it afterwards, or draw goes on showing the old slots.
void SavePart::loadNowPage() {
    if (!m_sheet) return;
    const int lastSave = g_sysData ? g_sysData->getInt(kLastSaveKey, -1) : -1;
    // A tab button's pressed state doubles as the sign of the page being shown. That is why update
    // passes over the button of the current tab: it would otherwise look like a new click in every
    // call.
    auto mark = [](TexturePackerButton* button, bool pressed) {
        if (button == nullptr) return;
        button->pressed = pressed;
        button->updateImage();
    };
    if (!m_saveMode) {
        mark(m_quickButton, m_tab == kQuick);
        mark(m_autoButton, m_tab == kAuto);
    }
    for (int n = 0; n <= kLastPage; ++n) mark(m_pageButtons[std::size_t(n)], m_tab == kNumbered && n == m_page);
    // The marker is taken off even if the new page has none, since at most one slot holds the last
    // save.
    if (m_newMarker != -1) {
        m_sheet->removeImage(m_newMarker);
        m_newMarker = -1;
    }
    removeThumbnails();
    m_thumbnails.clear();
    for (int i = 0; i < kSlotCount; ++i) {
        SaveSlot& slot = m_slots[std::size_t(i)];
        // With 19 stored, slot 3 of page 2 matches, as 3 + 2 * 8 is 19. A stored -1 matches
        // nothing because the sum is never negative.
        if (m_tab == kNumbered && i + m_page * kSlotsPerPage == lastSave) {
            m_newMarker = m_sheet->addImage("save_new", slotX(i) + kMarkerDx, slotY(i) + kThumbnailDy);
            // The cursor moves to the newest save as well, so the keys start from there.
            m_cursor = i;
        }
        const std::string file = SaveSlot::fileName(m_tab, m_page, i);
        int size = 0;
        std::unique_ptr<char[]> thumbnail = m_saveData ? slot.read(*m_saveData, file, &size) : nullptr;
        if (thumbnail && g_imageLayer) {
            // The data is put in the map before addImage, as the layer gets this object as
            // listener and fetches the picture by file name through loadImageData. The entry is
            // erased afterwards, so a later request reads the file again.
            m_thumbnails[file] = {std::move(thumbnail), size};
            slot.image = g_imageLayer->addImage(file, 20, 63 + 163 * i, this, 0);
            m_thumbnails.erase(file);
        }
    }
}

// Hands the bytes to the caller, who then owns them. A thumbnail waiting in m_thumbnails can be
// taken once; for other names the slot's file is read, and without save data the result is null.
std::unique_ptr<char[]> SavePart::loadImageData(const std::string& fileName, int* size) {
    auto it = m_thumbnails.find(fileName);
    if (it != m_thumbnails.end() && it->second.first) {
        *size = it->second.second;
        return std::move(it->second.first);
    }
    // The registry reloads a thumbnail after a device reset: read it again.
    int seconds = 0;
    std::string comment, description;
    return m_saveData ? readSlotPreview(*m_saveData, fileName, size, &seconds, &comment, &description) : nullptr;
}

bool SavePart::isAsking() const { return m_yesNoDialog && m_yesNoDialog->open; }

// The existence of m_infoDialog is itself the state "showing a message": update, draw and
// isShowingInfo test the pointer.
void SavePart::showInfo(const std::string& text) {
    if (!m_infoDialog) m_infoDialog = std::make_unique<InfoDialog2>(m_gui);
    m_infoDialog->open(text, kDialogFontSize);
}

// The dialog is built at the first question and reused until dispose, so its pictures are looked
// up just once.
void SavePart::askYesNo(const std::string& text) {
    if (!m_yesNoDialog) {
        std::string names[7];
        for (int i = 0; i < 7; ++i) names[i] = dialogPicture(kDialogKeys[i]);
        m_yesNoDialog =
            std::make_unique<YesNoDialog>(m_gui, names[0], names[1], names[2], names[3], names[4], names[5], names[6]);
    }
    m_yesNoDialog->setMessage(text, kDialogFontSize);
}

// Moves the mouse pointer into the slot's box along with the key cursor. Without this, the box
// still under the pointer would take the cursor back through the hover test in update. For slot 3
// the target is 650 + 310 = 960 and 223 + 80 = 303.
void SavePart::warpTo(int slot) { m_input->setCursorPosition(slotX(slot) + kWarpDx, slotY(slot) + kWarpDy, false); }

void SavePart::changePage(int step) {
    // step +1: PAGEUP (towards later pages), -1: PAGEDOWN (towards the quick and auto tabs)
    if (step > 0) {
        // The pages form one line: auto, quick, then numbered pages 0 to 8. Going up from quick
        // lands on page 0, whatever page was shown before.
        if (m_tab == kAuto) {
            m_tab = kQuick;
        } else if (m_tab == kQuick) {
            m_tab = kNumbered;
            m_page = 0;
        } else if (m_page < kLastPage) {
            ++m_page;
        } else {
            return;
        }
    } else {
        if (m_tab == kQuick) {
            m_tab = kAuto;
        } else if (m_tab == kNumbered && m_page > 0) {
            // In save mode the line ends at page 0; in load mode one more step down leads to the
            // quick saves.
            --m_page;
        } else if (m_tab == kNumbered && !m_saveMode) {
            m_tab = kQuick;
        } else {
            // At either end nothing changes, and returning here spares reading eight files again.
            return;
        }
    }
    loadNowPage();
}

// The keys; true when one of them acted. choose asks for the cursor slot.
bool SavePart::keyboard(bool& choose, int& result) {
    InputDevice& in = *m_input;
    if (released(in.checkUp())) {
        // The boxes lie two to a row, so up and down move by 2 and stop at the edge: from slot 1
        // up does nothing, and from slot 6 down does nothing. Left and right run through the slots
        // in order, so right from slot 1 goes to slot 2 on the next row.
        if (m_cursor >= 2) {
            m_cursor -= 2;
            warpTo(m_cursor);
        }
    } else if (released(in.checkDown())) {
        if (m_cursor < 6) {
            m_cursor += 2;
            warpTo(m_cursor);
        }
    } else if (released(in.checkRight())) {
        m_cursor = std::min(m_cursor + 1, kSlotCount - 1);
        warpTo(m_cursor);
    } else if (released(in.checkLeft())) {
        m_cursor = std::max(m_cursor - 1, 0);
        warpTo(m_cursor);
    } else if (released(in.checkPageUp()) || in.wheel < 0) {
        changePage(1);
    } else if (released(in.checkPageDown()) || in.wheel > 0) {
        changePage(-1);
    } else if (released(in.checkA())) {
        playSystemSound("save", "select");
        choose = true;
    } else if (released(in.checkB()) || released(in.mouseRight)) {
        playSystemSound("save", "cancel");
        in.clear();
        m_scene->popScenePart();
        result = m_value;
    } else {
        return false;
    }
    return true;
}

// Handles one step of input and returns -1 as long as the screen has no result to give. An open
// question comes before everything else; then follow the return button, the tabs, the page
// buttons, the keys and last the slot boxes.
int SavePart::update() {
    if (m_infoDialog) {
        m_infoDialog.reset();
        m_scene->popScenePart();
        return 0;
    }
    if (!m_sheet) return -1;
    bool confirmed = false;
    if (isAsking()) {
        // While the question is open the rest of the screen gets no input, so m_cursor still names
        // the chosen slot when the answer comes.
        if (m_yesNoDialog->update() != 1) return -1;
        confirmed = true;
        m_input->clear();
    }
    if (confirmed) return runOperation();
    m_sheet->update();
    if (m_returnButton && m_returnButton->pressed) {
        playSystemSound("save", "select");
        m_returnButton->pressed = false;
        m_returnButton->updateImage();
        m_input->clear();
        m_scene->popScenePart();
        return m_value;
    }
    if (!m_saveMode) {
        for (auto [button, tab] : {std::pair{m_quickButton, int(kQuick)}, std::pair{m_autoButton, int(kAuto)}}) {
            if (m_tab != tab && button && button->pressed) {
                playSystemSound("save", "select");
                // Cleared before loadNowPage, which sets it again on the button of the tab now
                // shown.
                button->pressed = false;
                button->updateImage();
                m_tab = tab;
                loadNowPage();
            }
        }
    }
    for (int n = 0; n <= kLastPage; ++n) {
        TexturePackerButton* button = m_pageButtons[std::size_t(n)];
        if (button == nullptr || (m_tab == kNumbered && n == m_page) || !button->pressed) continue;
        button->pressed = false;
        button->updateImage();
        playSystemSound("save", "select");
        m_page = n;
        m_tab = kNumbered;
        loadNowPage();
        break;
    }
    bool choose = false;
    int result = -1;
    // A key that acted ends this step, so a box under the mouse cannot change the cursor that the
    // key has just moved.
    if (keyboard(choose, result)) {
        if (!choose) return result;
        return chooseSlot(false);
    }
    for (int i = 0; i < kSlotCount && i < int(m_slotButtons.size()); ++i) {
        TexturePackerButton* button = m_slotButtons[std::size_t(i)];
        if (button->pressed) {
            m_cursor = i;
            button->pressed = false;
            button->updateImage();
            playSystemSound("save", "select");
            return chooseSlot(false);
        }
        // Hovering moves the cursor too, so the select key applies to the box the mouse points at.
        if (button->hover) {
            m_cursor = i;
            return -1;
        }
    }
    return -1;
}

// Decides what a chosen slot needs. A readable slot asks first, in save mode because it would be
// overwritten. Saving to an empty or broken slot starts at once, and loading from one does
// nothing.
int SavePart::chooseSlot(bool confirmed) {
    const SaveSlotState state = m_slots[std::size_t(m_cursor)].state;
    if (!confirmed && state == SaveSlotState::Readable) {
        askYesNo(m_saveMode ? "上書きします。\nよろしいですか？" : "ロードしてよろしいですか？");
        return -1;
    }
    if (!m_saveMode && state != SaveSlotState::Readable) return -1;
    return runOperation();
}

int SavePart::runOperation() {
    const std::string comment = m_pendingComment;
    m_pendingComment.clear();
    std::string text;
    if (saveOrLoad(m_saveMode, m_cursor, comment.c_str())) {
        if (m_saveMode) {
            // The page is read again so that the slot shows its new thumbnail and texts and the
            // marker moves to it.
            loadNowPage();
            text = "ゲームをセーブしました";
        } else {
            m_scene->popScenePart();
            text = "ゲームをロードしました";
        }
    } else {
        text = m_message;
    }
    showInfo(text);
    return -1;
}

// Writes or loads the given slot of the current tab and page. On false, m_message holds the text
// for the player, which runOperation shows; it can be empty.
bool SavePart::saveOrLoad(bool saveMode, int slot, const char* comment) {
    Logger::print(&g_mainLog, "*** save start ***");
    // Checked here again because this method is public and can be called without going through
    // chooseSlot.
    if (!saveMode && m_slots[std::size_t(slot)].state != SaveSlotState::Readable) {
        m_message = errorText(kNotLoadable);
        return false;
    }
    const std::string file = SaveSlot::fileName(m_tab, m_page, slot);
    if (m_tab == kNumbered && saveMode && g_sysData) g_sysData->setInt(kLastSaveKey, slot + m_page * kSlotsPerPage);
    Logger::print(&g_mainLog, "filename:%s", file.c_str());
    if (saveMode) {
        Logger::print(&g_mainLog, "saveMode: save");
        // The thumbnail has to be made before the save call, which takes its bytes and size.
        m_graphics.makeThumbnail();
        const int written = m_saveData->saveFile(file.c_str(), reinterpret_cast<const char*>(m_graphics.getThumbnail()),
                                                 m_graphics.getThumbnailSize(), comment, false);
        if (written != 0) {
            m_message = errorText(kWriteFailed);
            Logger::print(&g_mainLog, "save failed :%s", m_message.c_str());
            return false;
        }
        m_saved = true;
    } else {
        Logger::print(&g_mainLog, "saveMode: load");
        const int r = m_saveData->loadFile(file.c_str(), nullptr, this);
        if (r != SaveData::kLoaded) {
            // Results outside the range from kReadError to kVersionError have no message of their
            // own and leave the text empty; the log still gets the number.
            m_message = r >= SaveData::kReadError && r <= SaveData::kVersionError ? errorText(kLoadErrorBase + r) : "";
            Logger::print(&g_mainLog, "load failed :%s %d", m_message.c_str(), r);
            return false;
        }
        m_loaded = true;
        m_scene->popScenePart();
        m_scene->showLoaded();
    }
    Logger::print(&g_mainLog, "*** save end ***");
    return true;
}

int SavePart::saveData(std::vector<char>& out, Logger*) {
    Logger::print(&g_mainLog, "SavePart::saveData start");
    const std::uint32_t now = nowSeconds();
    Logger::print(&g_mainLog, "playTime:%f nowTime:%f bootStartTime:%f", double(m_playSeconds), double(now),
                  double(m_playMark));
    // Adds the time since the mark and then moves the mark, so no second is counted twice: with
    // the mark at 100, a save at 160 adds 60 and another at 190 adds 30.
    m_playSeconds += now - m_playMark;
    m_playMark = now;
    SavePartSaveBlock block;
    block.value = m_value;
    block.playSeconds = m_playSeconds;
    bool badValue = false;
    if (g_flagValue) block.write(out, *g_flagValue, &badValue);
    if (badValue) g_message.info("save error no lua value");
    Logger::print(&g_mainLog, "SavePart::saveData end");
    return 0;
}

// Reads the block into throwaway objects, so the running game's flags and this screen's value and
// play time stay untouched, whatever the data holds.
bool SavePart::checkData(BinaryReader& reader, int, Logger*) {
    FlagValue scratch;
    SavePartSaveBlock block;
    std::string error;
    if (block.read(reader, scratch, &error)) return true;
    Logger::print(&g_mainLog, "SavePart::checkData: %s", error.c_str());
    return false;
}

int SavePart::loadData(BinaryReader& reader, int, Logger*) {
    Logger::print(&g_mainLog, "SavePart::loadData start");
    SavePartSaveBlock block;
    std::string error;
    // The container checked the block first: a damaged one gets here only from
    // a caller that did not, and changes nothing.
    if (g_flagValue && !block.read(reader, *g_flagValue, &error)) {
        Logger::print(&g_mainLog, "SavePart::loadData: %s %s", getErrorMessage("General", kBlockBroken).c_str(),
                      error.c_str());
        return -1;
    }
    // The members are taken over after the read has succeeded, so a damaged block changes neither
    // them nor the flags.
    m_value = block.value;
    m_playSeconds = block.playSeconds;
    Logger::print(&g_mainLog, "SavePart::loadData end");
    return 0;
}

void SavePart::drawSlotText(int i) {
    if (m_text == nullptr) return;
    const SaveSlot& slot = m_slots[std::size_t(i)];
    const int x = slotX(i) + kTextDx;
    const int y = slotY(i);
    // Date, play time and description appear together with a thumbnail image; an empty or broken
    // slot gets a single notice on the first line instead.
    if (slot.image != -1) {
        m_text->addString(x, y + kTextLineY[0], slot.dateText.c_str(), 0, 0);
        m_text->addString(x, y + kTextLineY[1], slot.playText.c_str(), 0, 0);
        m_text->addString(x, y + kTextLineY[2], slot.description.c_str(), 0, 0);
    }
    if (slot.state == SaveSlotState::Empty) m_text->addString(x, y + kTextLineY[0], "未登録", 0, 0);
    if (slot.state == SaveSlotState::Broken) m_text->addString(x, y + kTextLineY[0], "破損データ", 0, 0);
}

bool SavePart::draw() {
    if (m_infoDialog) {
        m_infoDialog->draw();
        return false;
    }
    if (!m_sheet) return false;
    m_sheet->draw();
    for (int i = 0; i < kSlotCount; ++i) {
        const SaveSlot& slot = m_slots[std::size_t(i)];
        // The plane is looked up by handle in each draw and may be missing, in which case the slot
        // is drawn without its picture.
        const ImageLayer::ImagePlane* plane =
            slot.image != -1 && g_imageLayer ? g_imageLayer->findImage(slot.image) : nullptr;
        if (plane && plane->texture) {
            m_graphics.drawTexture(plane->texture, slotX(i) + kThumbnailDx, slotY(i) + kThumbnailDy, plane->u0,
                                   plane->v0, plane->u1, plane->v1, 0xFFFFFFFF);
        }
        drawSlotText(i);
    }
    // The strings added for the slots are drawn after the thumbnails, and the question dialog
    // comes last so that it lies on top.
    if (m_text) m_text->draw();
    if (m_yesNoDialog) m_yesNoDialog->draw();
    return true;
}
