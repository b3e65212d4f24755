/*
 * Turns a Shift_JIS scenario script into a flat list of text, command, label and comment lines,
 * and hands the text and commands out one by one. loadFile() fetches the bytes for setText(),
 * which parses them, indexes the labels and puts the cursor on the first line; next() and
 * jumpToLabel() then move that cursor. Saving writes the source, the parsed lines and the
 * position. Loading takes the lines as saved, without parsing again, and replaces the current
 * state once the whole block has been read and checked.
 */
#include "script/ScriptReader.h"

#include <cstring>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Logger.h"
#include "script/OuterFile.h"
#include "script/ScriptErrors.h"
#include "script/ScriptText.h"

namespace {

// Parser of one script text; see ScriptReader::parse.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Good for one call, since the result is moved out of out_. For "Hello[wait]" the text
    // "Hello<e>" is stored first and the command "wait" after it, because a command, label or
    // comment flushes the pending text before adding itself.
    std::vector<ScriptLine> run() {
        const size_t n = text_.size();
        size_t i = 0;
        while (i < n) {
            unsigned char c = static_cast<unsigned char>(text_[i]);
            // A two-byte character is taken as a pair before the switch sees it. Its second byte
            // can equal '[' (0x5B), which would otherwise open a command in the middle of a
            // character.
            if (i + 1 < n && isSjisLeadByte(c) && isSjisTrailByte(static_cast<unsigned char>(text_[i + 1]))) {
                pending_.append(text_.substr(i, 2));
                i += 2;
                lineStart_ = false;
                continue;
            }
            switch (c) {
                case '[': {
                    flushPending();
                    // The line index is noted before readUntil(), which may consume the LF and
                    // advance lines_.
                    int at = lines_;
                    ++i;
                    std::string command = readUntil(i, "]\n");
                    add(ScriptLineCommand, std::move(command), at);
                    blockStart_ = lines_;
                    lineStart_ = false;
                    break;
                }
                case '>':
                    // The '>' goes in first so that a closing "<e>" is complete when
                    // addTextBlock() splits there. Any '>' ends the block, not just the one of
                    // "<e>".
                    pending_.push_back('>');
                    addTextBlock();
                    blockStart_ = lines_;
                    lineStart_ = false;
                    ++i;
                    break;
                case '*': {
                    flushPending();
                    int at = lines_;
                    ++i;
                    std::string label = readUntil(i, "\n");
                    add(ScriptLineLabel, std::move(label), at);
                    blockStart_ = lines_;
                    lineStart_ = false;
                    break;
                }
                case '!': {
                    pending_ = trimWhiteSpace(pending_);
                    // A '!' inside a text line is punctuation: "Hi!" stays text. With nothing
                    // pending, or directly after a line break as in "Hi\n!note", it starts a
                    // comment that runs to the end of the line.
                    if (!pending_.empty() && !lineStart_) {
                        pending_.push_back('!');
                        ++i;
                        break;
                    }
                    flushPending();
                    int at = lines_;
                    ++i;
                    std::string comment = readUntil(i, "\n");
                    add(ScriptLineComment, std::move(comment), at);
                    blockStart_ = lines_;
                    lineStart_ = false;
                    break;
                }
                // Tabs are dropped from the text, yet they still end the line-start state.
                case '\t':
                    lineStart_ = false;
                    ++i;
                    break;
                case '\n':
                    ++lines_;
                    // Breaks before a block only move its start down; breaks inside it are kept as
                    // part of the text.
                    if (pending_.empty()) blockStart_ = lines_;
                    else pending_.push_back('\n');
                    lineStart_ = true;
                    ++i;
                    break;
                default:
                    pending_.push_back(static_cast<char>(c));
                    lineStart_ = false;
                    ++i;
                    break;
            }
        }
        flushPending();
        return std::move(out_);
    }

private:
    void add(int kind, std::string text, int lineNo) {
        ScriptLine line;
        line.kind = kind;
        line.text = std::move(text);
        line.lineNo = lineNo;
        out_.push_back(std::move(line));
    }

    void flushPending() {
        pending_ = trimWhiteSpace(pending_);
        if (!pending_.empty()) addTextBlock();
    }

