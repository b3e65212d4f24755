/*
 * Joins the script interpreter to the windows, pictures and sound of the novel scene. The
 * constructor publishes this object and its adapters through the g_outer pointers, by which script
 * commands reach methods such as message, select and alert. Those methods leave behind a state,
 * such as an open choice or a key wait, that update must see finished before the interpreter runs
 * again. Saving writes the choice labels, the interpreter, the pictures and the text window one
 * after another, and checking and loading must read them in that order.
 */
#include "scenes/ImplementWindows.h"

#include <algorithm>

#include "core/BinProperty.h"
#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"
#include "graphics/ImageLayer.h"
#include "gui/HistoryWindow.h"
#include "gui/InfoDialog2.h"
#include "gui/PageSelectDialog.h"
#include "gui/TextWindow.h"
#include "input/InputDevice.h"
#include "scenes/PackerTatieSheet.h"
#include "script/ImpleDebug.h"
#include "script/ImpleFile.h"
#include "script/ImpleImage.h"
#include "script/ImpleMusic.h"
#include "script/ImpleSystem.h"
#include "script/ImpleValue.h"
#include "script/KidokuCheck.h"
#include "script/ScriptEngine.h"
#include "script/ScriptImage.h"
#include "script/ScriptReader.h"
#include "script/ScriptText.h"
#include "sound/MusicLib.h"

namespace {
// Shorter rows are skipped as a whole, although the reading code uses just the fields at index 1
// and 2.
constexpr std::size_t kVoiceFields = 6;

// A null result becomes an empty string, since building a std::string from null is undefined.
std::string readText(BinaryReader& reader) {
    const char* text = reader.readString();
    return text ? text : "";
}
}  // namespace

ImplementWindows::ImplementWindows(SceneBase* owner, const NovelServices& services)
    : m_owner(owner), m_services(services) {
    g_outerInterface = this;
    m_music = std::make_unique<ImpleMusic>(*services.music);
    m_value = std::make_unique<ImpleValue>(services.flags, services.sysData);
    m_file = std::make_unique<ImpleFile>(services.files);
    m_debug = std::make_unique<ImpleDebug>();
    m_system = std::make_unique<ImpleSystem>(owner);
    m_image = std::make_unique<ImpleImage>(services.gui.images, services.gui.graphic, services.change);
    // These globals are plain pointers; the unique_ptr members keep the ownership, so the
    // destructor has to null them.
    g_outerMusic = m_music.get();
    g_outerValue = m_value.get();
    g_outerFile = m_file.get();
    g_outerDebug = m_debug.get();
    g_outerSystem = m_system.get();
    g_outerImage = m_image.get();

    // The history comes first because the text window is handed a pointer to it.
    m_history = std::make_unique<HistoryWindow>(owner, services.gui);
    m_textWindow = std::make_unique<TextWindow>(*owner, services.gui, services.music, services.config, m_history.get());
    // update passes over an inactive text window, so the script can run before there is any line
    // to show.
    m_textWindow->setActive(false);
    m_readLines = std::make_unique<KidokuCheck>();
    m_readLines->readFileNoText();
    m_waitingForKey = false;
    m_alertBox = std::make_unique<InfoDialog2>(services.gui);

    m_pictures = std::make_unique<ScriptImage>(PackerTatieSheet::maker(services.gui));
    MusicLib* music = services.music;
    // The lambda captures the music pointer by value and not this object; without music the answer
    // is simply false. A character's voice is looked up under "v" plus its name.
    m_pictures->setVoiceQuery([music](const std::string& chara) { return music && music->isPlaying("v" + chara); });
    // The picture list also yields the speaker table, so the pictures are set up before the
    // interpreter, which holds a raw pointer to them.
    const std::map<std::string, std::string> speakers = m_pictures->readTatieList();
    m_engine = std::make_unique<ScriptEngine>(m_pictures.get());
    m_engine->setSpeakerTable(speakers);
    readVoiceTable();
}

