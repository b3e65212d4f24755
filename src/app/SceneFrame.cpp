// One frame of the scene: the fixed priority order of its logic, the fixed
// order of its drawing, the short-cut keys it handles itself, the system
// commands, the overlays and the quick and automatic saves. Part of the
// composition root (see SceneSetup.cpp): it drives the device, the image
// registry and the input device.
#include "app/Scene.h"

#include "app/WindowManager.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/SaveData.h"
#include "core/ScenePart.h"
#include "core/TextProperty.h"
#include "graphics/ChangePart.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FpsDraw.h"
#include "graphics/ImageLayer.h"
#include "gui/InfoDialog2.h"
#include "gui/YesNoDialog.h"
#include "input/InputDevice.h"
#include "kari/Game.h"
#include "platform/gfx/Image.h"
#include "scenes/ManualManager.h"
#include "scenes/SavePart.h"

namespace {

// The debug key: F released while Alt and Shift are held (either side), V
// not released in the same frame.
const KeyBindingList kDebugKey = {0x21 | KEY_ALT | KEY_SHIFT};
constexpr int kKeyV = 0x2F;

constexpr int kQuestionFontSize = 16;
constexpr int kMessageFontSize = 18;

// Short-cut ids handled by the scene.
enum : int {
    kShortCutMinimize = 4,
    kShortCutExit = 5,
    kShortCutWindowMode = 6,
    kShortCutCapture = 7,
    kShortCutAbort = 10,
    kShortCutTaskTray = 11,
    kShortCutTitle = 13,
    kShortCutTextAuto = 20,
    kShortCutVolumeUp = 21,
    kShortCutVolumeDown = 22,
};

}  // namespace

void Scene::clearInput() {
    if (m_input) m_input->clear();
}

void Scene::storeScreen() {
    if (g_directGraphic) g_directGraphic->storeScreen();
}

void Scene::loadStoredScreen() {
    // "save.png" stands in for the screen, decoded unfiltered into the stored screen.
    if (g_directGraphic == nullptr || g_directGraphic->getStoredScreen() == nullptr) return;
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    // A missing or empty file leaves the stored screen with the picture it had.
    if (!g_fileManager.getBinary("image", "save.png", bytes, size) || !bytes) return;
    gfx::loadSurfaceFromFileInMemory(g_directGraphic->getStoredScreen(), bytes.get(), size);
}

// Runs the frame's logic by priority: whatever is open first in this order takes the frame and
// returns, so nothing below it moves until it closes. The order is transition, manual, question or
// message, save screen, options, sub-part, script, current part.
void Scene::update() {
    m_frameUpdated = true;
    // Placed before every early return, so a failed write is reported even during a transition or
    // under an open dialog.
    m_saveData->reportWriteError();

    if (m_reboot) {
        reboot();
        // Makes the next draw() return at once, so nothing is drawn between the reboot and the
        // first update after it.
        m_frameUpdated = false;
        return;
    }

    if (m_debug && m_input && m_input->getKeyListEdge(kDebugKey) == 1 && m_input->getKey(kKeyV) != 1) {
        m_flagValue->dumpLog();
    }

    if (m_changePart && m_changePart->isActive()) {
        m_changePart->update();
        return;
    }

    // The manual (and its queue of requests) takes the frame while it is open,
    // then the scene's own question and message.
    if (updateManual()) return;
    if (updateDialogs()) return;

    if (m_saveOverlayMode != 0) {
        ScenePart* saveScreen = getScenePart("savepart");
        // The save screen and the options return -1 while they stay open, and any other value
        // closes them; the sub-part below works the other way, with 0 for staying open.
        if (saveScreen && saveScreen->update() == -1) return;
        // A load screen that has just loaded a game stays as the load left it:
        // the loaded state continues from there. Every other closing disposes it.
        const bool justLoaded = m_saveOverlayMode == 2 && m_loadedFromSaveScreen;
        if (saveScreen && !justLoaded) saveScreen->dispose();
        m_saveOverlayMode = 0;
        m_loadedFromSaveScreen = false;
        // The frame in which an overlay closes ends here, so what lies beneath it first updates in
        // the next frame.
        return;
    }

    if (m_optionOverlay) {
        if (m_optionOverlay->update() == -1) return;
        m_optionOverlay->dispose();
        m_optionOverlay = nullptr;
        return;
    }

    if (m_subPart) {
        if (m_subPart->update() == 0) return;
        m_subPart->dispose();
        m_subPart = nullptr;
        return;
    }

    // A running script takes the frame unless the game paused it; the game
    // may open its status menu first, unless the backlog has the cancel button.
    if (isNovelRunning() && !m_novel.loader->isPaused()) {
        // When the status menu opens, the script is not updated in this frame.
        if (m_game && !m_novel.loader->isHistoryOpen() && m_game->openStatus() == 1) return;
        m_novel.part->update();
        return;
    }

    if (m_nowPart) {
        m_nowPart->update();
    } else if (m_game) {
        // With no current part, the status menu can still be opened.
        m_game->openStatus();
    }
}

