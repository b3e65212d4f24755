#pragma once
// The fatal-error service: a category word ("init", "DirectX", "File",
// "General") and a number name a message of the error table (key "ERROR%04d"
// of that section of g_errorTable). The report is written to the main log,
// shown in the box captioned "ERROR", and the process ends with exit code 1.
#include <string>

// The message of the table, or "原因不明エラー" when it holds none.
std::string getErrorMessage(const char* section, int number);

// 異常終了：<message>(<section>, ERROR<number>)
[[noreturn]] void fatalError(const char* section, int number);
// ... followed by "　：　[<detail>]", the detail printf-style (at most 1,023 bytes).
[[noreturn]] void fatalErrorMessage(const char* section, int number, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// ... followed by " : [<value>]".
[[noreturn]] void fatalErrorValue(const char* section, int number, int value);
// ... followed by " : [<text>]".
[[noreturn]] void fatalErrorText(const char* section, int number, const char* text);
