#pragma once
// Reads a scenario script (".scr", Shift-JIS) into text lines, labels, comments
// and commands once, then hands the interpreter one text line or command at a
// time in file order.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/SaveBase.h"

class OuterFile;

// Marks a save block as damaged for the save container, which then reports it.
void markBlockDamaged(BinaryReader& reader);

enum ScriptLineKind { ScriptLineText = 0, ScriptLineComment = 1, ScriptLineLabel = 2, ScriptLineCommand = 3 };

struct ScriptLine {
    int kind = ScriptLineText;
    // Text: the line with its one trailing "<e>"; Command: the text without
    // brackets; Label: the name; Comment: the comment text.
    std::string text;
    // Command, Label, Comment: 0-based physical line; Text: see ScriptReader::parse.
    int lineNo = 0;
    // Always empty; kept because the saved block carries it.
    std::vector<std::string> args;
};

class ScriptReader : public SaveBase {
public:
    explicit ScriptReader(OuterFile* file);
    ~ScriptReader() override;

    // Reads name from the category "script" and parses it. A file that cannot
    // be read is logged and ends the reader (no earlier line runs again).
    bool loadFile(const char* name);
    // Parses text as the whole script; the file name stays.
    void setText(const char* text);
    // The next text or command line into out; its lineNo, or -1 at the end.
    int next(std::string& out);
    // The lines the last next() moved past: the labels it skipped and the line it gave.
    int linesPassed() const { return passed_; }
    bool isCommand() const { return isCommand_; }
    bool atEnd() const { return atEnd_; }
    // The next line after the first label named exactly name; false (and no
    // move) when there is none.
    bool jumpToLabel(const char* name);
    void end();

    const std::string& fileName() const { return fileName_; }
    const std::vector<ScriptLine>& lines() const { return lines_; }
    int cursor() const { return cursor_; }

    // The saved block: source, reserved, flags, file name, cursor and the lines.
    // A damaged block (a read past its end, a cursor or count outside the lines)
    // changes nothing and returns -1.
    int loadData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;

    // The parsed lines of text (up to its first NUL).
    static std::vector<ScriptLine> parse(std::string_view text);

private:
    std::string source_;
    int reserved_ = 0;
    bool isCommand_ = false;
    bool atEnd_ = false;
    std::string fileName_;
    OuterFile* file_;
    void indexLabels();

    std::vector<ScriptLine> lines_;
    int cursor_ = 0;
    int passed_ = 0;
    // The line of the first label of each name: a loop through a goto costs the
    // same in a long script as in a short one.
    std::unordered_map<std::string, int> labels_;
};
