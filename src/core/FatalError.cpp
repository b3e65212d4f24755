/*
 * Builds one line of text from an error's section, number, table message and optional detail, logs
 * it and then shows it in the fatal box. The public error calls differ just in the tail they hand
 * to report(), which does not return. g_errorTable may be null, and then the fallback message is
 * used.
 */
#include "core/FatalError.h"

#include <cstdarg>
#include <cstdio>

#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/TextProperty.h"

namespace {

constexpr std::size_t kDetailSize = 1024;

std::string errorKey(int number) {
    char key[32];
    // Pads to four digits: 7 becomes ERROR0007, 1038 becomes ERROR1038.
    std::snprintf(key, sizeof key, "ERROR%04d", number);
    return key;
}

// 異常終了：<message>(<section>, <key>) followed by the tail, written to the
// main log (which writes only when enabled) and shown in the fatal box.
[[noreturn]] void report(const char* section, int number, const std::string& tail) {
    if (section == nullptr) section = "";
    const std::string text =
        "異常終了：" + getErrorMessage(section, number) + "(" + section + ", " + errorKey(number) + ")" + tail;
    // The text goes through %s so that percent signs in it are not taken as formats.
    Logger::print(&g_mainLog, "%s", text.c_str());
    g_message.fatal("%s", text.c_str());
}

}  // namespace

std::string getErrorMessage(const char* section, int number) {
    const char* text = nullptr;
    if (g_errorTable != nullptr && section != nullptr) {
        text = g_errorTable->getString(section, errorKey(number), nullptr);
    }
    return text != nullptr ? text : "原因不明エラー";
}

void fatalError(const char* section, int number) { report(section, number, ""); }

void fatalErrorMessage(const char* section, int number, const char* format, ...) {
    char detail[kDetailSize];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    std::string_view text;
    if (n >= 0) {
        // vsnprintf returns the untruncated length: 1500 is clipped to the 1,023 bytes stored. A
        // negative result leaves the detail empty.
        text = std::string_view(detail, std::min<std::size_t>(n, sizeof detail - 1));
        if (static_cast<std::size_t>(n) >= sizeof detail) text = text.substr(0, sjisCutLength(text, text.size()));
    }
    report(section, number, "　：　[" + std::string(text) + "]");
}

void fatalErrorValue(const char* section, int number, int value) {
    report(section, number, " : [" + std::to_string(value) + "]");
}

void fatalErrorText(const char* section, int number, const char* text) {
    report(section, number, " : [" + std::string(text != nullptr ? text : "") + "]");
}
