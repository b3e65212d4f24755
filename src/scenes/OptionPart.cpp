/*
 * Runs a settings screen of three tabs whose rows are parsed once in the constructor, while
 * images, text and buttons live between init() and dispose(). update() serves the sheet and the
 * two bottom buttons first, then passes the frame to the handler shared by the game and system
 * tabs or to the sound tab. A changed option is written to g_config, and readBackAll() then
 * refills the rows from there, so the rows mirror the config. Sound rows act on g_musicLib
 * directly and keep their mutes in g_config. draw() paints the same layout that the mouse handling
 * computes with.
 */
#include "scenes/OptionPart.h"

#include <algorithm>
#include <string>

#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/SceneBase.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/Button.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "sound/MusicLib.h"

namespace {

// The system rows in "option.csv" order: the key each row index writes and
// what it does besides.
enum class SystemEffect { None, WindowMode, AutoMove, SwapButton, SaveComment, FitMode };
struct SystemBinding {
    const char* section;
    const char* key;
    SystemEffect effect;
};
// Looked up by position with a row's fileIndex: 8 is mouse/autoMove, 15 is window/fitMode. An
// entry inserted in the middle would shift the binding of the rows behind it.
constexpr SystemBinding kSystemBindings[] = {
    {"window", "windowMode", SystemEffect::WindowMode},
    {"window", "restore", SystemEffect::None},
    {"text", "speed", SystemEffect::None},
    {"text", "readSkip", SystemEffect::None},
    {"text", "readColorChange", SystemEffect::None},
    {"text", "subColor", SystemEffect::None},
    {"text", "continueSkip", SystemEffect::None},
    {"text", "autospeed", SystemEffect::None},
    {"mouse", "autoMove", SystemEffect::AutoMove},
    {"mouse", "swapButton", SystemEffect::SwapButton},
    {"save", "comment", SystemEffect::SaveComment},
    {"window", "bgstop", SystemEffect::None},
    {"music", "bgstop", SystemEffect::None},
    {"text", "voiceStop", SystemEffect::None},
    {"window", "large", SystemEffect::None},
    {"window", "fitMode", SystemEffect::FitMode},
    {"text", "windowAlpha", SystemEffect::None},
};
constexpr int kSystemBindingCount = int(sizeof kSystemBindings / sizeof kSystemBindings[0]);

constexpr int kHadakaValidFlag = 5099;
constexpr int kButtonsBarY = 680;
// The highlight bar starts here and is kBarWidth wide, so it ends at 10 + 1100 = 1110, which is
// kRowsRight, the right limit of the mouse test.
constexpr int kRowsLeft = 10;
constexpr int kRowsRight = 1110;
constexpr int kBarWidth = 1100;
constexpr int kSoundBarWidth = 750;
constexpr int kVolumeMax = 100;

std::uint32_t hadakaSeed() {
    if (g_dataIni == nullptr) return kHadakaDefaultSeed;
    // The ini getter works with int, so the unsigned seed is cast on the way in and again on the
    // way out; the bits survive both casts.
    return static_cast<std::uint32_t>(g_dataIni->getInt("option", "hadakaSeed", static_cast<int>(kHadakaDefaultSeed)));
}

bool checkHadakaPatch() {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    // A file that cannot be read counts as a failed check.
    if (!g_fileManager.getBinary("", "hadaka.dat", bytes, size)) return false;
    return checkHadakaBytes(bytes.get(), size, hadakaSeed());
}

std::vector<std::vector<std::string>> readRows(const char* file) {
    std::vector<std::vector<std::string>> rows;
    g_fileManager.readCsv("data", file, rows);
    return rows;
}

// Rows react to the release of a key or button; the volume bar in soundClick() is the exception
// and follows the button while it is down.
bool released(int state) { return state == BUTTON_RELEASED; }

}  // namespace

