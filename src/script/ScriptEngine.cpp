/*
 * Runs a scenario script in steps. run() takes lines from the reader; a command line goes to
 * execCommand, which skips it inside an inactive if branch and otherwise gives it to a built-in
 * word or the game's handler, while a text line goes to the host and ends the step. The if-stack
 * decides which lines take effect, and the tables read by the constructor supply voice numbers and
 * seen flags when a script or background is loaded. A save holds the engine's state followed by
 * the reader's, and loading works the open if blocks out again from the lines.
 */
#include "script/ScriptEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Logger.h"
#include "core/PropertyIni.h"
#include "script/OuterDebug.h"
#include "script/OuterFile.h"
#include "script/OuterImage.h"
#include "script/OuterInterface.h"
#include "script/OuterMusic.h"
#include "script/OuterSystem.h"
#include "script/OuterValue.h"
#include "script/ScriptErrors.h"
#include "script/ScriptPictures.h"
#include "script/ScriptReader.h"
#include "script/ScriptText.h"

namespace {

// Trimmed from the ends of every token and of every argument value.
constexpr std::string_view kTokenTrim = " \"'\t";
// Trimmed from both sides of assignments and conditions.
constexpr std::string_view kValueTrim = " \t\"";

// Words that execCommand lets through even inside an inactive branch. They keep the stack at the
// right depth: if a nested "if" were skipped there, its "endif" would close the outer block
// instead.
bool isIfWord(const std::string& word) {
    return word == "andif" || word == "orif" || word == "if" || word == "endif" || word == "else" ||
           word == "elseandif" || word == "elseorif" || word == "elseif";
}

// ini integers: longer than two characters and beginning with "0x" is
// hexadecimal, anything else goes through atoi.
int iniInt(const PropertyIni& ini, const char* section, const char* key, int fallback) {
    const char* text = ini.get(section, key, nullptr);
    if (text == nullptr) return fallback;
    // Example: "0x1F" and "31" both give 31. The test is for a small x, so "0X1F" goes to atoi and
    // gives 0.
    if (std::strlen(text) > 2 && text[0] == '0' && text[1] == 'x')
        return static_cast<int>(std::strtoul(text + 2, nullptr, 16));
    return std::atoi(text);
}

std::string sectionName(const char* prefix, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d", prefix, i);
    return name;
}

}  // namespace

// Takes g_outerFile as it is now, so the adapter must be set before an engine is made; a later
// change of the global does not reach file_. Without it readEventCGFlagList ends the program.
ScriptEngine::ScriptEngine(ScriptPictures* pictures) : file_(g_outerFile), pictures_(pictures) {
    reader_ = std::make_unique<ScriptReader>(file_);
    std::string names;
    if (file_ != nullptr) file_->readDataFile("serifconv.ini", names);
    readVoiceNameList();
    readEventCGFlagList();
    displayNames_ = std::make_unique<PropertyIni>(names.data(), names.size());
    sceneChangeEnabled_ = true;
    pendingScript_.clear();
}

// Defined here because the header only declares PropertyIni and ScriptReader, and the unique_ptr
// members need the full types to delete them.
ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::clearPictures() {
    if (pictures_ != nullptr) pictures_->clearIm();
}

void ScriptEngine::loadScript(const char* name, bool force) {
    std::string script = name != nullptr ? name : "";
    if (running_ && !force) {
        pendingScript_ = script;
        return;
    }
    running_ = true;
    sceneChangeEnabled_ = true;
    clearPictures();
    ifStack_.clear();
    if (!reader_->loadFile(script.c_str())) return;
    // voiceStart_ holds this script's first voice number for each chara. A script without an entry
    // starts with no counters, and nextVoiceFile then begins at 1.
    auto start = voiceStart_.find(script);
    if (start != voiceStart_.end()) voiceCounters_ = start->second;
    else voiceCounters_.clear();
    // Loading an event script is what marks it as seen; the system value set here is named by the
    // flag number as text.
    auto seen = eventScriptFlags_.find(script);
    if (seen != eventScriptFlags_.end() && g_outerValue != nullptr)
        g_outerValue->setSystemValue(seen->second.c_str(), "1");
}

