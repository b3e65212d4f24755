/*
 * Reveals a page of dialogue step by step and runs the window's buttons, skip and auto modes, face
 * picture, voice and saved state. setText loads a page; update then handles input and timers and
 * calls stepChar, which moves text from m_message to m_shown and passes commands in angle brackets
 * to execCommand. An e command marks the page end, and a later update closes the page and returns
 * true. draw renders what m_shown holds so far. Button and mode handlers clear the shared input
 * after using it, so their order in update matters.
 */
#include "gui/TextWindow.h"

#include <algorithm>
#include <cstdio>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/ConfigKeys.h"
#include "core/FatalError.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/SaveData.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"
#include "core/Timer.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/HistoryWindow.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "sound/MusicLib.h"

namespace {

// The error-table texts of a failed load follow this number: read error, header error, version error.
constexpr int kLoadErrorBase = 3068;
// Steps tried per update for speed options 0 to 3.
constexpr int kSpeeds[] = {1, 3, 10, TextWindow::kInstantSpeed};
constexpr int kButtonX[] = {680, 730, 780, 830, 930, 980, 1080, 1130, 1210, 1260};
// Names and x positions are picked by the same index, cast from the Button enum, so both tables
// and the enum must keep one order.
constexpr const char* kButtonSprites[] = {"button_replay", "button_skip",  "button_text_auto", "button_log",
                                          "button_load",   "button_qload", "button_save",      "button_qsave",
                                          "button_menu",   "button_hide"};
constexpr uint32_t kSubColour = 0x80FFFFFF;
constexpr uint32_t kOutlineColour = 0xFF404040;
constexpr int kTextureSize = 512;
constexpr float kFullTurn = 6.2831855f;
constexpr float kTurnPerDraw = 0.001f;
constexpr int kWheelTowardsUser = -1;

// The band behind the text by window alpha level: its alpha at the bottom and
// how far above the text it starts.
struct Band {
    uint32_t alpha;
    int above;
};
constexpr Band kBands[] = {{0x66, 50}, {0x88, 50}, {0xAA, 50}, {0xCC, 100}, {0xFF, 130}};

// Kept outside the class, so the turn carries on across windows.
float g_emblemAngle = 0;

// These are the first bytes of two-byte characters in Shift-JIS.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string readText(BinaryReader& reader) {
    const char* text = reader.readString();
    return text ? text : "";
}

void writeText(const std::string& text, std::vector<char>& out) {
    // The extra byte is the terminating zero, which marks the end of the text in the saved block.
    out.insert(out.end(), text.c_str(), text.c_str() + text.size() + 1);
}

}  // namespace

TextWindow::TextWindow(SceneBase& owner, const GuiContext& gui, MusicLib* music, TextProperty& config,
                       HistoryWindow* history)
    : m_owner(owner), m_gui(gui), m_music(music), m_config(config), m_history(history) {
    const int subColour = m_config.getInt(cfg::textSubColor);
    if (subColour != 0) m_subColour = kSubColour;
    readReadColour(m_config.getInt(cfg::textReadColorChange));
    m_speed = speedOf(std::clamp(m_config.getInt(cfg::textSpeed), 0, 3));
    m_readSkip = m_config.getInt(cfg::textReadSkip) == 1;
    // Uses the same conversion as a later change of the option, so the formula for m_autoWait
    // stands in one place.
    onChangeInt("text", "autospeed", m_config.getInt(cfg::textAutoSpeed));
    m_alphaLevel = m_config.getInt(cfg::textWindowAlpha);
    createTextSurface();
    m_sheet = std::make_unique<TexturePackerGUI>(m_gui, "textwindow.png", "textwindow.xml");
    TexturePacker* packer = m_sheet->getPacker();
    // drawEmblem fetches this sprite by name without testing the result, so a sheet that lacks it
    // is reported here.
    if (!packer->findSprite("kaiten")) g_message.fatal("TexturePacker sprite error:%s %s", "textwindow.xml", "kaiten");
    for (int i = 0; i < int(Button::Count); ++i) {
        m_buttons[i] = new TexturePackerButton(packer, kButtonSprites[i], kButtonX[i], kButtonY);
        // The sheet's list and m_buttons hold the same pointers, so a flag changed through
        // button() is changed for the sheet too.
        m_sheet->buttons.push_back(m_buttons[i]);
    }
    m_active = false;
}

