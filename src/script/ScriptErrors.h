#pragma once
// Where the script engine reports: a line in the main log, or a fatal error
// that ends the program through the fatal-error service.

void scriptLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void scriptFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
