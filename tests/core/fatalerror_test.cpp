/*
 * Checks the texts, log lines and exit codes of the program's fatal errors and message boxes. A
 * section and number are looked up in an error table, the text goes to a box and the log, and the
 * process ends with code 1. The box is replaced by a process-wide hook, and fatal paths run in a
 * child process whose stderr and exit code the parent examines. Narrow strings here are Shift-JIS,
 * so they are converted before being compared with UTF-8 expectations.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

#include "core/FatalError.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "platform/Encoding.h"
#include "platform/MessageBox.h"
#include "platform/Resource.h"
#include "support/file_bytes.h"
#include "support/scoped_global.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

// In C++20 a u8 literal consists of char8_t and does not convert to std::string, so its bytes are
// reread as char.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

std::unique_ptr<TextProperty> loadResourceTable(const char* name) {
    platform::ResourceView res = platform::findResource(name);
    return std::make_unique<TextProperty>(reinterpret_cast<const char*>(res.data), res.size);
}

// Puts the error table carried by the program in place for one test.
class ErrorTableTest : public testing::Test {
protected:
    void SetUp() override {
        m_table = loadResourceTable("ERRORFILE");
        // The global points at a table owned by the fixture, so the table has to be loaded first.
        m_errorTable.set(m_table.get());
    }
    // The hook belongs to the process and not to the fixture, so it would otherwise stay for the
    // next test.
    void TearDown() override { platform::setMessageBoxHook(nullptr); }

private:
    std::unique_ptr<TextProperty> m_table;
    // Declared after m_table and therefore destroyed before it: the guard of the global goes
    // first, the table it refers to afterwards.
    ScopedGlobal<TextProperty> m_errorTable{g_errorTable};
};

// A box hook for death tests: what the box would show goes to stderr as
// "caption|text" in UTF-8, where the parent can match it.
void echoBoxesToStderr() {
    platform::setMessageBoxHook([](std::string_view text, std::string_view caption) {
        std::string line = platform::sjisToUtf8(caption) + "|" + platform::sjisToUtf8(text) + "\n";
        // A death test matches only what the child wrote to stderr.
        std::fputs(line.c_str(), stderr);
        return platform::MessageBoxButton::Close;
    });
}

}  // namespace

TEST_F(ErrorTableTest, CarriesEveryRowInItsSection) {
    struct Section {
        const char* name;
        // The row count is checked apart from first and last because numbers may be absent. File
        // runs from 1000 to 1040 without a gap, 41 rows, but DirectX has 168 rows for the 174
        // numbers from 7 to 180.
        std::size_t rows;
        int first, last;
    } sections[] = {
        {"init", 12, 1, 169},
        {"DirectX", 168, 7, 180},
        {"File", 41, 1000, 1040},
        {"General", 91, 3000, 3090},
    };
    for (const Section& s : sections) {
        std::vector<std::string> keys = g_errorTable->getKeys(s.name);
        EXPECT_EQ(keys.size(), s.rows) << s.name;
        char first[16], last[16];
        // Keys are padded to four digits: 7 gives ERROR0007 and 1000 gives ERROR1000.
        std::snprintf(first, sizeof first, "ERROR%04d", s.first);
        std::snprintf(last, sizeof last, "ERROR%04d", s.last);
        EXPECT_EQ(keys.front(), first) << s.name;
        EXPECT_EQ(keys.back(), last) << s.name;
    }
    EXPECT_EQ(getErrorMessage("DirectX", 28), "原因不明エラー");  // 28 belongs to "init"
}

TEST_F(ErrorTableTest, LookupAndDefaultText) {
    struct Case {
        const char* section;
        int number;
        const char* message;
    } cases[] = {
        {"init", 6, "既にウィンドウが起動されています"},
        {"init", 25, "コンフィグツールが起動しているため終了します"},
        {"DirectX", 66, "ビデオカードは1024x1024以上のテクスチャサイズが設定できる必要があります"},
        {"DirectX", 172, "ビデオカードを32bitまたは16bitカラーに変更してください。"},
        {"File", 1038, "ファイル書き込みエラー"},
        {"General", 3071, "セーブデータのバージョンが違います"},
        {"General", 9999, "原因不明エラー"},
        {"Nothing", 6, "原因不明エラー"},
        {"init", -1, "原因不明エラー"},
    };
    for (const Case& c : cases) EXPECT_EQ(getErrorMessage(c.section, c.number), c.message) << c.number;

    // Without any table the lookup must still return the default text, since an error can occur
    // before a table is in place.
    g_errorTable = nullptr;
    EXPECT_EQ(getErrorMessage("init", 6), "原因不明エラー");
}

using FatalErrorDeathTest = ErrorTableTest;

TEST_F(FatalErrorDeathTest, ShowsLogsAndExitsWithOne) {
    ScratchDir dir;
    // The child opens and writes this log; the parent reads it only after the child has ended.
    const std::string logPath = dir.file("main.log");
    EXPECT_EXIT(
        {
            echoBoxesToStderr();
            g_mainLog.open(logPath);
            fatalError("init", 6);
        },
        testing::ExitedWithCode(1),
        testing::HasSubstr(utf8(u8"ERROR|異常終了：既にウィンドウが起動されています(init, ERROR0006)\n")));
    // The file manager's statistics follow as the process ends.
    EXPECT_EQ(readWholeFile(logPath), utf8(u8"異常終了：既にウィンドウが起動されています(init, ERROR0006)\n"
                                           u8"FileManager cacheHit 0/0\n"
                                           u8"FileManager cache内ファイル数 0\n"
                                           u8"FileManager cacheメモリ 0/10485760\n"));
}

TEST_F(FatalErrorDeathTest, TextsOfTheDetailedForms) {
    // The printf-style form fills in its arguments first and then puts the finished text in square
    // brackets behind the section and number.
    EXPECT_EXIT(
        {
            echoBoxesToStderr();
            fatalErrorMessage("DirectX", 110, "width:%d height:%d", 1280, 720);
        },
        testing::ExitedWithCode(1),
        testing::HasSubstr(
            utf8(u8"ERROR|異常終了：サーフェイス作成エラー(3)(DirectX, ERROR0110)　：　[width:1280 height:720]\n")));
    // The value is printed as a signed decimal, so the minus sign is kept.
    EXPECT_EXIT(
        {
            echoBoxesToStderr();
            fatalErrorValue("DirectX", 46, -2005530520);
        },
        testing::ExitedWithCode(1),
        testing::HasSubstr(utf8(u8"ERROR|異常終了：DirectXリセットエラー(ETC)(DirectX, ERROR0046) : [-2005530520]\n")));
    EXPECT_EXIT(
        {
            echoBoxesToStderr();
            fatalErrorText("General", 3002, "face 1");
        },
        testing::ExitedWithCode(1),
        testing::HasSubstr(utf8(u8"ERROR|異常終了：テキストコマンドエラー(1)(General, ERROR3002) : [face 1]\n")));
    // Number 9999 has no row, so the default text appears together with the number that was asked
    // for.
    EXPECT_EXIT(
        {
            echoBoxesToStderr();
            fatalErrorText("General", 9999, "%s%d");  // a text is never a format
        },
        testing::ExitedWithCode(1), testing::HasSubstr(utf8(u8"原因不明エラー(General, ERROR9999) : [%s%d]\n")));
}

TEST(MessageDeathTest, FatalShowsAnErrorBoxAndExitsWithOne) {
    EXPECT_EXIT(
        {
            echoBoxesToStderr();
            g_message.fatal("%s:%d", "sys.datが壊れています", 4);
        },
        testing::ExitedWithCode(1), testing::HasSubstr(utf8(u8"ERROR|sys.datが壊れています:4\n")));
    platform::setMessageBoxHook(nullptr);
}

TEST(Message, InfoShowsItsBoxAndReturns) {
    std::vector<std::string> shown;
    platform::setMessageBoxHook([&](std::string_view text, std::string_view caption) {
        // The views are copied into strings because the text they refer to need not outlive the
        // call.
        shown.push_back(std::string(caption) + "|" + std::string(text));
        return platform::MessageBoxButton::Close;
    });
    g_message.info("BZLib::decompress error: %s", "BZ_DATA_ERROR");
    // Longer than the message buffer. The last byte is taken by the NUL, so kBufferSize - 1
    // characters remain.
    std::string longText(9000, 'x');
    g_message.info("%s", longText.c_str());
    // The hook holds a reference to the local vector and must be gone before that vector is
    // destroyed.
    platform::setMessageBoxHook(nullptr);
    // Stops the test on a wrong count, as the lines below index both entries.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "INFO|BZLib::decompress error: BZ_DATA_ERROR");
    EXPECT_EQ(shown[1], "INFO|" + std::string(Message::kBufferSize - 1, 'x'));  // cut at the buffer
}

namespace {

// The person in front of a fatal box does nothing; the system asks the game to end.
[[noreturn]] void fatalBoxLeftOpenAndTerminated() {
    platform::setMessageBoxHook([](std::string_view text, std::string_view caption) {
        // Written before the signal is raised, so the parent finds the text even though this hook
        // never returns.
        std::fputs((platform::sjisToUtf8(caption) + "|" + platform::sjisToUtf8(text) + "\n").c_str(), stderr);
        std::raise(SIGTERM);
        // pause returns after a handled signal, hence the loop. The box is never answered, so the
        // process can only end through the handling of SIGTERM.
        for (;;) pause();
        return platform::MessageBoxButton::Close;
    });
    g_message.fatalText("sys.datが壊れています");
}

}  // namespace

TEST(FatalBoxDeathTest, ASigtermClosesTheOpenBoxAndEndsWithTheFatalCode) {
    // ExitedWithCode does not accept a process killed by a signal: SIGTERM must lead to an
    // ordinary exit with code 1, the same code as an answered fatal box.
    EXPECT_EXIT(fatalBoxLeftOpenAndTerminated(), testing::ExitedWithCode(1),
                testing::HasSubstr(utf8(u8"ERROR|sys.datが壊れています")));
}