    // Reads from pos up to the first byte of terminators (stepping past it) or the
    // end of the text, counting every LF taken; the token trimmed of white space.
    std::string readUntil(size_t& pos, const char* terminators) {
        std::string token;
        while (pos < text_.size()) {
            char c = text_[pos++];
            if (c == '\n') ++lines_;
            // strchr also matches the terminating NUL of the list, but parse() has cut the text at
            // its first NUL, so no such byte gets here.
            if (std::strchr(terminators, c) != nullptr) break;
            token.push_back(c);
        }
        return trimWhiteSpace(token);
    }

    // Splits the pending block at "<e>" into text lines, each ending with "<e>".
    void addTextBlock() {
        std::string block = trimWhiteSpace(pending_);
        pending_.clear();
        for (std::string& piece : splitAtString(block, "<e>")) {
            // A block ending in "<e>" can leave an empty piece behind the mark, and a bare "<e>"
            // yields no line.
            if (piece.empty()) continue;
            std::string text = trimWhiteSpace(piece);
            int breaks = 0;
            for (char c : text)
                if (c == '\n') ++breaks;
            // The split removed the mark, so it is put back; text ended by a command or the end of
            // the script gets one as well.
            text += "<e>";
            add(ScriptLineText, std::move(text), blockStart_ + 1);
            blockStart_ += breaks;
        }
    }

    std::string_view text_;
    std::vector<ScriptLine> out_;
    std::string pending_;
    int lines_ = 0;       // LF bytes consumed so far
    int blockStart_ = 0;  // line index at which the pending block starts
    // Matters just for '!' while text is pending.
    bool lineStart_ = true;
};

}  // namespace

void markBlockDamaged(BinaryReader& reader) {
    // Reading past the end puts the reader into its failure state, which the
    // save container reports as a damaged block.
    reader.cursor = reader.getSize();
    reader.readByte(-1);
}

ScriptReader::ScriptReader(OuterFile* file) : file_(file) {}

ScriptReader::~ScriptReader() = default;

std::vector<ScriptLine> ScriptReader::parse(std::string_view text) {
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return Parser(text).run();
}

bool ScriptReader::loadFile(const char* name) {
    fileName_ = name != nullptr ? name : "";
    std::string bytes;
    if (file_ == nullptr || !file_->readScriptFile(fileName_.c_str(), bytes)) {
        scriptLog("ScriptReader::loadFile error:%s", fileName_.c_str());
        // end() keeps lines_, so they are emptied here and the label index rebuilt; next() then
        // returns -1. fileName_ keeps the name that failed.
        end();
        lines_.clear();
        indexLabels();
        return false;
    }
    setText(bytes.c_str());
    return true;
}

void ScriptReader::setText(const char* text) {
    isCommand_ = false;
    atEnd_ = false;
    source_ = text != nullptr ? text : "";
    lines_ = parse(source_);
    indexLabels();
    cursor_ = 0;
}

void ScriptReader::indexLabels() {
    labels_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        // emplace keeps the first entry, so of two labels with the same name a jump reaches the
        // earlier one. The values are indexes into lines_, so this must run whenever lines_
        // changes.
        if (lines_[i].kind == ScriptLineLabel) labels_.emplace(lines_[i].text, static_cast<int>(i));
    }
}

// Skips labels and comments and returns the script line number, or -1 with out empty at the end.
// passed_ counts the skipped entries too: a label, a comment and then a text give 3.
int ScriptReader::next(std::string& out) {
    isCommand_ = false;
    atEnd_ = true;
    out.clear();
    passed_ = 0;
    while (cursor_ >= 0 && cursor_ < static_cast<int>(lines_.size())) {
        const ScriptLine& line = lines_[cursor_++];
        ++passed_;
        if (line.kind == ScriptLineText) {
            atEnd_ = false;
            out = line.text;
            return line.lineNo;
        }
        if (line.kind == ScriptLineCommand) {
            isCommand_ = true;
            atEnd_ = false;
            out = line.text;
            return line.lineNo;
        }
    }
    return -1;
}

bool ScriptReader::jumpToLabel(const char* name) {
    if (name == nullptr) return false;
    const auto label = labels_.find(name);
    if (label == labels_.end()) return false;
    // The cursor lands on the label itself, which next() steps over. An unknown name leaves it
    // where it was.
    cursor_ = label->second;
    return true;
}

void ScriptReader::end() {
    reserved_ = 0;
    cursor_ = 0;
    source_.clear();
    atEnd_ = true;
}