ImplementWindows::~ImplementWindows() {
    // The store outlives the novel scene: it must not call deleted listeners.
    m_services.config.removeListener(m_textWindow.get());
    m_services.config.removeListener(this);
    m_choice.reset();
    m_history.reset();
    m_textWindow.reset();
    m_readLines.reset();
    m_pictures.reset();
    m_engine.reset();
    m_alertBox.reset();
    if (g_outerInterface == this) g_outerInterface = nullptr;
    g_outerMusic = nullptr;
    g_outerValue = nullptr;
    g_outerFile = nullptr;
    g_outerDebug = nullptr;
    g_outerSystem = nullptr;
    g_outerImage = nullptr;
}

// The second field is the character and the third its heard key. emplace does not overwrite, so of
// several rows for one character the first one counts.
void ImplementWindows::readVoiceTable() {
    std::vector<std::vector<std::string>> rows;
    m_services.files.readCsv("data", "voice.csv", rows);
    for (const std::vector<std::string>& row : rows) {
        if (row.size() < kVoiceFields) continue;
        m_voices.emplace(row[1], VoiceEntry{row[1], toInt(row[2])});
    }
}

// Takes both mouse buttons and the A, B and C keys; the wheel and the direction keys do not end a
// key wait.
bool ImplementWindows::anyRelease() const {
    InputDevice& in = m_services.gui.input;
    return in.mouseLeft == 1 || in.mouseRight == 1 || in.checkA() == 1 || in.checkB() == 1 || in.checkC() == 1;
}

// The tests run from the strongest claim on the input to the weakest: key wait, alert, history,
// choice or text, and last the interpreter. Each one that holds returns at once, so the states
// after it see nothing of this frame.
bool ImplementWindows::update() {
    InputDevice& in = m_services.gui.input;
    if (m_waitingForKey) {
        // The frame that ends the wait still returns below, so the same press does not also
        // advance the text or decide a choice here.
        if (anyRelease()) m_waitingForKey = false;
        return true;
    }
    if (m_alertBox->isOpen) {
        m_alertBox->update();
        // The next queued alert opens in the frame the last one closed, so the script cannot run
        // between two of them. Its text is copied because erase destroys the stored string.
        if (!m_alertBox->isOpen && !m_alerts.empty()) {
            const std::string next = m_alerts.front();
            m_alerts.erase(m_alerts.begin());
            openAlert(next);
        }
        return true;
    }
    if (m_history->isOpen) {
        m_history->update();
        return true;
    }
    if (!m_choice) {
        // The text window holds the script back until its update returns true; then the
        // interpreter runs in the same frame.
        if (m_textWindow->isActive() && !m_textWindow->update()) return true;
        const int result = m_engine->run();
        if (result == ScriptEngine::RunSceneChange) m_owner->changeScenePart(m_engine->sceneName());
        // RunWaiting is the one result that keeps the scene going; an ended script and a scene
        // change both give false.
        return result == ScriptEngine::RunWaiting;
    }
    // Turning the wheel up during a choice opens the history. The input is cleared so that the
    // same turn is not used again.
    if (in.wheel > 0) {
        m_history->open();
        in.clear();
        return true;
    }
    const int result = m_choice->update();
    if (result == PageSelectDialog::RESULT_DECIDED) {
        // The cursor is copied out first because the next line deletes the dialog that holds it.
        const std::size_t index = std::size_t(m_choice->cursor);
        m_choice.reset();
        // Labels are kept only while their choice is shown: a save holding some is one made during a choice.
        std::vector<std::string> labels;
        // Swapping empties m_labels before the jump, so a choice opened afterwards starts with a
        // fresh list.
        labels.swap(m_labels);
        if (index < labels.size()) m_engine->getReader()->jumpToLabel(labels[index].c_str());
    } else if (result == PageSelectDialog::RESULT_CANCELLED) {
        // A choice cannot be cancelled: it stays on the screen.
        m_choice->show();
    }
    return true;
}

// Drawn from back to front. The alert lies over the history and the history over the choice,
// matching the order in which update offers them the input.
void ImplementWindows::draw() {
    m_services.gui.images.drawImages();
    m_pictures->draw();
    m_textWindow->draw();
    if (m_choice) m_choice->draw();
    if (m_history->isOpen) m_history->draw();
    if (m_alertBox->isOpen) m_alertBox->draw();
}

void ImplementWindows::quit() {
    if (m_owner) m_owner->quit();
}