// Both input and g_imageLayer are dereferenced in this list, so they must exist before the part is
// built.
OptionPart::OptionPart(DirectGraphic& graphics, SceneBase* scene, InputDevice* input)
    : m_graphics(graphics), m_scene(scene), m_input(input), m_gui{*input, graphics, *g_imageLayer} {
    Logger::print(&g_mainLog, "OptionPart init start");
    m_hadakaValid = checkHadakaPatch();
    // The result is stored in the flag, and a failed check forces the setting to 0, before the
    // tables are parsed with the flags and read back from the config. Moved below, the rows could
    // start out with the old state.
    if (g_flagValue) g_flagValue->getFlags().set(kHadakaValidFlag, m_hadakaValid);
    if (!m_hadakaValid && g_config) g_config->setInt("game", "hadaka", 0);
    m_soundRows = parseVoiceRows(readRows("voice.csv"));
    m_systemRows = parseOptionRows(readRows("option.csv"), g_flagValue);
    m_gameRows = parseOptionRows(readRows("option_game.csv"), g_flagValue);
    if (g_config) readBackAll();
    Logger::print(&g_mainLog, "OptionPart init end");
}

OptionPart::~OptionPart() {
    Logger::print(&g_mainLog, "OptionPart destruct start");
    // Inside a destructor the virtual call resolves to this class's own version, so images and
    // text are given back even if the owner never called dispose().
    dispose();
    Logger::print(&g_mainLog, "OptionPart destruct end");
}

void OptionPart::init() {
    ImageLayer& images = m_gui.images;
    // The handles are overwritten without a test, so a repeated init() needs a dispose() in
    // between.
    m_checkOffImage = images.addImage("check01.dds", 0, 0, nullptr, 0);
    m_checkOnImage = images.addImage("check02.dds", 0, 0, nullptr, 0);
    m_soundImage = images.addImage("sound.png", 0, 0, nullptr, 0);
    // The rows are parsed once, but what has been heard can change during play, so it is looked up
    // anew at each init().
    for (VoiceOptionEntry& row : m_soundRows) row.refreshHeard(g_sysData);
    if (m_text == nullptr)
        m_text = FreeTypeTexture::getInstance(m_graphics, 21, __FILE__, __LINE__, 1024, 1, 0xff000000, 0xffffffff);
    m_sheet = std::make_unique<TexturePackerGUI>(m_gui, "pack_option.png", "pack_option.xml");
    m_sheet->groups.push_back(m_sheet->getPacker()->addWhiteboxGrid(23, 0xb25270aa));
    // The order must match the Tab values, since the index of a button is cast to a Tab and back.
    const char* names[3] = {"option_game", "option_system", "option_voice"};
    for (int i = 0; i < 3; ++i) {
        m_tabButtons[i] = new TexturePackerButton(m_sheet->getPacker(), names[i], 5 + 135 * i, 10);
        // The sheet takes over the raw pointer; m_tabButtons keeps a plain reference for reading
        // and setting the pressed state.
        m_sheet->buttons.push_back(m_tabButtons[i]);
    }
    m_titleButton =
        std::make_unique<Button>(m_gui, 950, 680, "button_title.png", "button_title.png", "button_title.png");
    m_quitButton =
        std::make_unique<Button>(m_gui, 1090, 680, "button_gameend.png", "button_gameend.png", "button_gameend.png");
    // m_tab outlives dispose(), so the screen comes back on the tab it was left on. This has to
    // follow the creation of the tab buttons, as setTab() skips missing ones.
    setTab(m_tab);
    readBackAll();
}

void OptionPart::dispose() {
    // Safe twice: each handle is given back once and forgotten.
    ImageLayer* images = g_imageLayer;
    for (int* image : {&m_checkOffImage, &m_checkOnImage, &m_soundImage}) {
        if (*image != -1 && images) images->removeImage(*image, true);
        *image = -1;
    }
    m_sheet.reset();  // owns the tab buttons
    // These pointers dangle once the sheet is gone; update() and setTab() test them for null.
    for (TexturePackerButton*& button : m_tabButtons) button = nullptr;
    m_titleButton.reset();
    m_quitButton.reset();
    FreeTypeTexture::releaseInstance(m_text);
    m_text = nullptr;
}

void OptionPart::reset() {
    if (m_sheet) m_sheet->getPacker()->invalidateVertexBuffer();
}

void OptionPart::onWindowModeChange(bool) { readBackAll(); }

void OptionPart::readBackAll() {
    if (g_config == nullptr) return;
    // Overwrites what the rows hold with the stored values, so a change made elsewhere in the
    // config shows up too.
    for (OptionEntry& row : m_systemRows) row.readBack(*g_config);
    for (OptionEntry& row : m_gameRows) row.readBack(*g_config);
}

