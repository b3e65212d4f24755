/*
 * Runs the title screen: each update steps the intro, lets the mouse or else the keys work the
 * menu, and then serves the dialogs. Mouse and keys both end in onSelect with the cursor's index,
 * which starts a game, opens another part or asks the exit question. The cursor decides where the
 * buttons stand, so moving it rebuilds the menu. m_askingExit links menu and dialog: it is set
 * when the question opens and cleared by its answer.
 */
#include "scenes/TitlePart.h"

#include "core/Application.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/SceneBase.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "gui/LevelMenu.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "scenes/OptionPart.h"
#include "scenes/StatePaths.h"
#include "sound/MusicLib.h"

namespace {

struct MenuEntry {
    const char* button;
    const char* icon;
};

constexpr MenuEntry kMenu[TitlePart::kEntryCount] = {
    {"menu_start", "icon_start"}, {"menu_continue", "icon_continue"}, {"menu_option", "icon_option"},
    {"menu_etc", "icon_etc"},     {"menu_web", "icon_web"},           {"menu_exit", "icon_exit"},
};

constexpr const char* kTitleMusic = "houkaisurushiro.ogg";
constexpr const char* kSheetPicture = "titleimage.png";
constexpr const char* kFirstScript = "test.scr";
constexpr const char* kExitQuestion = "exit";
constexpr int kQuestionFontSize = 24;
constexpr int kDialogsX = 1100, kDialogsY = 500, kDialogsFontSize = 32;
constexpr int kEpisodeValue = 620;
constexpr int kHadakaFlag = 5000;
constexpr int kHadakaValidFlag = 5099;
// The address of the "web" entry: a setting of data.ini.
constexpr const char* kWebDefault = "https://example.com/mireva/";

}  // namespace

TitlePart::TitlePart(DirectGraphic& graphics, InputDevice* input, SceneBase* owner, Game* game)
    : m_graphics(graphics), m_input(input), m_owner(owner), m_game(game), m_gui{*input, graphics, *g_imageLayer} {
    m_sheet = std::make_unique<TexturePackerGUI>(m_gui, kSheetPicture, "titleimage.xml");
    m_icons.fill(0);
}

TitlePart::~TitlePart() {
    // dispose deletes the buttons through the sheet, so it has to run while the members are still
    // alive.
    dispose();
    m_dialogs.reset();
}

void TitlePart::init() {
    // The highlight starts on "continue" only when there is something to continue.
    m_cursor = hasSaveFile(saveFolderPath()) ? kContinue : kStart;
    m_askingExit = false;
    m_animation.load(m_gui.images);
    if (g_musicLib) g_musicLib->play("bgm", kTitleMusic, 0, false);
    m_owner->setFramePeriod(kFramePeriod);
    // dispose drops the sheet, so a title that is started again needs a new one before buildMenu
    // can fill it.
    if (!m_sheet) m_sheet = std::make_unique<TexturePackerGUI>(m_gui, kSheetPicture, "titleimage.xml");
    buildMenu();
}

void TitlePart::clearMenu() {
    if (!m_sheet) return;
    // The buttons were made with plain new in buildMenu, so they are deleted here before the list
    // forgets them.
    for (TexturePackerButton* button : m_sheet->buttons) delete button;
    m_sheet->buttons.clear();
    for (int& icon : m_icons) {
        // Zero stands for no sprite, so clearing an already empty menu does nothing.
        if (icon != 0) m_sheet->getPacker()->removeSprite(icon);
        icon = 0;
    }
}

void TitlePart::buildMenu() {
    clearMenu();
    if (!m_sheet) return;
    TexturePacker* packer = m_sheet->getPacker();
    for (int i = 0; i < kEntryCount; ++i) {
        // The row of the cursor gets x 1152 and the others 1162; entry 2 stands at y 540 + 2 * 30
        // = 600. m_cursor must therefore be set before the menu is built.
        const int x = entryX(i);
        const int y = kMenuY + kMenuPitch * i;
        m_sheet->buttons.push_back(new TexturePackerButton(packer, kMenu[i].button, x, y));
        m_icons[std::size_t(i)] = packer->addSprite(kMenu[i].icon, float(x), float(y), 0xFFFFFFFF);
    }
}

void TitlePart::moveCursor(int cursor) {
    m_cursor = cursor;
    buildMenu();
}

bool TitlePart::updateMouse() {
    const int x = m_input->eventX;
    const int y = m_input->eventY;
    if (x < kMenuX || x > kMenuRight || y < kMenuY || y > kMenuBottom) return false;
    // The bounds tested above keep the result within the six entries: y 540 gives 0, and the
    // lowest y, 719, gives 179 / 30 = 5. Moving them or the pitch needs this checked again.
    moveCursor((y - kMenuY) / kMenuPitch);
    // The cursor has just moved under the pointer, so the click chooses that entry and not the one
    // highlighted before.
    if (m_input->mouseLeft == BUTTON_RELEASED) onSelect(nullptr, "", "", m_cursor);
    // True for mere hovering too, which keeps the keys from working while the pointer is on the
    // menu.
    return true;
}

