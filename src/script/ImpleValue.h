#pragma once
// The scripts' values: game flags and named values, and named texts of "sys.dat".

#include "script/OuterValue.h"

class BinProperty;
class FlagValue;

class ImpleValue : public OuterValue {
public:
    ImpleValue(FlagValue& flags, BinProperty& sysData) : m_flags(flags), m_sysData(sysData) {}
    std::string getValue(const char* name) override;
    void setValue(const char* name, const char* value) override;
    std::string getSystemValue(const char* name) override;
    void setSystemValue(const char* name, const char* value) override;
    void setFlag(int no, bool value) override;
    bool getFlag(int no) override;

private:
    FlagValue& m_flags;
    BinProperty& m_sysData;
};