// Draws at most once per update(), from the back to the front: parts beneath, current part,
// script, sub-part, options, save screen, manual, transition, dialogs, then the frame rate and the
// saving icon.
void Scene::draw() {
    if (!m_frameUpdated) return;
    m_frameUpdated = false;
    g_directGraphic->startDrawTexture();

    // A running script hides the parts unless its loader asks to keep them visible.
    if (!isNovelRunning() || m_novel.loader->isKeepPartVisible()) {
        if (m_drawBeneath) {
            std::size_t first = 0;
            for (std::size_t i = 0; i < m_stack.size(); ++i) {
                // A flag of 0 hides its own entry and all those below it. With flags 1, 0, 1 from
                // the bottom up, first ends at 2 and only the third entry is drawn; if the last
                // flag is 0, none is.
                if (m_stack[i].flag == 0) first = i + 1;
            }
            for (std::size_t i = first; i < m_stack.size(); ++i) {
                // A part whose draw() returns false also stops the entries above it from being
                // drawn.
                if (m_stack[i].part && !m_stack[i].part->draw()) break;
            }
        }
        // While the save overlay is set, the save screen is itself the current part, pushed by
        // openSavePart; it is drawn further down, over the sub-part and the options, and would
        // otherwise be drawn twice.
        if (m_nowPart && m_saveOverlay == nullptr) m_nowPart->draw();
    }
    if (isNovelRunning()) m_novel.part->draw();

    if (m_subPart) m_subPart->draw();
    if (m_optionOverlay) m_optionOverlay->draw();
    if (m_saveOverlay) m_saveOverlay->draw();

    // Requests from systemCommand are carried out here, when the parts are drawn but the manual,
    // the transition, the dialogs and the frame rate are not, so these are not yet in the frame
    // when openSavePart stores the screen. The request is cleared first, so it runs once.
    if (m_delayAction == DelayAction::OpenSave || m_delayAction == DelayAction::OpenLoad) {
        const bool saveMode = m_delayAction == DelayAction::OpenSave;
        m_delayAction = DelayAction::None;
        openSavePart(saveMode, true);
    } else if (m_delayAction != DelayAction::None) {
        g_message.fatalText("delayAction error");
    }

    if (m_manual && m_manual->isOpen) m_manual->draw();
    if (m_changePart && m_changePart->isActive()) m_changePart->draw();
    if (m_yesNo) m_yesNo->draw();
    if (m_info) m_info->draw();

    if (m_showFps) drawFPS(*g_directGraphic, m_fpsImage, static_cast<int>(g_directGraphic->getFps()));
    drawSavingIcon();
    g_directGraphic->endDrawTexture();
}

void Scene::drawSavingIcon() {
    if (m_imageLayer == nullptr || m_savingImage == -1) return;
    TextureEntry* texture = m_imageLayer->getImageTexture(m_savingImage);
    if (texture == nullptr) return;
    std::atomic<int>& countdown = m_saveData->indicatorCount();
    // The upper half of the texture shows while saves are pending, and the lower half for as many
    // drawn frames as the countdown holds: a count of 3 gives three frames. The count does not
    // fall while a save is still pending.
    if (m_saveData->getPendingCount() > 0) {
        g_directGraphic->drawTextureRect(texture, 5, 688, 0xFFFFFFFF, 64, 32, 0.0f, 0.0f, 1.0f, 0.5f);
    } else if (countdown > 0) {
        --countdown;
        g_directGraphic->drawTextureRect(texture, 5, 688, 0xFFFFFFFF, 64, 32, 0.0f, 0.5f, 1.0f, 0.5f);
    }
}