void OptionPart::setTab(Tab tab) {
    m_tab = tab;
    for (int i = 0; i < 3; ++i) {
        if (m_tabButtons[i] == nullptr) continue;
        // Leaves one button pressed, that of the current tab. update() relies on this: another
        // button found pressed must be a new click.
        m_tabButtons[i]->pressed = i == int(tab);
        m_tabButtons[i]->updateImage();
    }
}

void OptionPart::setGameOption(OptionEntry& row, int value) {
    // Without a config this assignment is what remains; with one, readBackAll() replaces it by the
    // stored value.
    row.value = value;
    if (g_config) g_config->setInt(row.section, row.key, value);
    readBackAll();
}

void OptionPart::applySystemOption(OptionEntry& row, int value) {
    // The row's value is not set here: it arrives through readBackAll(). A row beyond the binding
    // table, or a missing config, therefore leaves the setting as it was.
    if (row.fileIndex < kSystemBindingCount && g_config) {
        const SystemBinding& binding = kSystemBindings[row.fileIndex];
        switch (binding.effect) {
            case SystemEffect::WindowMode:
                // Values other than 0 and 1 neither switch the window nor reach the config.
                if (value == 0 || value == 1) {
                    m_scene->setWindowMode(value == 1);
                    g_config->setInt(binding.section, binding.key, value);
                }
                break;
            case SystemEffect::AutoMove:
                g_config->setInt(binding.section, binding.key, value);
                m_input->autoMove = value == 1;
                break;
            case SystemEffect::SwapButton:
                g_config->setInt(binding.section, binding.key, value);
                m_input->swapButtons = value == 1;
                break;
            case SystemEffect::SaveComment:
                g_config->setInt(binding.section, binding.key, value);
                m_scene->setSaveComment(value == 1 ? 1 : 0);
                break;
            case SystemEffect::FitMode:
                // setupFitMode() is given no value, so the new one is stored before the call.
                g_config->setInt(binding.section, binding.key, value);
                m_graphics.setupFitMode();
                break;
            case SystemEffect::None:
                g_config->setInt(binding.section, binding.key, value);
                break;
        }
    }
    readBackAll();
}

void OptionPart::setRowValue(OptionEntry& row, int value, bool system) {
    if (system) {
        applySystemOption(row, value);
    } else {
        setGameOption(row, value);
    }
}

bool OptionPart::isTitleFocused() const { return m_titleButton && m_titleButton->focus; }
bool OptionPart::isQuitFocused() const { return m_quitButton && m_quitButton->focus; }

void OptionPart::focusButtons(bool title, bool quit) {
    if (m_titleButton) m_titleButton->focus = title;
    if (m_quitButton) m_quitButton->focus = quit;
}

void OptionPart::switchTab(int step) {
    playSystemSound("select", "click");
    // Adding 3 keeps the left operand of % from going negative: from Game, step -1 gives (0 - 1 +
    // 3) % 3 = 2, Sound; from Sound, step 1 gives 6 % 3 = 0, Game.
    setTab(Tab((int(m_tab) + step + 3) % 3));
}