int ScriptEngine::run() {
    sceneName_.clear();
    int result = RunWaiting;
    int lineNo = -1;
    for (int executed = 0;; ++executed) {
        // A loop without a wait would otherwise keep the whole game inside one
        // frame; it goes on in the next frame, so the window stays responsive.
        if (executed >= maxLinesPerRun_) {
            reportBusyLoop(lineNo);
            result = RunWaiting;
            break;
        }
        if (reader_->atEnd()) {
            running_ = false;
            if (!ifStack_.empty() && g_outerDebug != nullptr)
                g_outerDebug->error("if elseif endif error:%d", static_cast<int>(ifStack_.size()));
            clearPictures();
            if (g_outerImage != nullptr) g_outerImage->deleteBg();
            result = RunEnded;
            break;
        }
        std::string line;
        lineNo = reader_->next(line);
        executed += std::max(reader_->linesPassed() - 1, 0);  // labels passed count too
        if (reader_->isCommand()) {
            ScriptResult r = execCommand(line, ifStack_);
            if (r == ScriptResult::Continue || r == ScriptResult::Skipped) continue;
            // Wait is 3 but RunWaiting is 1, so it has to be mapped. End (0) and ChangeScene (2)
            // have the same numbers as RunEnded and RunSceneChange, and the cast relies on that.
            result = r == ScriptResult::Wait ? RunWaiting : static_cast<int>(r);
            break;
        }
        // Text under an inactive branch is dropped just as commands are, and an empty line must
        // not stop the script for a message.
        if ((!ifStack_.empty() && !ifStack_.back().active) || line.empty()) continue;
        std::string chara, face;
        splitSpeaker(chara, line, face);
        if (g_outerInterface != nullptr)
            g_outerInterface->message(line.c_str(), chara.c_str(), face.c_str(), lineNo + 1);
        result = RunWaiting;
        break;
    }
    // The switch comes after the loop, so a queued name does not replace the reader's lines while
    // the step still runs on them. force is needed because running_ may still be set, and the name
    // would then be queued again.
    if (!pendingScript_.empty()) {
        std::string pending = pendingScript_;
        loadScript(pending.c_str(), true);
        pendingScript_.clear();
    }
    return result;
}

// Once per script: the loop goes on every frame and would fill the log.
void ScriptEngine::reportBusyLoop(int lineNo) {
    if (!busyLoopsReported_.insert(reader_->fileName()).second) return;
    Logger::print(&g_mainLog, "script %s: %d lines ran without a wait (last at line %d); going on in the next frame",
                  reader_->fileName().c_str(), maxLinesPerRun_, lineNo + 1);
}

// Gives the text to the reader in place of a file and drops open if blocks, but keeps the voice
// counters. If the text reaches its end without a wait, run() does its usual end handling and
// clears pictures and background.
int ScriptEngine::runInline(const char* text) {
    running_ = true;
    reader_->setText(text);
    ifStack_.clear();
    return run();
}

// Splits at every space; quotes do not hold words together. Two spaces in a row give an empty
// token, a leading space makes the first token empty, and a trailing space adds nothing: "bg  a "
// gives "bg", "" and "a".
std::vector<std::string> ScriptEngine::tokenize(const std::string& command) {
    std::vector<std::string> tokens;
    size_t start = 0;
    for (;;) {
        size_t space = command.find(' ', start);
        if (space == std::string::npos) break;
        tokens.push_back(trimBytes(std::string_view(command).substr(start, space - start), kTokenTrim));
        start = space + 1;
    }
    if (start < command.size()) tokens.push_back(trimBytes(std::string_view(command).substr(start), kTokenTrim));
    return tokens;
}

// The first match in argument order wins, and only the text up to a second "=" is taken:
// "file=a=b" gives "a".
std::string ScriptEngine::getArg(const std::vector<std::string>& args, const char* key, bool required) {
    std::string value;
    for (const std::string& arg : args) {
        std::vector<std::string> fields = splitAtAnyOf(arg, "=");
        if (fields.size() >= 2 && fields[0] == key) {
            value = fields[1];
            break;
        }
        if (fields.size() == 1 && std::strcmp(key, "default") == 0) {
            value = fields[0];
            break;
        }
    }
    // An empty value counts as missing. The inner call passes false, so the fallback neither
    // repeats itself nor ends the program there.
    if (value.empty() && required) {
        value = getArg(args, "default", false);
        if (value.empty()) scriptFatal("ScriptEngine error:%s", key);
    }
    return trimBytes(value, kTokenTrim);
}