// Each entry has the form "text*label": "Yes*yes01" shows "Yes" and jumps to yes01. Items and
// labels are filled in step, so the dialog's cursor is also the index into m_labels.
void ImplementWindows::select(const std::vector<std::string>& choices) {
    m_labels.clear();
    std::vector<PageSelectItem> items;
    int width = 0;
    for (const std::string& choice : choices) {
        std::vector<std::string> fields = splitAtAnyOf(choice, "*");
        if (fields.size() != 2) g_message.fatal("setSelect error:%s", choice.c_str());
        items.push_back({fields[0], ""});
        m_labels.push_back(fields[1]);
        // The longest text sets the width for all rows: texts of 3 and 5 bytes give 5 * 15 = 75
        // pixels.
        width = std::max(width, kChoiceCharWidth * int(fields[0].size()));
    }
    const int count = int(items.size());
    m_choice = std::make_unique<PageSelectDialog>(m_services.gui, count, width, kChoiceRowHeight, kChoiceTextureSize);
    m_choice->setItems(items, 0, nullptr);
    m_choice->infoLineOption = false;
    m_choice->pageButtonsOption = false;
    // A long list starts at the top rather than above the screen.
    const int y = std::max(0, (ImpleSystem::kScreenHeight - kChoiceRowHeight * count) / 2);
    m_choice->setPosition((ImpleSystem::kScreenWidth - width) / 2, y);
}

// Starts the speaker's voice if there is one, settles the face, records the line as read and hands
// everything to the text window. A null character becomes an empty id, which skips the voice and
// the picture change.
void ImplementWindows::message(const char* text, const char* chara, const char* face, int lineNo) {
    std::string voice;
    const std::string id = chara ? chara : "";
    auto voiced = m_voices.find(id);
    if (!id.empty() && voiced != m_voices.end()) {
        // The character is marked as heard even when no voice file is found for this line.
        if (voiced->second.heardKey != 0) m_services.sysData.setText(voiced->second.heardKey, "1");
        voice = m_engine->nextVoiceFile(id.c_str());
        if (!voice.empty()) {
            // The running voice is stopped just when a new one is about to start; a line without a
            // voice file does not stop it here.
            m_music->stopVoice();
            m_music->playVoice(id.c_str(), voice.c_str());
        }
    }
    // A face named by the script wins; null or empty falls back to the one the pictures report for
    // this character.
    const std::string shownFace = face && *face ? std::string(face) : m_pictures->getFace(id.c_str());
    if (!id.empty()) m_pictures->frontIm(id.c_str());
    // Marks the line and reports its earlier state in one call, so a second call for the same
    // showing would report it as already read.
    const bool readBefore = m_readLines->markRead(m_engine->getReader()->fileName().c_str(), lineNo);
    m_textWindow->setText(readBefore, id, shownFace, voice, kFontSize, text ? text : "");
}

void ImplementWindows::setFaceVisible(bool visible) { m_textWindow->setFaceVisible(visible); }

void ImplementWindows::openAlert(const std::string& text) {
    m_alertBox->useDefaultBackground();
    m_alertBox->open(text, kAlertFontSize);
}

bool ImplementWindows::isAlertOpen() const { return m_alertBox->isOpen; }

// An open alert is not replaced: later texts wait in m_alerts and update shows them in the order
// they came. A null text is shown as an empty one.
void ImplementWindows::alert(const char* text) {
    Logger::print(&g_mainLog, "alert:%s", text ? text : "");
    if (m_alertBox->isOpen) {
        m_alerts.emplace_back(text ? text : "");
        return;
    }
    openAlert(text ? text : "");
}

void ImplementWindows::setSkip(bool on) { m_textWindow->setSkip(on); }

void ImplementWindows::setAuto(bool on) { m_textWindow->setAuto(on); }

// g_outerInterface is set before the interpreter exists, so the pointer is tested first.
bool ImplementWindows::isScriptRunning() { return m_engine && m_engine->isRunning(); }

void ImplementWindows::setMenuEnable(bool enable) {
    if (m_owner) m_owner->setMenuEnable(enable ? 1 : 0);
}

// Copies one config setting into a script flag, with any nonzero value counting as on, then
// refreshes the pictures so that those already shown follow. Other settings pass through
// untouched.
bool ImplementWindows::onChangeInt(const std::string& section, const std::string& key, int value) {
    if (section == "game" && key == "hadaka") {
        m_services.flags.getFlags().set(kHadakaFlag, value != 0);
        m_pictures->refreshHadaka();
    }
    return true;
}

