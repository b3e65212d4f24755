/*
 * Exercises the log writer against real files in scratch folders. Narrow literals here hold
 * Shift-JIS bytes while the files are expected in UTF-8, so checks of Japanese file contents
 * compare against u8 literals. Files are read back while the logger is still open, which passes
 * only if each line is flushed as it is written. The remaining cases cover the disabled state, the
 * cut of long lines, reopening, the directory part of the path and the exit when a file cannot be
 * opened.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Logger.h"
#include "platform/MessageBox.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
}  // namespace

TEST(Logger, WritesFlushedUtf8Lines) {
    ScratchDir dir;
    const std::string path = dir.file("main.log");
    Logger log(path, true, 64);
    log.writeLine("開始");
    Logger::print(&log, "value:%d name:%s", 7, "セーブ");
    EXPECT_EQ(readWholeFile(path), utf8(u8"開始\nvalue:7 name:セーブ\n"));  // before closing
}

TEST(Logger, DisabledLogWritesNothingUntilEnabled) {
    ScratchDir dir;
    const std::string path = dir.file("main.log");
    Logger log(path, true, 64);
    log.setEnabled(false);
    log.writeLine("a");
    Logger::print(&log, "%s", "b");
    // A null logger is a valid target: the call writes nothing and must not crash.
    Logger::print(nullptr, "%s", "c");
    EXPECT_EQ(readWholeFile(path), "");
    log.setEnabled(true);
    log.writeLine("d");
    EXPECT_EQ(readWholeFile(path), "d\n");

    // A disabled log does not even create its file.
    Logger off(dir.file("off.log"), false, 64);
    EXPECT_FALSE(std::filesystem::exists(dir.file("off.log")));
}

TEST(Logger, LongLinesAreCutAtTheBufferWithoutSplittingACharacter) {
    ScratchDir dir;
    const std::string path = dir.file("cut.log");
    // ああああ is 8 bytes in Shift-JIS, so a cut at 7 would halve the fourth character and the line
    // ends after 6 instead. Ten ASCII letters fill all 7 bytes, and aああ with its 5 bytes passes
    // whole.
    Logger log(path, true, 8);  // room for 7 bytes
    Logger::print(&log, "%s", "ああああ");
    Logger::print(&log, "%s", "abcdefghij");
    Logger::print(&log, "%s", "aああ");
    EXPECT_EQ(readWholeFile(path), utf8(u8"あああ\nabcdefg\naああ\n"));
}

TEST(Logger, ReopeningClosesTheFirstFile) {
    ScratchDir dir;
    Logger log(dir.file("one.log"), true, 64);
    log.writeLine("first");
    log.open(dir.file("two.log"));
    log.writeLine("second");
    EXPECT_EQ(readWholeFile(dir.file("one.log")), "first\n");
    EXPECT_EQ(readWholeFile(dir.file("two.log")), "second\n");
    EXPECT_EQ(log.getPath(), dir.file("two.log"));
}

TEST(Logger, GetDirectoryKeepsTheFinalSeparator) {
    struct Case {
        const char* path;
        const char* directory;
    } cases[] = {
        {"log\\main.log", "log\\"},
        {"/var/tmp/a.log", "/var/tmp/"},
        {"main.log", ""},
        {"ソ\\表.log", "ソ\\"},  // trail bytes 0x5C are no separators
        {"表.log", ""},
    };
    for (const Case& c : cases) {
        Logger log(false);
        log.open(c.path);
        EXPECT_EQ(log.getDirectory(), c.directory) << c.path;
    }
}

TEST(LoggerDeathTest, UnopenableFileShowsThePathAndExitsWithOne) {
    ScratchDir dir;
    const std::string path = dir.file("no/such/folder/main.log");
    // The statement runs in a child process, so neither the hook nor the exit touches the other
    // tests. The pattern is matched against the child's stderr, which is why the hook prints the
    // box there.
    EXPECT_EXIT(
        {
            platform::setMessageBoxHook([](std::string_view text, std::string_view caption) {
                std::fprintf(stderr, "[%.*s] %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                             text.data());
                return platform::MessageBoxButton::Close;
            });
            Logger log(path, true, 64);
        },
        testing::ExitedWithCode(1), "\\[LogFile open error\\] .*no/such/folder/main.log");
}

TEST(Logger, SjisCutLength) {
    EXPECT_EQ(sjisCutLength("abc", 10), 3u);
    EXPECT_EQ(sjisCutLength("aあ", 2), 1u);
    EXPECT_EQ(sjisCutLength("aあ", 3), 3u);
    EXPECT_EQ(sjisCutLength("a\x82", 2), 1u);     // lone lead byte at the end
    EXPECT_EQ(sjisCutLength("\xB1\xB2", 1), 1u);  // half-width kana are single bytes
}