TextWindow::~TextWindow() {
    releaseFace();
    m_sheet.reset();
    FreeTypeTexture::releaseInstance(m_text);
}

// Options below 0 count as 0 and options above 3 as 3, so the table is not read out of bounds.
int TextWindow::speedOf(int option) { return option < 0 ? kSpeeds[0] : kSpeeds[std::min(option, 3)]; }

void TextWindow::createTextSurface() {
    FreeTypeTexture::releaseInstance(m_text);
    m_text = FreeTypeTexture::getInstance(m_gui.graphic, kFontSize, __FILE__, __LINE__, kTextureSize, 1, kOutlineColour,
                                          0xFFFFFFFF);
    m_text->colorMarkup = m_config.getInt(cfg::textSubColor) != 0;
}

void TextWindow::readReadColour(int change) {
    m_readColourOn = change != 0;
    // With the option off the read colour follows the text colour; otherwise the configured text
    // is parsed as hexadecimal.
    m_readColour = m_readColourOn ? uint32_t(hexToInt(m_config.getString(cfg::textReadColor))) : m_textColour;
}

void TextWindow::releaseFace() {
    if (m_faceImage != -1) m_gui.images.removeImage(m_faceImage, true);
    // -1 marks that no picture is held, which makes a second call harmless.
    m_faceImage = -1;
}

void TextWindow::showFace(const std::string& file) {
    releaseFace();
    // The name is kept even if the picture fails to load, because saveData writes the name and
    // loadData loads the picture from it again.
    m_faceFile = file;
    m_faceImage = m_gui.images.addImage(file, 0, 0, nullptr, 0);
    if (m_faceImage == -1) Logger::print(&g_mainLog, "TextWindow face error:%s", file.c_str());
}

void TextWindow::resetLatches() { m_gui.input.leftLatch = m_gui.input.rightLatch = 0; }

void TextWindow::release(Button which) {
    TexturePackerButton* b = button(which);
    // Lifts a button from code and updates its picture. handleButtons tests this flag, so one left
    // set could repeat its action on the next update.
    b->pressed = false;
    b->updateImage();
}

void TextWindow::setText(bool readBefore, const std::string& speaker, const std::string& faceExpression,
                         const std::string& voice, int fontSize, const std::string& text) {
    releaseFace();
    m_faceFile.clear();
    // Speaker a with expression b gives face_a_b.png. If either is empty, the page starts without
    // a face.
    if (m_facesShown && !speaker.empty() && !faceExpression.empty())
        showFace("face_" + speaker + "_" + faceExpression + ".png");
    m_voice = voice;
    button(Button::Replay)->enabled = !voice.empty();
    button(Button::Replay)->updateImage();
    m_message = text;
    // The entry is added after showFace has run, since that is what fills m_faceFile; earlier it
    // would record an empty name.
    if (m_history) m_history->addEntry(text, speaker, m_faceFile, voice);
    m_speaker = speaker;
    m_reveal = 0;
    clearText();
    m_waiting = false;
    m_active = true;
    m_fontSize = fontSize;
    m_readBefore = readBefore;
    m_pageEnd = false;
    // A click latched during the previous page would otherwise count as an advance in update and
    // skip this page's first wait.
    resetLatches();
    if (m_config.getInt(cfg::textSubColor) == 1) m_subColour = kSubColour;
    m_pageFinished = false;
}