ScriptResult ScriptEngine::execCommand(const std::string& command, std::vector<IfEntry>& ifStack) {
    std::vector<std::string> tokens = tokenize(command);
    if (tokens.empty()) return ScriptResult::Continue;
    const std::string word = tokens[0];
    // Reached when the line starts with a space, for example, since tokenize keeps empty tokens.
    if (word.empty()) {
        if (g_outerDebug != nullptr) g_outerDebug->error("command nocommand:[]");
        return ScriptResult::Continue;
    }
    if (!ifStack.empty() && !ifStack.back().active && !isIfWord(word)) return ScriptResult::Skipped;

    std::vector<std::string> args;
    std::string joined;
    for (size_t i = 1; i < tokens.size(); ++i) {
        // joined puts the arguments together without the spaces between them, so the condition of
        // "if #a == 1" is evaluated as "#a==1".
        args.push_back(trimWhiteSpace(tokens[i]));
        joined += args.back();
    }
    if (std::optional<ScriptResult> result = execBuiltin(word, {args, joined, command, ifStack})) return *result;
    // Words of "f" that are not taken are skipped rather than handed on.
    if (word[0] == 'f') return ScriptResult::Continue;
    return callOuter(word, args);
}

ScriptResult ScriptEngine::callOuter(const std::string& word, const std::vector<std::string>& args) {
    if (outer_ == nullptr) {
        if (g_outerDebug != nullptr) g_outerDebug->error("command nocommand:%s", word.c_str());
        return ScriptResult::Continue;
    }
    switch (outer_->command(this, g_outerDebug, word, args)) {
        case ScriptEngineOuter::Wait:
            return ScriptResult::Wait;
        case ScriptEngineOuter::Unknown:
            if (g_outerDebug != nullptr) g_outerDebug->error("command execScript result error:%s", word.c_str());
            return ScriptResult::Continue;
        // Ends the reader but reports a wait, so the end handling is left to the next run step
        // instead of happening in this one.
        case ScriptEngineOuter::EndScript:
            reader_->end();
            return ScriptResult::Wait;
        default:
            return ScriptResult::Continue;
    }
}

void ScriptEngine::pushIf(std::vector<IfEntry>& ifStack, bool (ScriptEngine::*eval)(const std::string&),
                          const std::string& joined) {
    // Inside an inactive branch the condition is not evaluated. The block counts as decided, so no
    // else-if can make one of its branches active.
    if (!ifStack.empty() && !ifStack.back().active) {
        ifStack.push_back({true, false});
        return;
    }
    bool holds = (this->*eval)(joined);
    ifStack.push_back({holds, holds});
}

void ScriptEngine::elseIf(std::vector<IfEntry>& ifStack, bool (ScriptEngine::*eval)(const std::string&),
                          const std::string& joined) {
    IfEntry& last = ifStack.back();
    // Needs an open block. A true "if" left {true, true}; the next else-if makes it {true, false}
    // without evaluating its condition. After a false "if" the entry stays {false, false} until a
    // condition holds.
    if (last.decided) last.active = false;
    else if ((this->*eval)(joined)) last = {true, true};
}

ScriptResult ScriptEngine::commandBg(const std::vector<std::string>& args) {
    std::string file = getArg(args, "file", true);
    if (file == "black") file = "bg_black";
    std::string type = getArg(args, "type", false);
    ScriptResult result = ScriptResult::Continue;
    if (!type.empty()) {
        std::string src = getArg(args, "src", false);
        if (src.empty()) src = "src";
        int speed = std::atoi(getArg(args, "speed", false).c_str());
        bool flag = getArg(args, "flag", false) != "false";
        if (g_outerImage != nullptr)
            g_outerImage->startTransition(type.c_str(), src.c_str(), file.c_str(), speed, flag);
        result = ScriptResult::Wait;
    } else {
        std::string x = getArg(args, "x", false);
        std::string y = getArg(args, "y", false);
        std::string scale = getArg(args, "scale", false);
        if (g_outerImage != nullptr) {
            if (!scale.empty())
                g_outerImage->setBgScaled(file.c_str(), std::atoi(x.c_str()), std::atoi(y.c_str()),
                                          std::atoi(scale.c_str()));
            else g_outerImage->setBg(file.c_str());
        }
    }
    // The flag table is keyed by the names in cglist, so a name without a dot gets ".png": "ev01"
    // is looked up as "ev01.png".
    std::string cg = file;
    if (cg.find('.') == std::string::npos) cg += ".png";
    auto seen = cgImageFlags_.find(cg);
    if (seen != cgImageFlags_.end() && g_outerValue != nullptr) g_outerValue->setSystemValue(seen->second.c_str(), "1");
    return result;
}

