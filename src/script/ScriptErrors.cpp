/*
 * Formats printf-style messages and passes them on: scriptLog to the main log, scriptFatal to the
 * fatal-error service, which must not return because scriptFatal is declared noreturn.
 */
#include "script/ScriptErrors.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/Logger.h"
#include "core/Message.h"

namespace {

// Formats into a buffer of the fatal-error service's size.
std::string formatText(const char* format, va_list args) {
    // Longer texts are cut to 8191 characters and the closing zero.
    char text[8192];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

}  // namespace

void scriptLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    Logger::print(&g_mainLog, "%s", text.c_str());
}

void scriptFatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    g_message.fatalText(text);
}