// Runs one command from a tag. StepGoOn lets stepChar go on to the next command of the same tag;
// another result ends the tag at once.
int TextWindow::execCommand(const std::string& command) {
    if (command.empty()) return StepGoOn;
    if (command == "cls") {
        clearText();
        return StepGoOn;
    }
    const char first = command[0];
    if (first == 'e') {
        resetLatches();
        // Both flags are set, so the page needs an advance to clear m_waiting before update
        // reaches finishPage.
        m_waiting = m_pageEnd = true;
        if (!m_auto) return StepNothing;
        // In auto mode the page closes by deadline: an m_autoWait of 1 gives 300 time units and
        // one of 10 gives 2100.
        m_autoDeadline = g_timer.getTime() + uint32_t(m_autoWait * 200 + 100);
        return StepGroup;
    }
    // This must come before the test for k, which would also match it. The file name is kept while
    // faces are hidden, so it still reaches the saved data.
    if (command.rfind("kao:", 0) == 0) {
        releaseFace();
        m_faceFile = "kao_" + command.substr(4) + ".png";
        if (m_facesShown) showFace(m_faceFile);
        return StepGoOn;
    }
    if (first == 'k') {
        resetLatches();
        // The wait takes effect after the whole tag: stepChar then returns StepGroup, which ends
        // the loop in update, and the next update stops at m_waiting.
        m_waiting = true;
        return StepGoOn;
    }
    if (first == 'w') {
        // For w500 the digits after the first letter give a deadline 500 time units from now;
        // update holds the text until then.
        m_waitDeadline = g_timer.getTime() + uint32_t(toInt(command.substr(1)));
        return StepGoOn;
    }
    // These commands are accepted and have no effect here. cls has been handled above, so the test
    // for c does not swallow it.
    if (first == 'c' || command.rfind("s#", 0) == 0 || (first >= '0' && first <= '9')) return StepGoOn;
    fatalErrorText("General", 3002, command.c_str());
}

int TextWindow::stepChar() {
    const int size = int(m_message.size());
    if (m_reveal >= size) return StepNothing;
    const unsigned char c = static_cast<unsigned char>(m_message[m_reveal]);
    if (isLeadByte(c)) {
        // Both bytes are copied in one step so that no half character is shown between updates.
        // The minimum keeps the copy inside the message when a lead byte is its last byte.
        const int n = std::min(2, size - m_reveal);
        m_shown.append(m_message, m_reveal, n);
        m_reveal += 2;
        return StepChar;
    }
    if (c == '<') {
        const std::size_t close = m_message.find('>', m_reveal);
        // A tag that is never closed is a fatal error, unlike an open square bracket, which takes
        // the rest of the message.
        if (close == std::string::npos) fatalError("General", 3005);
        const std::string inner = m_message.substr(m_reveal + 1, close - m_reveal - 1);
        for (const std::string& command : splitString(inner, ';')) {
            const int result = execCommand(command);
            // m_reveal stays on the opening bracket here. After an e command m_pageEnd keeps
            // update from calling stepChar again, so the tag is not run twice.
            if (result != StepGoOn) return result;
        }
        m_reveal = int(close) + 1;
        // Ends the batch in update, so a wait set by the tag holds before more characters appear.
        return StepGroup;
    }
    if (c == '[') {
        const std::size_t close = m_message.find(']', m_reveal);
        const int end = close == std::string::npos ? size : int(close) + 1;
        // The bracketed part is copied whole, brackets included, so the text surface does not get
        // a half-finished mark.
        m_shown.append(m_message, m_reveal, end - m_reveal);
        m_reveal = end;
        return StepChar;
    }
    m_shown.push_back(char(c));
    ++m_reveal;
    return StepChar;
}

// A quick save that cannot be loaded says so, as the save screen does; nothing of the game changes.
void TextWindow::quickLoad() {
    const int result = m_owner.quickLoad();
    // Results outside this range return without a message; those inside it are added to the base
    // number to find their text.
    if (result < SaveData::kReadError || result > SaveData::kVersionError) return;
    m_owner.showInfo(getErrorMessage("General", kLoadErrorBase + result).c_str());
}

bool TextWindow::anyRelease() const {
    InputDevice& in = m_gui.input;
    // The wheel is not counted, so turning it does not by itself end skip mode.
    return in.mouseLeft == 1 || in.mouseRight == 1 || in.checkA() == 1 || in.checkB() == 1 || in.checkC() == 1;
}

bool TextWindow::voiceStop() const { return m_config.getInt(cfg::textVoiceStop) != 0; }