int OptionPart::update() {
    // Comes first because it refreshes the pressed state of the tab buttons that the loop below
    // reads.
    if (m_sheet) m_sheet->update();
    // The sound tab neither updates nor draws these two buttons.
    if (m_tab != Tab::Sound && m_titleButton && m_quitButton) {
        m_titleButton->update();
        if (m_titleButton->isPressed()) {
            // Cleared before the command is sent, otherwise the next update() would send it again.
            m_titleButton->setPressed(false);
            m_scene->systemCommand(SystemCommand::AskTitle);
            return -1;
        }
        m_quitButton->update();
        if (m_quitButton->isPressed()) {
            m_quitButton->setPressed(false);
            m_scene->systemCommand(SystemCommand::AskQuit);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (i != int(m_tab) && m_tabButtons[i] && m_tabButtons[i]->pressed) {
            setTab(Tab(i));
            return -1;
        }
    }
    int result = -1;
    switch (m_tab) {
        case Tab::Game:
            result = updateRowsTab(m_gameRows, m_gameCursor, false);
            break;
        case Tab::System:
            result = updateRowsTab(m_systemRows, m_systemCursor, true);
            break;
        case Tab::Sound:
            result = updateSoundTab();
            break;
    }
    // A result other than -1 comes from the cancel branches. The input is then cleared so that the
    // same release is not acted on again, and the result is reported as 0.
    if (result == -1) return -1;
    m_input->clear();
    return 0;
}

// Works for both option tabs; cursor refers to the tab's own member, so each tab remembers its
// row. Cancel is tested first, then the mouse, then the tab keys, and last the movement keys.
int OptionPart::updateRowsTab(std::vector<OptionEntry>& rows, int& cursor, bool system) {
    InputDevice& in = *m_input;
    if (released(in.checkB()) || released(in.mouseRight)) {
        playSystemSound("select", "cancel");
        return getValue();
    }
    const int rowCount = static_cast<int>(rows.size());
    const int mx = in.mouseX;
    const int my = in.mouseY;
    // The lower edge is exclusive, which keeps the index in range: ten rows cover y 50 to 279, and
    // (279 - 50) / 23 = 9. With no rows the range is empty.
    if (mx >= kRowsLeft && mx <= kRowsRight && my >= kRowTop && my < kRowTop + kRowHeight * rowCount) {
        if (cursor == kButtonsRow) focusButtons(false, false);
        cursor = (my - kRowTop) / kRowHeight;
        OptionEntry& row = rows[std::size_t(cursor)];
        const int choices = static_cast<int>(row.choices.size());
        if (released(in.mouseLeft) && choices > 0) {
            const int cell = kChoiceWidth / choices;
            const int choice = (mx - kChoiceLeft) / cell;
            // With three choices a cell is 800 / 3 = 266 wide, so x = 850 gives 540 / 266 = 2. The
            // few pixels left over at the right would give 3 and are refused. Left of the choices
            // the division can round a negative number up to 0, hence the separate test of mx.
            if (mx >= kChoiceLeft && choice < choices) setRowValue(row, choice, system);
        }
    }
    if (released(in.checkPageDown())) {
        switchTab(1);
        return -1;
    }
    if (released(in.checkPageUp())) {
        switchTab(-1);
        return -1;
    }
    // The button row lies between the last row and the first, so Up enters the list at its end and
    // Down at its start. With no rows, Left and Right still move the focus between the two
    // buttons.
    if (cursor == kButtonsRow || rowCount == 0) {
        if (released(in.checkUp()) && rowCount > 0) {
            cursor = rowCount - 1;
            focusButtons(false, false);
        } else if (released(in.checkDown()) && rowCount > 0) {
            cursor = 0;
            focusButtons(false, false);
        } else if (released(in.checkLeft())) {
            focusButtons(true, false);
        } else if (released(in.checkRight())) {
            focusButtons(false, true);
        }
        return -1;
    }
    // Fetched after the mouse handling, so the keys act on the row under the pointer. rowCount is
    // at least 1 here.
    OptionEntry& row = rows[std::size_t(std::min(cursor, rowCount - 1))];
    if (released(in.checkUp())) {
        // Stepping off either end of the list leads to the button row, with the title button
        // focused.
        cursor = cursor == 0 ? kButtonsRow : cursor - 1;
        if (cursor == kButtonsRow) focusButtons(true, false);
    } else if (released(in.checkDown())) {
        cursor = cursor == rowCount - 1 ? kButtonsRow : cursor + 1;
        if (cursor == kButtonsRow) focusButtons(true, false);
    } else if (released(in.checkLeft())) {
        if (row.value > 0) setRowValue(row, row.value - 1, system);
    } else if (released(in.checkRight())) {
        // Values stop at both ends instead of wrapping. The cast matters for a row without
        // choices: the limit becomes -1, where an unsigned size minus 1 would be huge.
        if (row.value < static_cast<int>(row.choices.size()) - 1) setRowValue(row, row.value + 1, system);
    }
    return -1;
}

void OptionPart::setRowVolume(const VoiceOptionEntry& row, int volume) {
    if (g_musicLib == nullptr) return;
    // The volume goes to the music library alone; unlike the mutes, this class writes no config
    // key for it.
    const std::string slot = row.channel();
    const int before = g_musicLib->getVolume(slot);
    g_musicLib->setSlotVolume(slot, volume);
    // What the channel now plays at, once per change (a drag sets it every frame).
    const int applied = g_musicLib->getVolume(slot);
    if (applied != before) Logger::print(&g_mainLog, "OptionPart volume %s:%d", slot.c_str(), applied);
}

int OptionPart::getRowVolume(const VoiceOptionEntry& row) {
    return g_musicLib ? g_musicLib->getVolume(row.channel()) : 0;
}

void OptionPart::setRowMute(const VoiceOptionEntry& row, bool mute) {
    if (g_musicLib == nullptr) return;
    // The last argument picks the switch: false for the normal mute, true for the battle mute set
    // in setRowBattleMute().
    g_musicLib->setSlotMute(row.channel(), mute, false);
    // Voice slots are stopped whether the mute goes on or off.
    if (row.isVoiceRow()) g_musicLib->stopSlot(row.channel());
}

bool OptionPart::isRowMute(const VoiceOptionEntry& row) {
    // Without a music library a channel counts as muted.
    return g_musicLib == nullptr || g_musicLib->isMute(row.channel());
}

void OptionPart::setRowBattleMute(const VoiceOptionEntry& row, bool mute) {
    if (g_musicLib && row.isVoiceRow()) g_musicLib->setSlotMute(row.channel(), mute, true);
}

int OptionPart::currentMuteValue(const VoiceOptionEntry& row, const char* section) const {
    // The normal and battle mutes share one key name and differ by section, "music" or "battle".
    return g_config ? g_config->getInt(section, row.muteKey(), 0) : 0;
}

void OptionPart::playSample(const VoiceOptionEntry& row) {
    if (row.sample.empty()) return;
    // The "se" row plays through the music library; other rows treat charaId as the speaker of a
    // voice sample.
    if (row.charaId == "se") {
        if (g_musicLib) g_musicLib->play("se", row.sample, 0, false);
    } else {
        playVoice(row.charaId, row.sample, 0);
    }
}

void OptionPart::soundClick(VoiceOptionEntry& row, int x) {
    InputDevice& in = *m_input;
    // Widths come from the loaded pictures, so the clickable area matches what is drawn; 18 stands
    // in while no picture is loaded.
    const int checkWidth = m_checkOffImage != -1 ? m_gui.images.getImageWidth(m_checkOffImage) : 18;
    const int playWidth = m_soundImage != -1 ? m_gui.images.getImageWidth(m_soundImage) : 18;
    const bool down = in.mouseLeft == BUTTON_PRESSED || in.mouseLeft == BUTTON_HELD;
    if (x >= kVolumeLeft && x <= kVolumeLeft + kVolumeWidth && down) {
        // Four pixels make one step: x = 410 gives 200 * 100 / 400 = 50, and the inclusive right
        // edge at 610 gives the full 100.
        setRowVolume(row, (x - kVolumeLeft) * kVolumeMax / kVolumeWidth);
    } else if (!released(in.mouseLeft)) {
        return;
    } else if (x >= kMuteX && x < kMuteX + checkWidth && row.hasMute) {
        // Toggles the live state of the library, while the battle switch below toggles the value
        // stored in the config.
        const bool mute = !isRowMute(row);
        setRowMute(row, mute);
        if (g_config) g_config->setInt("music", row.muteKey(), mute ? 1 : 0);
    } else if (x >= kBattleMuteX && x < kBattleMuteX + checkWidth && row.hasBattleMute) {
        const bool mute = currentMuteValue(row, "battle") == 0;
        setRowBattleMute(row, mute);
        if (g_config) g_config->setInt("battle", row.muteKey(), mute ? 1 : 0);
    } else if (x >= kPlayX && x < kPlayX + playWidth) {
        playSample(row);
    }
}

void OptionPart::stepSwitches(VoiceOptionEntry& row) {
    const int normal = currentMuteValue(row, "music") != 0 ? 1 : 0;
    const int battle = currentMuteValue(row, "battle") != 0 ? 1 : 0;
    int nextNormal = normal;
    int nextBattle = battle;
    if (row.hasMute && row.hasBattleMute) {
        // The two switches form a two-bit counter with the normal mute as the low bit. Successive
        // presses give normal, battle, both, none: battle 0 and normal 1 make 1, plus 1 is 2, so
        // normal becomes 0 and battle 1.
        const int next = ((battle << 1 | normal) + 1) & 3;
        nextNormal = next & 1;
        nextBattle = next >> 1;
    } else if (row.hasBattleMute) {
        nextBattle = 1 - battle;
    } else {
        nextNormal = 1 - normal;
    }
    // Skipped just for rows that have the battle switch alone: their normal mute has not changed,
    // and setRowMute() would stop a playing voice for nothing.
    if (nextNormal != normal || row.hasMute || !row.hasBattleMute) setRowMute(row, nextNormal != 0);
    if (row.hasBattleMute) setRowBattleMute(row, nextBattle != 0);
    if (g_config) {
        g_config->setInt("music", row.muteKey(), nextNormal);
        if (row.hasBattleMute) g_config->setInt("battle", row.muteKey(), nextBattle);
    }
}

int OptionPart::updateSoundTab() {
    InputDevice& in = *m_input;
    if (released(in.checkB()) || released(in.mouseRight)) {
        playSystemSound("select", "cancel");
        return getValue();
    }
    // An empty channel table leaves the tab empty: there is no row to index.
    if (m_soundRows.empty()) return -1;
    const int last = static_cast<int>(m_soundRows.size()) - 1;
    if (in.mouseX >= 0 && in.mouseY >= kSoundRowTop) {
        // y = 106 gives (106 - 70) / 18 = 2. Anything below the list counts as the last row.
        m_soundCursor = std::min((in.mouseY - kSoundRowTop) / kSoundRowHeight, last);
        soundClick(m_soundRows[std::size_t(m_soundCursor)], in.mouseX);
    }
    // Read after the mouse has moved the cursor, and clamped so that the index fits the table.
    VoiceOptionEntry& row = m_soundRows[std::size_t(std::clamp(m_soundCursor, 0, last))];
    if (released(in.checkPageDown())) {
        switchTab(1);
    } else if (released(in.checkPageUp())) {
        switchTab(-1);
    } else if (released(in.checkUp())) {
        // The cursor stops at the first and last row; this tab has no button row to wrap through.
        m_soundCursor = std::max(m_soundCursor - 1, 0);
    } else if (released(in.checkDown())) {
        m_soundCursor = std::min(m_soundCursor + 1, last);
    } else if (released(in.checkLeft())) {
        const int volume = getRowVolume(row);
        // Keys move the volume by one within 0 to kVolumeMax, finer than the mouse needs to aim.
        if (volume > 0) setRowVolume(row, volume - 1);
    } else if (released(in.checkRight())) {
        const int volume = getRowVolume(row);
        if (volume < kVolumeMax) setRowVolume(row, volume + 1);
    } else if (released(in.checkA())) {
        if (row.heard) playSample(row);
    } else if (released(in.checkC())) {
        stepSwitches(row);
    }
    return -1;
}

void OptionPart::drawHighlight(int x, int y, int width, int height) {
    int e = 0;
    // The counter makes e climb from 0 to 75 and fall back, so the alpha swings between 50 and
    // 125. It advances once per call, which ties the pace of the pulse to the frame rate.
    if (m_highlightCounter <= 150) {
        e = m_highlightCounter < 75 ? m_highlightCounter : 150 - m_highlightCounter;
        ++m_highlightCounter;
    } else {
        m_highlightCounter = 0;
    }
    m_graphics.drawRect(x, y, width, height, std::uint32_t(50 + e) << 24 | 0xEEEE40, true);
}

void OptionPart::drawImage(int image, int x, int y) {
    // A handle of -1, an unknown image or a plane without a texture draws nothing.
    const ImageLayer::ImagePlane* plane = image == -1 ? nullptr : m_gui.images.findImage(image);
    if (plane && plane->texture)
        m_graphics.drawTexture(plane->texture, x, y, plane->u0, plane->v0, plane->u1, plane->v1, 0xFFFFFFFF);
}

void OptionPart::drawRowsTab(const std::vector<OptionEntry>& rows, int cursor) {
    const int count = static_cast<int>(rows.size());
    // On the button row the bar moves down to the height of the two buttons.
    drawHighlight(kRowsLeft, cursor == kButtonsRow ? kButtonsBarY : kRowTop + kRowHeight * cursor, kBarWidth,
                  kRowHeight);
    for (int i = 0; i < count; ++i) {
        const OptionEntry& row = rows[std::size_t(i)];
        const int y = kRowTop + kRowHeight * i;
        if (m_text) m_text->addString(kRowsLeft, y, row.label.c_str(), 0, 0);
        const int n = static_cast<int>(row.choices.size());
        if (n == 0) continue;
        // Must stay the same division as in updateRowsTab(), or clicks would land on a different
        // choice than the one shown.
        const int cell = kChoiceWidth / n;
        for (int k = 0; k < n; ++k) {
            const int x = kChoiceLeft + k * cell;
            if (m_text) m_text->addString(x, y, row.choices[std::size_t(k)].c_str(), 0, 0);
            if (k == row.value) {
                m_graphics.drawRect(x - 1, y - 1, cell + 2, kRowHeight, 0x80ffbb60, false);
                m_graphics.drawRect(x - 1, y - 1, cell + 2, kRowHeight, 0x80ffffff, false);
            }
        }
    }
    if (cursor >= 0 && cursor < count && m_text) {
        // The description follows the length of the list: with ten rows it stands at 71 + 230 =
        // 301. On the button row there is none.
        m_text->addString(kRowsLeft, 71 + kRowHeight * count, rows[std::size_t(cursor)].description.c_str(), 0, 0);
    }
}

void OptionPart::drawSoundTab() {
    if (m_text) {
        m_text->addString(kVolumeLeft, 49, " ボリューム", 0, 0);
        m_text->addString(548, 49, "ミュート通常　戦闘　再生", 0, 0);
    }
    drawHighlight(kRowsLeft, kSoundRowTop + kSoundRowHeight * m_soundCursor, kSoundBarWidth, kSoundRowHeight);
    for (std::size_t i = 0; i < m_soundRows.size(); ++i) {
        const VoiceOptionEntry& row = m_soundRows[i];
        const int y = 69 + kSoundRowHeight * static_cast<int>(i);
        const bool channelShown = row.heard && row.isVoiceRow();
        int volume = 0;
        // A heard voice row is read through its own channel, other rows by charaId. The next line
        // then shows 0 for a voice not heard yet, just as its name is masked.
        if (g_musicLib) volume = channelShown ? getRowVolume(row) : g_musicLib->getVolume(row.charaId);
        if (row.isVoiceRow() && !row.heard) volume = 0;
        if (m_text) {
            m_text->addString(kRowsLeft, y, row.heard ? row.name.c_str() : "？？？？", 0, 0);
            m_text->addString(410, y, std::to_string(volume).c_str(), 0, 0);
        }
        // The inverse of the mouse calculation in soundClick(): volume 50 gives a bar of 50 * 400
        // / 100 = 200 pixels.
        m_graphics.drawGradientRect(kVolumeLeft, y + 7, volume * kVolumeWidth / kVolumeMax, 11, 0xff6060ff, 0xff6060ff,
                                    0xff202080, 0xff202080);
        // The ticks show the stored value from the config, not the live state of the library.
        if (row.hasMute) drawImage(currentMuteValue(row, "music") ? m_checkOnImage : m_checkOffImage, kMuteX, y + 1);
        if (row.hasBattleMute) {
            drawImage(currentMuteValue(row, "battle") ? m_checkOnImage : m_checkOffImage, kBattleMuteX, y + 1);
        }
        // The "bgm" row and rows not heard yet get no play symbol.
        if (row.heard && row.charaId != "bgm") drawImage(m_soundImage, kPlayX, y + 1);
    }
}

bool OptionPart::draw() {
    // Painted first, since whatever is drawn later lies on top of it.
    m_graphics.drawRect(0, 0, 1280, 720, kBacking, true);
    if (m_sheet) m_sheet->draw();
    switch (m_tab) {
        case Tab::Game:
            drawRowsTab(m_gameRows, m_gameCursor);
            break;
        case Tab::System:
            drawRowsTab(m_systemRows, m_systemCursor);
            break;
        case Tab::Sound:
            drawSoundTab();
            break;
    }
    // The tabs have just added their strings; this one call comes after their rectangles, so the
    // text lies over the highlight and the volume bars.
    if (m_text) m_text->draw();
    if (m_tab != Tab::Sound) {
        if (m_titleButton) m_titleButton->draw();
        if (m_quitButton) m_quitButton->draw();
    }
    return true;
}