// --- Values and conditions -------------------------------------------------

bool ScriptEngine::setValue(const std::string& joined) {
    std::vector<std::string> fields = splitAtAnyOf(joined, "=");
    if (fields.size() != 2) return false;
    std::string name = trimBytes(fields[0], kValueTrim);
    std::string value = trimBytes(fields[1], kValueTrim);
    if (name.empty()) return false;
    if (g_outerValue == nullptr) return true;
    const std::string rest = name.substr(1);
    // The first character picks the store: "!x=1" sets system value x, "#x=1" sets value x,
    // "@12=true" sets flag 12, and a name without a prefix is a value under its whole name.
    switch (name[0]) {
        case '!':
            g_outerValue->setSystemValue(rest.c_str(), value.c_str());
            break;
        case '#':
            g_outerValue->setValue(rest.c_str(), value.c_str());
            break;
        case '@':
            g_outerValue->setFlag(std::atoi(rest.c_str()), value == "true");
            break;
        default:
            g_outerValue->setValue(name.c_str(), value.c_str());
            break;
    }
    return true;
}

// side must not be empty, or substr(1) would throw; evalCondition sees to that. A side without a
// prefix is literal text, and a flag becomes "true" or "false", so "@12==true" compares text.
std::string ScriptEngine::resolveSide(const std::string& side) {
    if (g_outerValue == nullptr) return side;
    const std::string rest = side.substr(1);
    switch (side[0]) {
        case '!':
            return g_outerValue->getSystemValue(rest.c_str());
        case '#':
            return g_outerValue->getValue(rest.c_str());
        case '@':
            return g_outerValue->getFlag(std::atoi(rest.c_str())) ? "true" : "false";
        default:
            return side;
    }
}

bool ScriptEngine::evalCondition(const std::string& condition) {
    // Tried in this order; the first whose text splits the condition into
    // exactly two pieces is the operator.
    static const struct {
        const char* text;
        const char* op;
    } kOperators[] = {{"==", "=="}, {">=", ">="}, {"=>", ">="}, {"<=", "<="},
                      {"=<", "<="}, {">", ">"},   {"<", "<"},   {"!=", "!="}};
    const char* op = nullptr;
    std::vector<std::string> pieces;
    // The two-character texts have to be tried before ">" and "<": "5>=3" split at ">" would give
    // "5" and "=3". "=>" and "=<" are other spellings of ">=" and "<=".
    for (const auto& candidate : kOperators) {
        pieces = splitAtString(condition, candidate.text);
        if (pieces.size() == 2) {
            op = candidate.op;
            break;
        }
    }
    if (op == nullptr) scriptFatal("if error :%s", condition.c_str());
    std::string left = trimBytes(pieces[0], kValueTrim);
    std::string right = trimBytes(pieces[1], kValueTrim);
    if (left.empty() || right.empty()) scriptFatal("if parameter error :%s", condition.c_str());
    left = resolveSide(left);
    right = resolveSide(right);
    // Equality compares text, the order operators compare numbers: "01==1" is false, yet "01>=1"
    // holds. Text that does not start with a number counts as 0 there.
    if (std::strcmp(op, "==") == 0) return left == right;
    if (std::strcmp(op, "!=") == 0) return left != right;
    int a = std::atoi(left.c_str());
    int b = std::atoi(right.c_str());
    if (std::strcmp(op, ">=") == 0) return a >= b;
    if (std::strcmp(op, "<=") == 0) return a <= b;
    if (std::strcmp(op, ">") == 0) return a > b;
    return a < b;
}

// Stops at the first condition that fails, so those after it are not evaluated and a malformed one
// among them raises no error.
bool ScriptEngine::evalAndList(const std::string& text) {
    for (const std::string& item : splitAtAnyOf(text, ","))
        if (!evalCondition(trimBytes(item, "\t "))) return false;
    return true;
}