// Steps 4 to 10 of a frame: the buttons that leave the frame at once.
bool TextWindow::handleButtons() {
    InputDevice& in = m_gui.input;
    if (button(Button::Load)->pressed) {
        release(Button::Load);
        m_owner.openSavePart(false, true);
        in.clear();
        return true;
    }
    // Asked on each pass, as the owner's answer can change; both save buttons are greyed or
    // enabled to match before they are tested.
    const bool saveEnabled = m_owner.isSaveEnabled();
    for (Button b : {Button::Save, Button::QuickSave}) {
        button(b)->enabled = saveEnabled;
        button(b)->updateImage();
    }
    if (saveEnabled && button(Button::Save)->pressed) {
        in.clear();
        release(Button::Save);
        m_owner.openSavePart(true, true);
        return true;
    }
    if (button(Button::QuickLoad)->pressed) {
        release(Button::QuickLoad);
        in.clear();
        quickLoad();
        return true;
    }
    if (saveEnabled && button(Button::QuickSave)->pressed) {
        in.clear();
        release(Button::QuickSave);
        m_owner.quickSave(false);
        return true;
    }
    TexturePackerButton* menu = button(Button::Menu);
    menu->enabled = m_owner.getStateFlag4() != 0 && m_owner.isMenuEnable();
    menu->updateImage();
    if (menu->enabled && menu->pressed) {
        in.clear();
        release(Button::Menu);
        m_owner.openOptionPart(true);
        return true;
    }
    if (button(Button::Hide)->pressed) {
        // The button stays pressed while the window is hidden; update releases it when the window
        // returns.
        in.clear();
        m_hidden = true;
        return true;
    }
    // In auto or skip mode the same input is left for handleAuto and handleSkip, which use it to
    // end the mode. Both flags still hold the previous update's state here.
    if (!m_auto && !m_skip && (in.mouseRight == 1 || in.checkB() == 1)) {
        m_hidden = true;
        return true;
    }
    if (button(Button::Replay)->pressed) {
        release(Button::Replay);
        if (m_music && !m_voice.empty()) m_music->play("v" + m_speaker, m_voice, 0, false);
        in.clear();
        return true;
    }
    return false;
}

void TextWindow::handleSkip(bool skipBefore) {
    InputDevice& in = m_gui.input;
    TexturePackerButton* skipButton = button(Button::Skip);
    bool skip = skipButton->pressed;
    bool ended = false;
    // skipBefore was taken before the sheet's update, so a difference means the button was just
    // switched on. Clearing the input keeps that same click from ending the mode.
    if (skip && !skipBefore) {
        in.clear();
    } else if (skip && anyRelease()) {
        in.clear();
        skip = false;
        release(Button::Skip);
        ended = true;
    }
    if (skip) m_owner.setChangeFlag(1);
    // While the key is held the button is shown pressed; m_skipKeyHeld remembers this, so letting
    // go lifts the button and ends the mode.
    if (in.isSkipDown()) {
        m_skipKeyHeld = true;
        skipButton->pressed = true;
        skipButton->updateImage();
    } else if (m_skipKeyHeld) {
        release(Button::Skip);
        skip = false;
        m_skipKeyHeld = false;
        ended = true;
    }
    m_skip = skip;
    // The flag is cleared only on the update that ends skipping; clearing it each time would undo
    // one raised elsewhere, such as by the readSkip option.
    if (ended) m_owner.setChangeFlag(0);
}

void TextWindow::handleAuto(bool autoBefore) {
    InputDevice& in = m_gui.input;
    m_auto = button(Button::Auto)->pressed;
    if (m_auto && !autoBefore) {
        in.clear();
        // Text that was waiting for a click goes on when auto mode starts.
        m_waiting = false;
    } else if (m_auto && (in.mouseRight == 1 || in.checkB() == 1)) {
        in.clear();
        m_auto = false;
        release(Button::Auto);
    }
}