bool Scene::onShortCut(int id) {
    switch (id) {
        case kShortCutMinimize:
            systemCommand(SystemCommand::Minimize);
            return true;
        case kShortCutExit:
            systemCommand(SystemCommand::AskQuit);
            return true;
        case kShortCutTaskTray:
            systemCommand(SystemCommand::HideToTray);
            return true;
        case kShortCutTitle:
            // The key counts as handled even when the state does not allow a return to the title.
            if (state(SceneState::TitleShortCut)) systemCommand(SystemCommand::AskTitle);
            return true;
        case kShortCutWindowMode:
            if (g_windowManager) {
                // Switches to the opposite of the present mode and stores the same choice in the
                // configuration, 1 for windowed, so that the two agree.
                const bool windowed = !g_windowManager->isWindowed();
                g_windowManager->setWindowMode(windowed);
                g_config->setInt(cfg::windowMode, windowed ? 1 : 0);
            }
            clearInput();
            return true;
        case kShortCutCapture:
            if (g_directGraphic) g_directGraphic->setCapturePrefix("image");
            return true;
        case kShortCutAbort:
        case kShortCutVolumeUp:
        case kShortCutVolumeDown:
            return true;
        case kShortCutTextAuto:
            // Reported as not handled, like an unknown id, but without clearing the input.
            return false;
        default:
            clearInput();
            return false;
    }
}

void Scene::systemCommand(SystemCommand command) {
    switch (command) {
        case SystemCommand::OpenSave:
            storeScreen();
            // Only notes the request; the screen opens in the next draw() that gets past its first
            // test. There is one slot, so of two requests made before then the later one wins.
            m_delayAction = DelayAction::OpenSave;
            clearInput();
            break;
        case SystemCommand::OpenLoad:
            storeScreen();
            m_delayAction = DelayAction::OpenLoad;
            clearInput();
            break;
        case SystemCommand::ClearInput:
            clearInput();
            break;
        case SystemCommand::AskTitle:
            showYesNo("本当にタイトル画面に戻りますか？", true);
            clearInput();
            break;
        case SystemCommand::AskQuit:
            showYesNo("本当に終了しますか？", false);
            clearInput();
            break;
        case SystemCommand::Minimize:
        case SystemCommand::HideToTray:  // there is no notification area here: hiding the window minimises it
            if (g_windowManager) g_windowManager->minimize();
            clearInput();
            break;
        default:
            break;
    }
}

// Returns the new overlay mode, 1 for saving and 2 for loading, or 0 when no save screen is
// registered.
int Scene::openSavePart(bool saveMode, bool captureNow) {
    ScenePart* saveScreen = getScenePart("savepart");
    if (saveScreen == nullptr) return 0;
    if (captureNow) {
        storeScreen();
    } else {
        loadStoredScreen();
    }
    // Must come before the push, which runs the save screen's init(): the mode and its buttons are
    // then already right. Nothing is refreshed when the mode stays the same.
    if (m_savePart && m_savePart->getSaveMode() != saveMode) {
        m_savePart->refreshButtonImage(saveMode);
        m_savePart->setSaveMode(saveMode);
    }
    // The flag 1 keeps the parts beneath drawn. The push also makes "savepart" the current name,
    // by which popScenePart knows to drop the overlay pointer.
    pushScenePart("savepart", 1);
    m_loadedFromSaveScreen = false;
    m_saveOverlay = saveScreen;
    m_saveOverlayMode = saveMode ? 1 : 2;
    return m_saveOverlayMode;
}

void Scene::openOptionPart(bool captureNow) {
    if (captureNow) {
        storeScreen();
    } else {
        loadStoredScreen();
    }
    // The options screen is not pushed on the stack: the current part keeps its place and its
    // name, and update() disposes the overlay when it closes. If none is registered the pointer
    // stays null and nothing opens.
    m_optionOverlay = getScenePart("optionpart");
    if (m_optionOverlay) m_optionOverlay->init();
}

void Scene::rotateSave(const char* prefix) {
    const char* thumbnail = nullptr;
    int thumbnailSize = 0;
    if (g_directGraphic) {
        // The screen is stored before the thumbnail is made, because the thumbnail is to show the
        // current screen. Without a device the rotation gets a null picture of size 0.
        g_directGraphic->storeScreen();
        g_directGraphic->makeThumbnail();
        thumbnail = reinterpret_cast<const char*>(g_directGraphic->getThumbnail());
        thumbnailSize = g_directGraphic->getThumbnailSize();
    }
    m_saveData->rotateSave(prefix, thumbnail, thumbnailSize);
}

void Scene::quickSave(bool captureNow) {
    // The rotation always stores the current screen for its thumbnail.
    (void)captureNow;
    rotateSave("q");
}

void Scene::autoSave() { rotateSave("a"); }

int Scene::quickLoad() {
    // Loads number 0 of the "q" names, the prefix that quickSave uses.
    return m_saveData->loadFile(SaveData::rotationName("q", 0).c_str(), nullptr, getScenePart("savepart"));
}

