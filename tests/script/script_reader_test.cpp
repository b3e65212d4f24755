/*
 * Checks how ScriptReader splits a script into lines, hands them out, jumps between them and
 * writes its state to a save. The parse tests look at the full list of lines; the later ones go
 * through next, which returns just text and commands. Expected lines are written as short texts by
 * dump and drain, so a failure shows kind, line number and content together. The save tests pin
 * the block byte by byte and damage it at known offsets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BinaryReader.h"
#include "script/ScriptReader.h"
#include "script_fixture.h"

using namespace testsupport;

namespace {

// One parsed line as "<kind><lineNo>:<text>" with kind T, #, L or C.
std::vector<std::string> dump(const std::vector<ScriptLine>& lines) {
    // Indexed by the line's kind, so the order must match its values; the layout test below shows
    // 0 for text and 3 for a command.
    static const char kinds[] = {'T', '#', 'L', 'C'};
    std::vector<std::string> out;
    for (const ScriptLine& line : lines)
        out.push_back(std::string(1, kinds[line.kind]) + std::to_string(line.lineNo) + ":" + line.text);
    return out;
}

std::vector<std::string> parse(const std::string& text) { return dump(ScriptReader::parse(text)); }

// Every line handed out by next() as "<C or T><lineNo>:<text>".
std::vector<std::string> drain(ScriptReader& reader) {
    // Uses up the reader: a second drain without a jump or new text gives nothing. isCommand
    // refers to the line next has just returned, so it is asked inside the loop.
    std::vector<std::string> out;
    std::string line;
    for (int no; (no = reader.next(line)) >= 0;)
        out.push_back(std::string(reader.isCommand() ? "C" : "T") + std::to_string(no) + ":" + line);
    return out;
}

struct ParseCase {
    const char* name;
    // A std::string and not a plain pointer, because one case holds a NUL in the middle and needs
    // its length of 11.
    std::string text;
    std::vector<std::string> lines;
};

}  // namespace

TEST(ScriptReaderParse, ReadsTheLinesOfSmallScripts) {
    const ParseCase cases[] = {
        {"command then text", "[bg file=a]\nhello<e>\n", {"C0:bg file=a", "T2:hello<e>"}},
        {"any > closes a block", "abc<w500>def<e>", {"T1:abc<w500><e>", "T1:def<e>"}},
        {"label, comment, unterminated last text",
         "*start\n!note\nlast line",
         {"L0:start", "#1:note", "T3:last line<e>"}},
        {"a block spans lines", "one\ntwo<e>\n", {"T1:one\ntwo<e>"}},
        {"a tag's > closes; later blocks count the breaks", "a<e2>b\nc<e>d", {"T1:a<e2><e>", "T1:b\nc<e>", "T2:d<e>"}},
        {"<e> alone gives nothing", "<e>\n[x]", {"C1:x"}},
        {"two lines of one block", "a<e>\nb<e>", {"T1:a<e>", "T2:b<e>"}},
        {"label in the middle of a line", "text*label\nmore<e>", {"T1:text<e>", "L0:label", "T2:more<e>"}},
        {"command in the middle of text", "say [wait] on<e>", {"T1:say<e>", "C0:wait", "T1:on<e>"}},
        {"! first in the file", "!head\n[x]", {"#0:head", "C1:x"}},
        {"! starting the next line", "text\n!comment\n", {"T1:text<e>", "#1:comment"}},
        {"! inside a line of text", "text !not a comment<e>", {"T1:text!not a comment<e>"}},
        {"! after a line break of pending text", "line1\n!x<e>", {"T1:line1<e>", "#1:x<e>"}},
        {"! after a command is a comment", "[x]!c\n", {"C0:x", "#0:c"}},
        {"command without ]", "[bg a\nhello", {"C0:bg a", "T2:hello<e>"}},
        {"TAB is dropped in text", "\ta\tb<e>", {"T1:ab<e>"}},
        {"label and comment trimmed", "*  go \t\n!  c  \n", {"L0:go", "#1:c"}},
        {"CR LF: the CR starts the next block", "[a]\r\nhello<e>\r\n", {"C0:a", "T1:hello<e>"}},
        {"text stops at NUL", std::string("a<e>\0[bg x]", 11), {"T1:a<e>"}},
        {"trail 0x5B in text is no command", "aー[x]b<e>", {"T1:aー<e>", "C0:x", "T1:b<e>"}},
        {"trail 0x5D ends a command", "[alert msg=a‐b]", {"C0:alert msg=a\x81", "T1:b]<e>"}},
        {"trail 0x5C in text and command", "[im 表]表ソ<e>", {"C0:im 表", "T1:表ソ<e>"}},
        {"0x3E after a lead byte is no trail byte", "\x82\x3e<e>", {"T1:\x82><e>"}},
        {"lone lead byte before LF", "a\x82\nb<e>", {"T1:a\x82\nb<e>"}},
        {"lone lead byte at the end", "abc\x82", {"T1:abc\x82<e>"}},
        {"lead byte before ] of a command", "[x \x82]y", {"C0:x \x82", "T1:y<e>"}},
        {"empty command", "[]a<e>", {"C0:", "T1:a<e>"}},
        {"label at the end without LF", "text\n*end", {"T1:text<e>", "L1:end"}},
    };
    // The name is printed on failure, as the cases share one line of code.
    for (const ParseCase& c : cases) EXPECT_EQ(parse(c.text), c.lines) << c.name;
}

TEST(ScriptReader, HandsOutTextAndCommandsAndPassesOverLabelsAndComments) {
    ScriptReader reader(nullptr);
    reader.setText("*top\n!c\n[bg a]\nhi<e>\n*mid\nbye<e>\n");
    // The label and the comment at the top are passed over, yet they count as lines, so the
    // command has number 2.
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"C2:bg a", "T4:hi<e>", "T6:bye<e>"}));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.isCommand());
    // Starts filled to show that next empties the text when it reports the end with -1.
    std::string line = "stale";
    EXPECT_EQ(reader.next(line), -1);
    EXPECT_EQ(line, "");
}

TEST(ScriptReader, JumpsToTheFirstLabelOfExactlyThatName) {
    ScriptReader reader(nullptr);
    reader.setText("a<e>\n*go\nb<e>\n*gone\nc<e>\n*go\nd<e>\n");
    std::string line;
    reader.next(line);
    // "g" is only the beginning of "go" and "gone", so it must not match.
    EXPECT_FALSE(reader.jumpToLabel("g"));
    EXPECT_FALSE(reader.jumpToLabel("missing"));
    EXPECT_EQ(reader.next(line), 3);  // a missing label leaves the cursor alone
    EXPECT_EQ(line, "b<e>");
    EXPECT_TRUE(reader.jumpToLabel("gone"));
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"T5:c<e>", "T7:d<e>"}));
    // Jumps back from the end of the script. The label occurs twice and the first one wins, so the
    // next text is "b<e>" and not "d<e>".
    EXPECT_TRUE(reader.jumpToLabel("go"));
    EXPECT_EQ(drain(reader).front(), "T3:b<e>");
}

TEST(ScriptReader, CountsTheLabelsANextPasses) {
    ScriptReader reader(nullptr);
    reader.setText("*a\n*b\n*c\nx<e>\ny<e>\n*d\n");
    std::string line;
    reader.next(line);
    // Three labels and the text itself make 4. The last label counts 1 even though next finds no
    // more text behind it, and a call made at the end counts 0.
    EXPECT_EQ(reader.linesPassed(), 4);
    reader.next(line);
    EXPECT_EQ(reader.linesPassed(), 1);
    EXPECT_EQ(reader.next(line), -1);
    EXPECT_EQ(reader.linesPassed(), 1);
    reader.next(line);
    EXPECT_EQ(reader.linesPassed(), 0);
}

TEST(ScriptReader, StaysAtTheEndAfterEndUntilNewText) {
    ScriptReader reader(nullptr);
    reader.setText("a<e>b<e>");
    // Gives up both unread lines; only setText brings the reader back to life.
    reader.end();
    EXPECT_TRUE(reader.atEnd());
    reader.setText("c<e>");
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"T1:c<e>"}));
}

TEST(ScriptReader, AnUnreadableFileEndsTheReaderForGood) {
    FakeFile file;
    file.scripts["a.scr"] = "one<e>two<e>";
    ScriptReader reader(&file);
    ASSERT_TRUE(reader.loadFile("a.scr"));
    std::string line;
    reader.next(line);
    EXPECT_FALSE(reader.loadFile("missing.scr"));
    // The name changes even though the load failed, while the lines of "a.scr" are gone, so
    // neither next nor a jump finds anything.
    EXPECT_EQ(reader.fileName(), "missing.scr");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(drain(reader).empty());
    EXPECT_FALSE(reader.jumpToLabel("any"));
}

namespace {

std::vector<char> saved(ScriptReader& reader) {
    std::vector<char> bytes;
    reader.saveData(bytes, nullptr);
    return bytes;
}

}  // namespace

TEST(ScriptReaderSave, ALoadedReaderGoesOnWithTheSameLinesWithoutReadingTheFile) {
    FakeFile file;
    file.scripts["a.scr"] = "*top\n[bg a]\none<e>\ntwo<e>\n[x]\nthree<e>\n";
    ScriptReader reader(&file);
    ASSERT_TRUE(reader.loadFile("a.scr"));
    std::string line;
    reader.next(line);
    reader.next(line);
    // Saved after the command and "one<e>". The original reader is drained only afterwards, so
    // rest holds what a loaded reader still has to give.
    std::vector<char> bytes = saved(reader);
    std::vector<std::string> rest = drain(reader);

    ScriptReader loaded(&file);
    BinaryReader in(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(loaded.loadData(in, 27, nullptr), 0);
    EXPECT_EQ(in.cursor, static_cast<int>(bytes.size()));
    // Saving again gives the same bytes, so nothing was lost in loading.
    EXPECT_EQ(saved(loaded), bytes);
    // Still the one read of the first loadFile: the block carries the script's text and its lines.
    EXPECT_EQ(file.scriptReads, 1);
    EXPECT_EQ(loaded.fileName(), "a.scr");
    EXPECT_FALSE(loaded.isCommand());
    EXPECT_EQ(drain(loaded), rest);
    // The label lies before the saved position, so the lines already passed must be in the save
    // too.
    EXPECT_TRUE(loaded.jumpToLabel("top"));
}

TEST(ScriptReaderSave, WritesTheBlockLayout) {
    ScriptReader reader(nullptr);
    reader.setText("[a]b<e>");
    std::string line;
    reader.next(line);
    std::vector<char> bytes = saved(reader);
    // Numbers are four bytes with the lowest first, and texts end with a NUL. The cursor is 1
    // because one of the two lines has been handed out.
    const char expected[] =
        "[a]b<e>\0"                        // source
        "\0\0\0\0"                         // reserved
        "\1\0"                             // isCommand, atEnd
        "\0"                               // file name
        "\1\0\0\0"                         // cursor
        "\2\0\0\0"                         // line count
        "\3\0\0\0\0\0\0\0a\0\0\0\0\0"      // Command 0 "a", no args
        "\0\0\0\0\1\0\0\0b<e>\0\0\0\0\0";  // Text 1 "b<e>", no args
    // The length is passed because the block is full of NULs; the 1 taken off is the NUL the
    // compiler adds to the literal.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(expected, sizeof expected - 1));
}

TEST(ScriptReaderSave, ADamagedBlockFailsAndChangesNothing) {
    ScriptReader source(nullptr);
    source.setText("[a]\nb<e>\nc<e>");
    std::vector<char> good = saved(source);

    // Writes value in the byte order of the block into a copy, so each case starts from undamaged
    // bytes. at() throws if an offset lies outside the block.
    auto patchInt = [](std::vector<char> bytes, size_t at, int value) {
        for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    // 13 characters and the NUL make 14, so the cursor is at byte 21, the line count at 25 and the
    // first line's kind at 29.
    const size_t sourceLen = std::string("[a]\nb<e>\nc<e>").size() + 1;
    const size_t cursorOffset = sourceLen + 4 + 2 + 1;  // reserved, two flags, empty file name
    const size_t countOffset = cursorOffset + 4;
    const size_t firstKind = countOffset + 4;
    struct Case {
        const char* name;
        // The block holds three lines, so a cursor of 4 is past them. The last case skips kind,
        // number and "a" with its NUL, 4 + 4 + 2 bytes, to reach the first line's argument count.
        std::vector<char> bytes;
    } cases[] = {
        {"truncated", std::vector<char>(good.begin(), good.end() - 3)},
        {"no NUL at the end of a text", std::vector<char>(good.begin(), good.begin() + 5)},
        {"cursor past the lines", patchInt(good, cursorOffset, 4)},
        {"negative cursor", patchInt(good, cursorOffset, -1)},
        {"line count beyond the data", patchInt(good, countOffset, 1 << 28)},
        {"negative line count", patchInt(good, countOffset, -2)},
        {"unknown line kind", patchInt(good, firstKind, 7)},
        {"argument count beyond the data", patchInt(good, firstKind + 4 + 4 + 2, 1 << 30)},
    };
    for (const Case& c : cases) {
        ScriptReader reader(nullptr);
        // Gives the reader a state to lose: after the refused load it must still hand out this
        // line.
        reader.setText("keep<e>");
        BinaryReader in(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_NE(reader.loadData(in, 27, nullptr), 0) << c.name;
        EXPECT_TRUE(in.failed()) << c.name << ": the save container must see the damage";
        EXPECT_EQ(drain(reader), (std::vector<std::string>{"T1:keep<e>"})) << c.name;
    }
}
