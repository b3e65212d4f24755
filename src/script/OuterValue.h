#pragma once
// Values for scripts: named game values and game flags (saved with each game)
// and named system values of "sys.dat" (kept across games).

#include <string>

class OuterValue {
public:
    virtual ~OuterValue() = default;
    // The named game value, "" when missing.
    virtual std::string getValue(const char* name) = 0;
    virtual void setValue(const char* name, const char* value) = 0;
    // The named text of "sys.dat", "" when missing.
    virtual std::string getSystemValue(const char* name) = 0;
    virtual void setSystemValue(const char* name, const char* value) = 0;
    // A negative flag number is ignored.
    virtual void setFlag(int no, bool value) = 0;
    virtual bool getFlag(int no) = 0;
};

extern OuterValue* g_outerValue;