// While a manual is open a request waits in the queue, unless force is set, which opens the new
// one in its place. An id without a manual is ignored. A page of -1 leaves the page unset and the
// arrows on; any other page is shown with the arrows off.
void Scene::showManual(int id, int page, bool force) {
    if (m_manual == nullptr) return;
    if (m_manual->isOpen && !force) {
        m_manualQueue.emplace_back(id, page);
        return;
    }
    if (!m_manual->hasManual(id)) return;
    m_manual->isOpen = true;
    m_manual->open(id);
    m_manual->arrows = true;
    if (page != -1) {
        m_manual->setPage(page);
        m_manual->arrows = false;
    }
}

bool Scene::updateManual() {
    if (m_manual == nullptr || !m_manual->isOpen) return false;
    m_manual->update();
    // A closed manual hands the frame to the next request, one a frame.
    while (!m_manual->isOpen && !m_manualQueue.empty()) {
        // An id without a manual leaves isOpen false, so the loop drops it and tries the next
        // request in the same frame. The pair is copied before pop_front removes it.
        const auto [id, page] = m_manualQueue.front();
        m_manualQueue.pop_front();
        showManual(id, page, false);
    }
    // True even in the frame in which the manual closes, so update() goes no further until the
    // next one.
    return true;
}

// The question comes before the message, so a message opened beneath it waits for the answer.
// Returns true when a dialog took the frame, including the frame that closes it.
bool Scene::updateDialogs() {
    if (m_yesNo) {
        const int answer = m_yesNo->update();
        if (answer == YesNoDialog::ANSWER_NONE) return true;
        clearInput();
        // The dialog is deleted and its pointer cleared before the answer is acted on, so neither
        // reboot() nor quit() meets a dialog that is already finished.
        delete m_yesNo;
        m_yesNo = nullptr;
        if (answer == YesNoDialog::ANSWER_YES && m_yesMeansReboot) {
            reboot();
            m_frameUpdated = false;
        } else if (answer == YesNoDialog::ANSWER_YES) {
            quit();
        }
        return true;
    }
    if (m_info) {
        m_info->update();
        if (m_info->isOpen) return true;
        delete m_info;
        m_info = nullptr;
        clearInput();
        return true;
    }
    return false;
}

// Deleting a null pointer does nothing, so this can be called with either, both or neither open.
// The cleared pointers make the next showYesNo or showInfo create a new dialog.
void Scene::deleteDialogs() {
    delete m_yesNo;
    m_yesNo = nullptr;
    delete m_info;
    m_info = nullptr;
}

void Scene::showYesNo(const char* text, bool yesMeansReboot) {
    // A second question while one is open is dropped whole: taking its choice
    // alone would make "yes" to the shown question do the other's action.
    if (m_yesNo && m_yesNo->open) return;
    m_yesMeansReboot = yesMeansReboot;
    if (m_input == nullptr || m_imageLayer == nullptr || g_directGraphic == nullptr) {
        Logger::print(&g_mainLog, "showYesNo: no screen to ask on: %s", text ? text : "");
        return;
    }
    // A dialog that exists but is not open is used again with the new text.
    if (m_yesNo == nullptr) {
        const GuiContext gui{*m_input, *g_directGraphic, *m_imageLayer};
        m_yesNo = new YesNoDialog(gui, "dialog.png", "yes.dds", "red_yes-p.dds", "red_yes-r.dds", "no.dds",
                                  "red_no-p.dds", "red_no-r.dds");
    }
    m_yesNo->setMessage(text ? text : "", kQuestionFontSize);
}

void Scene::showInfo(const char* text) {
    if (m_input == nullptr || m_imageLayer == nullptr || g_directGraphic == nullptr) {
        Logger::print(&g_mainLog, "showInfo: no screen to show it on: %s", text ? text : "");
        return;
    }
    if (m_info == nullptr) {
        const GuiContext gui{*m_input, *g_directGraphic, *m_imageLayer};
        m_info = new InfoDialog2(gui);
        m_info->setImages("dialog_large.dds", "dialog_wide.dds");
    }
    // A message that arrives while another is open is dropped, and the first one stays until it is
    // dismissed.
    if (!m_info->isOpen) {
        m_info->useDefaultBackground();
        m_info->open(text ? text : "", kMessageFontSize);
    }
}

void Scene::showLoaded() {
    // True only when the load came from the load screen; a quick load with no save overlay has
    // mode 0 and gives false. The mode itself is left for update(), which reads both, keeps the
    // save screen from being disposed again and then resets them.
    m_loadedFromSaveScreen = m_saveOverlayMode == 2;
    // With the overlay pointer cleared, draw() shows the current part again.
    m_saveOverlay = nullptr;
    if (m_subPart) {
        m_subPart->dispose();
        m_subPart = nullptr;
    }
    showInfo("ロードしました");
}