// Gives the number of steps for this update: the plain speed outside auto mode, otherwise a count
// derived from the time passed. It also clears m_waiting when auto mode moves past a wait.
int TextWindow::autoCount(bool skipNow) {
    InputDevice& in = m_gui.input;
    if (!m_auto || skipNow) return m_speed;
    if (in.checkA() == 1 || in.mouseLeft == 1 || in.wheel < 0) {
        m_waiting = false;
        m_autoStart = 0;
        return kInstantSpeed;
    }
    // The count does not matter here: m_waiting stays set, so update returns before stepping until
    // the voice has ended.
    if (m_waiting && m_music && m_music->isPlaying("v")) return m_speed;
    const uint32_t now = g_timer.getTime();
    if (m_autoStart == 0) m_autoStart = now;
    const uint32_t step = uint32_t(std::max(1, m_autoWait * 10));
    if (now < m_autoStart + step) return 0;
    m_waiting = false;
    // Late updates catch up. With m_autoWait 5 the step is 50: starting at 1000, time 1049 gives
    // 0, 1050 gives 1 and 1120 gives 2.
    const int count = int((now - (m_autoStart + step)) / step) + 1;
    m_autoStart = 0;
    return count;
}

void TextWindow::finishPage() {
    m_active = false;
    // Undoes the instant speed that skipping set; -1 means no speed was put aside.
    if (m_savedSpeed != -1) m_speed = m_savedSpeed;
    m_savedSpeed = -1;
    m_pageFinished = true;
    releaseFace();
    if (voiceStop() && m_music) m_music->stop("v");
}

// Runs one frame and returns true once the page is done or the window is inactive, false while the
// page still needs time or input.
bool TextWindow::update() {
    if (!m_active) return true;
    InputDevice& in = m_gui.input;
    if (m_hidden) {
        // While hidden, a left click or A brings the window back and is used up by that, so the
        // text does not advance with it.
        if (in.mouseLeft != 1 && in.checkA() != 1) return false;
        in.clear();
        m_hidden = false;
        release(Button::Hide);
        return false;
    }
    // Both states are read before the sheet handles the mouse; handleSkip and handleAuto need them
    // to tell a new press from a lasting one.
    const bool skipBefore = button(Button::Skip)->pressed;
    const bool autoBefore = button(Button::Auto)->pressed;
    m_sheet->update();
    if (handleButtons()) return false;
    handleSkip(skipBefore);
    handleAuto(autoBefore);

    // Turning the wheel this way acts as a press of the log button.
    if (in.wheel > 0) button(Button::Log)->pressed = true;
    if (button(Button::Log)->pressed) {
        release(Button::Log);
        if (m_history) m_history->open();
        in.clear();
    }

    const uint32_t now = g_timer.getTime();
    if (m_autoDeadline != 0) {
        const bool playing = m_music && m_music->isPlaying("v");
        // The page stays until the deadline has passed and the voice has ended; A, a left click or
        // the wheel cuts both short. A deadline of 0 means none is set.
        if ((now < m_autoDeadline || playing) && !(in.checkA() == 1 || in.mouseLeft == 1 || in.wheel < 0)) return false;
        if (voiceStop() && m_music) m_music->stop("v");
        m_autoDeadline = 0;
        m_autoStart = 0;
        m_active = false;
        return true;
    }

    if (m_readSkip && anyRelease()) {
        m_readSkip = false;
        m_owner.setChangeFlag(0);
        // Written back so that the configuration agrees with the mode just ended.
        m_config.setInt("text", "readSkip", 0);
    }
    // Plain skip passes over text of any kind, while the two read-skip inputs work only on a page
    // that was read before.
    const bool skipNow = m_skip || in.isSkipDown() || (m_readBefore && (m_readSkip || in.isReadSkipDown()));

    if (m_waitDeadline != 0) {
        if (!skipNow && now < m_waitDeadline) return false;
        m_waitDeadline = 0;
    }

    const bool advance = in.checkA() == 1 || in.leftLatch == 1 || in.wheel < 0 || skipNow;
    if (!advance) {
        if (m_savedSpeed != -1) m_speed = m_savedSpeed;
        m_savedSpeed = -1;
    } else {
        // The speed is put aside once. Without the test for -1 the second skipping update would
        // save the instant speed over the real one.
        if ((m_skip || in.isSkipDown() || (m_readBefore && in.isReadSkipDown())) && m_savedSpeed == -1) {
            m_savedSpeed = m_speed;
            m_speed = kInstantSpeed;
        }
        m_waiting = false;
    }

    const int count = autoCount(skipNow);
    // Tested after autoCount, which may have just cleared the flag.
    if (m_waiting) return m_pageFinished;
    if (!m_pageEnd) {
        for (int i = 0; i < count; ++i) {
            const int result = stepChar();
            if (result == StepNothing || result == StepGroup) break;
        }
    } else {
        finishPage();
    }
    return m_pageFinished;
}