bool ScriptEngine::evalOrList(const std::string& text) {
    for (const std::string& item : splitAtAnyOf(text, ","))
        if (evalCondition(trimBytes(item, "\t "))) return true;
    return false;
}

// --- Speakers and voices ---------------------------------------------------

void ScriptEngine::splitSpeaker(std::string& charaId, std::string& line, std::string& face) {
    // line comes in as the script's text and goes out as the text to show. If Ann has no display
    // name, "Ann@smile「Hi" gives the line "Ann「Hi" and charaId is what the speaker table holds for
    // "Ann".
    face.clear();
    size_t b = std::string::npos;
    // npos is the largest size_t, so min picks the earliest bracket and ignores those not found.
    for (const char* bracket : {"「", "『", "（"}) b = std::min(b, line.find(bracket));
    std::string speaker;
    if (b != std::string::npos) {
        speaker = line.substr(0, b);
        std::vector<std::string> fields;
        splitSjisAtChar(speaker.c_str(), '@', fields);
        bool faceGiven = false;
        if (fields.size() >= 2) {
            speaker = fields[0];
            face = fields[1];
            faceGiven = true;
        }
        std::string display = speaker;
        if (displayNames_) display = displayNames_->get("name", speaker.c_str(), speaker.c_str());
        std::vector<std::string> cut;
        splitSjisAtChar(display.c_str(), '_', cut);
        if (cut.size() >= 2) display = cut[0];
        if (faceGiven) {
            auto entry = speakers_.find(speaker);
            if (entry != speakers_.end() && pictures_ != nullptr)
                face = pictures_->getSpeakerFace(entry->second.c_str(), face.c_str());
        }
        line = display + line.substr(b);
    }
    // Cut after line has been put together, so the mark does not vanish from the shown name here;
    // it is just kept out of the table lookup.
    size_t mark = speaker.find("＃");
    if (mark != std::string::npos) speaker.resize(mark);
    auto entry = speakers_.find(speaker);
    charaId = entry != speakers_.end() ? entry->second : std::string();
}

// A counter holds the next number to use. The first call for "ann" without a counter gives
// "ann0001.ogg" and stores 2; the next gives "ann0002.ogg".
std::string ScriptEngine::nextVoiceFile(const char* charaId) {
    std::string chara = charaId != nullptr ? charaId : "";
    int n = 1;
    auto counter = voiceCounters_.find(chara);
    if (counter != voiceCounters_.end()) n = counter->second++;
    else voiceCounters_[chara] = 2;
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    return chara + number + ".ogg";
}

// Without the file the table stays empty. Rows with fewer than three fields or no script name are
// passed over, and a chara listed twice for one script ends the program.
void ScriptEngine::readVoiceNameList() {
    voiceStart_.clear();
    std::vector<std::vector<std::string>> rows;
    if (file_ == nullptr || !file_->readDataCsv("serifcount.csv", rows)) return;
    for (const auto& row : rows) {
        if (row.size() < 3 || row[0].empty()) continue;
        auto& charas = voiceStart_[row[0]];
        if (charas.count(row[1]) != 0)
            scriptFatal("ScriptEngine::readVoiceNameList error:%s,%s", row[0].c_str(), row[1].c_str());
        charas[row[1]] = std::atoi(row[2].c_str());
    }
}

void ScriptEngine::readEventCGFlagList() {
    std::string text;
    if (file_ == nullptr || !file_->readDataFile("cgevent.ini", text))
        scriptFatal("ScriptEngine::readEventCGFlagList data error:%s", "cgevent.ini");
    PropertyIni ini(text.data(), text.size());
    eventScriptFlags_.clear();
    cgImageFlags_.clear();
    const int maxCG = iniInt(ini, "system", "maxCG", 0);
    const int maxEvent = iniInt(ini, "system", "maxEvent", 0);
    const int flagCG = iniInt(ini, "system", "flagCG", 0);
    const int flagEvent = iniInt(ini, "system", "flagEvent", 0);
    // Sections count from 1. With flagEvent 100, section "ev003" without a flag of its own gets
    // 103; a flag of 0 or less leaves the script out.
    for (int i = 1; i <= maxEvent; ++i) {
        std::string section = sectionName("ev", i);
        int flag = iniInt(ini, section.c_str(), "flag", flagEvent + i);
        const char* script = ini.get(section.c_str(), "script", "");
        if (flag > 0 && script != nullptr && *script != '\0') eventScriptFlags_.emplace(script, std::to_string(flag));
    }
    for (int i = 1; i <= maxCG; ++i) {
        std::string section = sectionName("cg", i);
        int flag = iniInt(ini, section.c_str(), "flag", flagCG + i);
        const char* list = ini.get(section.c_str(), "cglist", "");
        if (flag <= 0 || list == nullptr || *list == '\0') continue;
        for (const std::string& name : splitAtAnyOf(list, ",")) cgImageFlags_.emplace(name, std::to_string(flag));
    }
}