// The order of the fields must match readSavedReader(). Strings are written with their closing
// NUL. The label index is left out because loadData() rebuilds it.
int ScriptReader::saveData(std::vector<char>& out, Logger* log) {
    BinaryWriter writer(out);
    auto writeString = [&writer](const std::string& text) { writer.writeBytes(text.c_str(), text.size() + 1); };
    writeString(source_);
    writeInt32(reserved_, out);
    writer.writeByte(isCommand_ ? 1 : 0);
    writer.writeByte(atEnd_ ? 1 : 0);
    writeString(fileName_);
    writeInt32(cursor_, out);
    writeInt32(static_cast<int>(lines_.size()), out);
    for (const ScriptLine& line : lines_) {
        writeInt32(line.kind, out);
        writeInt32(line.lineNo, out);
        writeString(line.text);
        writeInt32(static_cast<int>(line.args.size()), out);
        for (const std::string& arg : line.args) writeString(arg);
    }
    return 0;
}

namespace {

// The saved block of a reader, read whole before anything changes.
struct SavedReader {
    std::string source;
    int reserved = 0;
    bool isCommand = false;
    bool atEnd = false;
    std::string fileName;
    int cursor = 0;
    std::vector<ScriptLine> lines;
};

// False (with the reason in the log) when the block is damaged: a read past
// its end, a cursor or a count outside the lines, a line of no known kind.
bool readSavedReader(BinaryReader& reader, SavedReader& out, Logger* log) {
    // The smallest saved line: kind, lineNo, an empty text and no arguments.
    constexpr int kMinLineBytes = 4 + 4 + 1 + 4;
    out.source = reader.readString(-1);
    out.reserved = reader.readInt(-1);
    out.isCommand = reader.readByte(-1) != 0;
    out.atEnd = reader.readByte(-1) != 0;
    out.fileName = reader.readString(-1);
    out.cursor = reader.readInt(-1);
    const int count = reader.readInt(-1);
    // The count is checked before reserve() so that a damaged value cannot demand huge memory:
    // with 130 bytes left, at most 10 lines of 13 bytes fit. A cursor equal to the count is valid
    // and means that every line has been passed.
    if (reader.failed() || count < 0 || count > reader.remaining() / kMinLineBytes || out.cursor < 0 ||
        out.cursor > count) {
        Logger::print(log, "ScriptReader::loadData: bad line count %d or cursor %d", count, out.cursor);
        return false;
    }
    out.lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        ScriptLine line;
        line.kind = reader.readInt(-1);
        line.lineNo = reader.readInt(-1);
        line.text = reader.readString(-1);
        const int args = reader.readInt(-1);
        // Each argument takes at least its NUL byte, so more arguments than remaining bytes cannot
        // be genuine. A new line kind must lie between ScriptLineText and ScriptLineCommand, or
        // saves holding it are refused.
        if (reader.failed() || line.kind < ScriptLineText || line.kind > ScriptLineCommand || args < 0 ||
            args > reader.remaining()) {
            Logger::print(log, "ScriptReader::loadData: line %d damaged (kind %d, %d arguments)", i, line.kind, args);
            return false;
        }
        for (int a = 0; a < args; ++a) line.args.push_back(reader.readString(-1));
        if (reader.failed()) {
            Logger::print(log, "ScriptReader::loadData: the block ends inside line %d", i);
            return false;
        }
        out.lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace

// Runs the same checks as loadData() on a throwaway copy; the object stays unchanged, but the
// reader's position moves.
bool ScriptReader::checkData(BinaryReader& reader, int, Logger* log) {
    SavedReader saved;
    return readSavedReader(reader, saved, log);
}

int ScriptReader::loadData(BinaryReader& reader, int, Logger* log) {
    SavedReader saved;
    if (!readSavedReader(reader, saved, log)) {
        // A bad count or kind can be found without any read having failed, so the failure is
        // forced here. The script loaded before stays in place.
        markBlockDamaged(reader);
        return -1;
    }
    source_ = std::move(saved.source);
    reserved_ = saved.reserved;
    isCommand_ = saved.isCommand;
    atEnd_ = saved.atEnd;
    fileName_ = std::move(saved.fileName);
    cursor_ = saved.cursor;
    lines_ = std::move(saved.lines);
    indexLabels();
    return 0;
}