void TextWindow::drawEmblem() {
    TexturePacker* packer = m_sheet->getPacker();
    // The emblem borrows the sheet's quad list, so it starts from an empty list and flushes its
    // own quad before draw goes on to the sheet.
    packer->clearQuads();
    SpritePlacement placement;
    packer->getSprite(placement, "kaiten", -150.0f, float(m_y - 50), 0xFFFFFFFF, 100);
    gfx::Vertex3D* quad = packer->getQuadList().reserveQuad();
    makeSpriteQuad(placement, quad);
    rotateQuad(quad, g_emblemAngle);
    DirectGraphic& g = m_gui.graphic;
    g.setSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    g.setSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    packer->flushQuads();
    // The filter must stay in force until the flush, so it is restored only afterwards.
    g.restoreSamplerState();
    g_emblemAngle += kTurnPerDraw;
    // Keeps the angle small: a float that grew without end would at last be too coarse to take the
    // tiny step. One turn needs about 6283 draws.
    if (g_emblemAngle >= kFullTurn) g_emblemAngle -= kFullTurn;
}

void TextWindow::drawVoiceBar() {
    const int position = getVoicePosition(m_speaker), length = getVoiceLength(m_speaker);
    constexpr int kX = 681, kY = 715, kWidth = 41, kHeight = 5;
    DirectGraphic& g = m_gui.graphic;
    g.drawGradientRect(kX, kY, kWidth, kHeight, 0xFFFBCEEB, 0xFFFBCEEB, 0xFFFFC47C, 0xFFFFC47C);
    // Position 500 of length 2000 fills 10 of 41 pixels. An unusable position or the end of the
    // voice fills the bar, and length 0 never reaches the division.
    const int filled = position < 0 || position >= length || length == 0 ? kWidth : position * kWidth / length;
    g.drawGradientRect(kX, kY, filled, kHeight, 0xFF7CFFC0, 0xFF7CFFC0, 0xFF2ACD7E, 0xFF2ACD7E);
}

void TextWindow::draw() {
    if (!m_active || m_hidden) return;
    DirectGraphic& g = m_gui.graphic;
    // An alpha level outside the table uses the middle entry.
    const Band band = m_alphaLevel >= 0 && m_alphaLevel < 5 ? kBands[m_alphaLevel] : kBands[2];
    const int top = m_y - band.above;
    const uint32_t bottom = (band.alpha << 24) | 0xFFFFFF;
    // The band fades from clear white to the level's alpha and reaches the screen's bottom. With
    // m_y 560 and level 2 it starts at 510 and is 210 high.
    g.drawGradientRect(0, top, 1280, 720 - top, 0x00FFFFFF, 0x00FFFFFF, bottom, bottom);
    int x = m_x;
    if (m_facesShown) {
        drawEmblem();
        // Places the face on the bottom edge: a picture 300 high is drawn at y 420.
        if (m_faceImage != -1) m_gui.images.drawImageAt(m_faceImage, x, 720 - m_gui.images.getImageHeight(m_faceImage));
    }
    // The indent applies with or without a face, so the text does not jump sideways.
    x += kIndent;
    m_sheet->draw();
    if (!m_shown.empty()) {
        if (m_readBefore && m_readColourOn) {
            const bool markup = m_text->colorMarkup;
            // Colour marks are switched off for this one string so that it takes the read colour,
            // then put back for later pages.
            m_text->colorMarkup = false;
            m_text->addString(x, m_y, m_shown.c_str(), m_fontSize, m_readColour);
            m_text->colorMarkup = markup;
        } else {
            m_text->addString(x, m_y, m_shown.c_str(), m_fontSize, m_textColour);
        }
    }
    if (!m_speaker.empty() && !m_voice.empty()) drawVoiceBar();
    m_text->draw();
}

