#pragma once
// Script errors end the program with the formatted message.

#include "script/OuterDebug.h"

class ImpleDebug : public OuterDebug {
public:
    static constexpr int kBufferSize = 4096;
    [[noreturn]] void error(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};