void TitlePart::updateKeys() {
    if (m_input->checkUp() == BUTTON_RELEASED) {
        // The cursor stops at the first and last entries instead of wrapping round.
        moveCursor(std::max(m_cursor - 1, 0));
    } else if (m_input->checkDown() == BUTTON_RELEASED) {
        moveCursor(std::min(m_cursor + 1, kEntryCount - 1));
    } else if (m_input->checkA() == BUTTON_RELEASED) {
        onSelect(nullptr, "", "", m_cursor);
    }
}

int TitlePart::update() {
    m_animation.step();
    // While the exit question is open the menu rests: the same A that answers
    // "no" would otherwise ask again at once.
    if (!m_askingExit && !updateMouse()) updateKeys();
    // Runs after the menu check, so an answer that comes in here gives the menu back only from the
    // next update on.
    if (m_dialogs) m_dialogs->updateDialogs();
    return -1;
}

bool TitlePart::onSelect(PageSelectDialog* dialog, const std::string&, const std::string&, int index) {
    // A choice that comes with a dialog is not from the title's own menu and is left unhandled.
    if (dialog != nullptr) return false;
    switch (index) {
        case kStart:
            // Has to come before the script starts, so that the script finds cleared flags and the
            // values newGame sets.
            newGame();
            m_owner->startScript(kFirstScript, 1);
            m_owner->setMenuEnable(1);
            return true;
        case kContinue:
            m_owner->openSavePart(false, true);
            return true;
        case kOption:
            m_owner->openOptionPart(false);
            return true;
        case kEtc:
            // The extras are the gallery, pushed over the title and left by popping it.
            m_owner->pushScenePart("cgevent", 0);
            return true;
        case kWeb: {
            const char* address = g_dataIni ? g_dataIni->getString("title", "web", kWebDefault) : kWebDefault;
            if (g_application) g_application->execute(address, "", false, false);
            return true;
        }
        case kExit:
            if (!m_dialogs)
                m_dialogs = std::make_unique<LevelMenu>(kDialogsX, kDialogsY, this, m_gui, kDialogsFontSize);
            // From now on update leaves the menu alone, until onYesNo clears this.
            m_askingExit = true;
            m_dialogs->askYesNo(kExitQuestion, "本当に終了しますか？", kQuestionFontSize);
            return true;
        default:
            return false;
    }
}

void TitlePart::onYesNo(YesNoDialog*, const std::string& name, bool yes) {
    if (name != kExitQuestion) return;
    m_askingExit = false;
    if (yes) m_owner->quit();
}

void TitlePart::newGame() {
    m_owner->setSaveEnabled(1);
    m_owner->setStateFlag4(1);
    m_owner->setMenuEnable(1);
    if (g_flagValue) {
        // Clearing comes first; done later it would wipe the two flags and the episode value set
        // below.
        g_flagValue->clear();
        g_flagValue->clearFlags();
    }
    m_owner->disposeNowPart();
    m_animation.release(m_gui.images);
    auto* options = dynamic_cast<OptionPart*>(m_owner->getScenePart("optionpart"));
    if (g_flagValue) {
        Bitset& flags = g_flagValue->getFlags();
        const bool valid = options != nullptr && options->isHadakaValid();
        flags.set(kHadakaValidFlag, valid);
        // The setting counts only when the options part confirms it: with "hadaka" at 1 but valid
        // false, flag 5000 is still off. Without an options part both flags are off.
        flags.set(kHadakaFlag, valid && g_config && g_config->getInt("game", "hadaka", 0) != 0);
        g_flagValue->setInt(kEpisodeValue, 1);
    }
}

bool TitlePart::draw() {
    // The order puts the menu over the animation, and the exit question over both.
    m_animation.draw(m_graphics, m_gui.images);
    if (m_sheet) m_sheet->draw();
    if (m_dialogs) m_dialogs->draw();
    return true;
}

void TitlePart::dispose() {
    // Needs the sheet for its buttons and sprites, so it comes before the sheet is dropped. A
    // second dispose finds no sheet and no images and does nothing; the dialogs stay until the
    // destructor.
    clearMenu();
    m_animation.release(m_gui.images);
    m_sheet.reset();
}

void TitlePart::reset() {
    if (m_sheet) m_sheet->getPacker()->invalidateVertexBuffer();
}

void TitlePart::resume() {
    // Asks for the music as init does, but the animation and the cursor are left as they were, so
    // the intro does not play again.
    if (g_musicLib) g_musicLib->play("bgm", kTitleMusic, 0, false);
}