void TextWindow::setPosition(int x, int y) {
    const int dx = x - m_x, dy = y - m_y;
    m_x = x;
    m_y = y;
    // Buttons move by the difference, which keeps their layout; going from (0, 500) to (10, 520)
    // shifts each by 10 and 20.
    for (TexturePackerButton* b : m_buttons) b->setPosition(b->x + dx, b->y + dy);
}

int TextWindow::getVoicePosition(const std::string& speaker) const {
    // Without a music library both this and the length are 0, which drawVoiceBar shows as a full
    // bar.
    return m_music ? m_music->getPlayPosition("v" + speaker) : 0;
}

int TextWindow::getVoiceLength(const std::string& speaker) const {
    return m_music ? m_music->getPlayLength("v" + speaker) : 0;
}

void TextWindow::setSkip(bool on) {
    m_skip = on;
    // The mode, the owner's flag and the button are set together, because update reads the button
    // again and would otherwise undo the mode.
    m_owner.setChangeFlag(on ? 1 : 0);
    button(Button::Skip)->pressed = on;
    button(Button::Skip)->updateImage();
}

void TextWindow::setAuto(bool on) {
    m_auto = on;
    button(Button::Auto)->pressed = on;
    button(Button::Auto)->updateImage();
}

bool TextWindow::onChangeInt(const std::string& section, const std::string& key, int value) {
    if (section != "text") return true;
    if (key == "speed") {
        m_speed = speedOf(value);
    } else if (key == "readSkip") {
        m_readSkip = value == 1;
        m_owner.setChangeFlag(value == 1 ? 1 : 0);
    } else if (key == "readColorChange") {
        readReadColour(value);
    } else if (key == "autospeed") {
        const int slow = 3 - std::clamp(value, 0, 3);
        // Option values 0, 1, 2 and 3 give waits of 10, 5, 2 and 1, so the slow end is spread
        // further apart.
        m_autoWait = slow * slow + 1;
    } else if (key == "subColor") {
        m_textColour = 0xFFFFFFFF;
        if (m_text) m_text->colorMarkup = value != 0;
    } else if (key == "windowAlpha") {
        m_alphaLevel = value;
    }
    return true;
}

// Writes the fields in the exact order and width readSavedWindow reads them. The constants fill
// places the reader passes over, so removing one would shift everything after it. The history's
// data follows directly.
int TextWindow::saveData(std::vector<char>& out, Logger* log) {
    Logger::print(&g_mainLog, "TextWindow::saveData start");
    auto integer = [&out](int value) { writeInt32(value, out); };
    auto byte = [&out](bool value) { out.push_back(value ? 1 : 0); };
    integer(0);
    integer(m_x);
    integer(m_y);
    integer(60);
    integer(3);
    integer(m_fontSize);
    byte(m_active);
    writeText(m_shown, out);
    integer(10);
    integer(int(m_textColour));
    integer(int(0xFFFFFFFF));
    integer(0);
    integer(int(m_subColour));
    writeText("", out);
    integer(0);
    integer(0);
    writeText("", out);
    writeText(m_speaker, out);
    writeText(m_voice, out);
    byte(false);
    byte(m_pageEnd);
    byte(m_waiting);
    integer(0);
    integer(0);
    integer(m_reveal);
    writeText(m_message, out);
    byte(m_pageFinished);
    byte(false);
    writeText(m_faceFile, out);
    byte(m_facesShown);
    if (m_history) m_history->saveData(out, log);
    Logger::print(&g_mainLog, "TextWindow::saveData end");
    return 0;
}