// --- Save block ------------------------------------------------------------

int ScriptEngine::saveData(std::vector<char>& out, Logger* log) {
    // readSavedEngine reads these fields in the same order and has to change with them. Strings
    // carry their closing zero byte, and the reader's block comes last.
    BinaryWriter writer(out);
    auto writeString = [&writer](const std::string& text) { writer.writeBytes(text.c_str(), text.size() + 1); };
    writer.writeByte(running_ ? 1 : 0);
    writeString(sceneName_);
    writeInt32(static_cast<int>(voiceCounters_.size()), out);
    for (const auto& [chara, next] : voiceCounters_) {
        writeString(chara);
        writeInt32(next, out);
    }
    return reader_->saveData(out, log);
}

namespace {

// The engine's own part of the saved block, ahead of its reader's.
struct SavedEngine {
    bool running = false;
    std::string sceneName;
    std::map<std::string, int> counters;
};

bool readSavedEngine(BinaryReader& reader, SavedEngine& out, Logger* log) {
    // The smallest saved counter: an empty chara id and its number.
    constexpr int kMinCounterBytes = 1 + 4;
    out.running = reader.readByte(-1) != 0;
    out.sceneName = reader.readString(-1);
    const int count = reader.readInt(-1);
    // Bounds the loop before it starts: with 20 bytes left at most 4 counters can follow, as the
    // smallest takes 5.
    if (reader.failed() || count < 0 || count > reader.remaining() / kMinCounterBytes) {
        Logger::print(log, "ScriptEngine::loadData: bad voice counter count %d", count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::string chara = reader.readString(-1);
        const int next = reader.readInt(-1);
        if (reader.failed()) {
            Logger::print(log, "ScriptEngine::loadData: the block ends inside voice counter %d", i);
            return false;
        }
        out.counters[chara] = next;
    }
    return true;
}

}  // namespace

bool ScriptEngine::checkData(BinaryReader& reader, int version, Logger* log) {
    SavedEngine saved;
    return readSavedEngine(reader, saved, log) && reader_->checkData(reader, version, log);
}

int ScriptEngine::loadData(BinaryReader& reader, int version, Logger* log) {
    SavedEngine saved;
    if (!readSavedEngine(reader, saved, log)) {
        markBlockDamaged(reader);
        return -1;
    }
    // The script reader is loaded before the engine's own fields change, so they keep their old
    // values if it fails. rebuildIfStack comes last because it goes by the new lines and cursor.
    const int result = reader_->loadData(reader, version, log);
    if (result != 0) return result;
    running_ = saved.running;
    sceneName_ = std::move(saved.sceneName);
    voiceCounters_ = std::move(saved.counters);
    rebuildIfStack();
    return result;
}

// The if-stack is not saved. A save is only ever made while the script waits,
// and a script only waits inside active branches, so every block still open
// before the cursor is active and decided.
void ScriptEngine::rebuildIfStack() {
    // Only the depth has to be found again. Else words do not change it, and blocks closed before
    // the cursor cancel out: "if", "if", "endif" leaves one entry.
    ifStack_.clear();
    const std::vector<ScriptLine>& lines = reader_->lines();
    const int end = std::min(reader_->cursor(), static_cast<int>(lines.size()));
    for (int i = 0; i < end; ++i) {
        if (lines[i].kind != ScriptLineCommand) continue;
        std::vector<std::string> tokens = tokenize(lines[i].text);
        if (tokens.empty()) continue;
        const std::string& word = tokens[0];
        if ((word == "if" || word == "andif" || word == "orif") && tokens.size() >= 2) ifStack_.push_back({true, true});
        else if (word == "endif" && !ifStack_.empty()) ifStack_.pop_back();
    }
}
