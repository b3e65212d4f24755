#include "script/ScriptErrors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// TODO(core-a): route through g_mainLog and Message::fatalText once they land.
void scriptLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void scriptFatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(1);
}