namespace {

// The window's saved fields that are kept; the rest of the block is read past.
struct SavedWindow {
    int x = 0, y = 0, fontSize = 0, reveal = 0;
    bool active = false, pageEnd = false, waiting = false, pageFinished = false, facesShown = false;
    uint32_t textColour = 0, subColour = 0;
    std::string shown, speaker, voice, message, faceFile;
};

// Reads the whole block into a separate struct and touches no window state, which lets checkData
// and loadData share it.
bool readSavedWindow(BinaryReader& reader, SavedWindow& out) {
    reader.readInt();
    out.x = reader.readInt();
    out.y = reader.readInt();
    reader.readInt();
    reader.readInt();
    out.fontSize = reader.readInt();
    out.active = reader.readByte() != 0;
    out.shown = readText(reader);
    reader.readInt();
    out.textColour = uint32_t(reader.readInt());
    reader.readInt();
    reader.readInt();
    out.subColour = uint32_t(reader.readInt());
    readText(reader);
    reader.readInt();
    reader.readInt();
    readText(reader);
    out.speaker = readText(reader);
    out.voice = readText(reader);
    reader.readByte();
    out.pageEnd = reader.readByte() != 0;
    out.waiting = reader.readByte() != 0;
    reader.readInt();
    reader.readInt();
    out.reveal = reader.readInt();
    out.message = readText(reader);
    out.pageFinished = reader.readByte() != 0;
    reader.readByte();
    out.faceFile = readText(reader);
    out.facesShown = reader.readByte() != 0;
    // The values are tested before use: a negative reveal, for example, would make stepChar index
    // in front of the message.
    const bool sound = !reader.failed() && out.reveal >= 0 && out.reveal <= int(out.message.size()) &&
                       out.fontSize > 0 && out.fontSize <= kTextureSize && out.x >= -1280 && out.x <= 1280 &&
                       out.y >= -720 && out.y <= 720;
    if (!sound) {
        Logger::print(&g_mainLog, "TextWindow::loadData damaged block (position %d,%d font size %d reveal %d of %d)",
                      out.x, out.y, out.fontSize, out.reveal, int(out.message.size()));
    }
    return sound;
}

}  // namespace

bool TextWindow::checkData(BinaryReader& reader, int version, Logger* log) {
    SavedWindow saved;
    // Reading also moves the reader past the window's fields, to where the history's data begins.
    if (!readSavedWindow(reader, saved)) return false;
    return m_history == nullptr || m_history->checkData(reader, version, log);
}

int TextWindow::loadData(BinaryReader& reader, int version, Logger* log) {
    Logger::print(&g_mainLog, "TextWindow::loadData start");
    // Everything is read before anything changes: a damaged block changes nothing.
    SavedWindow saved;
    if (!readSavedWindow(reader, saved)) {
        // With the cursor at the end, the next read has no byte left to take.
        reader.cursor = reader.getSize();
        reader.readByte();  // leaves the reader failed: the save container reports the block
        return -1;
    }
    // The history is loaded before the window's own fields change, so a failure there leaves them
    // as they were.
    if (m_history && m_history->loadData(reader, version, log) != 0) return -1;

    clearText();
    m_shown = std::move(saved.shown);
    m_fontSize = saved.fontSize;
    m_active = saved.active;
    m_textColour = saved.textColour;
    m_subColour = saved.subColour;
    m_speaker = std::move(saved.speaker);
    m_voice = std::move(saved.voice);
    m_pageEnd = saved.pageEnd;
    m_waiting = saved.waiting;
    m_reveal = saved.reveal;
    m_message = std::move(saved.message);
    m_pageFinished = saved.pageFinished;
    m_faceFile = std::move(saved.faceFile);
    m_facesShown = saved.facesShown;
    // Hiding, auto and skip are not part of the saved block, so a load switches them off and lifts
    // the auto and skip buttons.
    m_hidden = false;
    m_auto = false;
    release(Button::Auto);
    m_savedSpeed = -1;
    button(Button::Replay)->enabled = !m_voice.empty();
    button(Button::Replay)->updateImage();
    releaseFace();
    if (!m_faceFile.empty()) showFace(m_faceFile);
    // Goes through setPosition, as assigning m_x and m_y directly would leave the buttons at the
    // old place.
    setPosition(saved.x, saved.y);
    m_skip = false;
    m_owner.setChangeFlag(0);
    release(Button::Skip);
    Logger::print(&g_mainLog, "TextWindow::loadData end");
    return 0;
}
