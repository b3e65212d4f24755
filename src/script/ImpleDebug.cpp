/*
 * Formats a printf-style message into a fixed buffer, cutting off what does not fit, and hands it
 * to g_message as a fatal text.
 */
#include "script/ImpleDebug.h"

#include <cstdarg>
#include <cstdio>

#include "core/Message.h"

void ImpleDebug::error(const char* format, ...) {
    char text[kBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_message.fatalText(text);
}
