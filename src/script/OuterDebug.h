#pragma once
// Error reports of scripts. The host's implementation ends the program; this
// base does nothing, so callers must stay safe when error returns.

class OuterDebug {
public:
    virtual ~OuterDebug() = default;
    virtual void error(const char* format, ...) __attribute__((format(printf, 2, 3))) {}
};

extern OuterDebug* g_outerDebug;