// The block opens with the label count, then each label with its closing zero, so "yes01" takes 6
// bytes. Without a choice just the count 0 is written.
int ImplementWindows::saveData(std::vector<char>& out, Logger* log) {
    writeInt32(int(m_labels.size()), out);
    for (const std::string& label : m_labels) out.insert(out.end(), label.c_str(), label.c_str() + label.size() + 1);
    m_engine->saveData(out, log);
    m_pictures->saveData(out, log);
    m_textWindow->saveData(out, log);
    return 0;
}

namespace {

// The labels of the choice shown at save time (none when no choice was shown).
bool readLabels(BinaryReader& reader, std::vector<std::string>& out, Logger* log) {
    // Read as unsigned, a negative count turns huge and fails the test below. Each label needs at
    // least its closing zero, so a count of 5 with 3 bytes left is refused before the list grows.
    const unsigned count = unsigned(reader.readInt());
    if (reader.failed() || count > unsigned(reader.remaining())) {
        Logger::print(log, "ImplementWindows::loadData: bad choice label count %u", count);
        return false;
    }
    for (unsigned i = 0; i < count && !reader.failed(); ++i) out.push_back(readText(reader));
    if (reader.failed()) Logger::print(log, "ImplementWindows::loadData: the block ends inside the choice labels");
    return !reader.failed();
}

}  // namespace

// Walks the block in the order saveData wrote it, with the labels going into a local list. The
// chain stops at the first failure, because later parts could not find their start.
bool ImplementWindows::checkData(BinaryReader& reader, int version, Logger* log) {
    std::vector<std::string> labels;
    return readLabels(reader, labels, log) && m_engine->checkData(reader, version, log) &&
           m_pictures->checkData(reader, version, log) && m_textWindow->checkData(reader, version, log);
}

int ImplementWindows::loadData(BinaryReader& reader, int version, Logger* log) {
    // Reading into a local list leaves the current choice and labels as they are when this first
    // part is damaged.
    std::vector<std::string> labels;
    if (!readLabels(reader, labels, log)) {
        markBlockDamaged(reader);
        return -1;
    }
    m_choice.reset();
    m_labels = std::move(labels);
    if (m_engine->loadData(reader, version, log) != 0) return -1;
    if (m_pictures->loadData(reader, version, log) != 0) return -1;
    if (m_textWindow->loadData(reader, version, log) != 0) return -1;
    // Comes last because it needs the script position that the interpreter has just loaded.
    restoreChoice();
    return 0;
}

// A save made while a choice was shown holds the choice's labels, and the
// reader stands just past the select line that showed it: the same choice is
// shown again from that line.
void ImplementWindows::restoreChoice() {
    if (m_labels.empty()) return;
    // The list is emptied up front, so each early return below leaves no labels behind, and select
    // can fill it anew on success.
    const std::vector<std::string> saved = std::move(m_labels);
    m_labels.clear();
    const ScriptReader& reader = *m_engine->getReader();
    // The cursor already points to the line after the select, so the select itself is one back.
    const int at = reader.cursor() - 1;
    if (at < 0 || at >= int(reader.lines().size())) return;
    const ScriptLine& line = reader.lines()[std::size_t(at)];
    const std::vector<std::string> tokens = ScriptEngine::tokenize(line.text);
    if (line.kind != ScriptLineCommand || tokens.empty() || tokens[0] != "select") return;
    std::vector<std::string> choices;
    std::vector<std::string> labels;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        choices.push_back(trimWhiteSpace(tokens[i]));
        const std::vector<std::string> fields = splitAtAnyOf(choices.back(), "*");
        // A malformed entry just gives up the restoring here, whereas select treats it as a fatal
        // error.
        if (fields.size() != 2) return;
        labels.push_back(fields[1]);
    }
    // Number, order and names of the labels must all match; if the script line has changed since
    // the save, no choice is shown.
    if (labels != saved) return;
    Logger::print(&g_mainLog, "ImplementWindows: the choice of line %d is shown again", line.lineNo);
    select(choices);
}
