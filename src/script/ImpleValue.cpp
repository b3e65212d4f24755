/*
 * Passes script reads and writes to the game's flag store or to the system data.
 */
#include "script/ImpleValue.h"

#include "core/BinProperty.h"
#include "core/FlagValue.h"

std::string ImpleValue::getValue(const char* name) {
    const char* value = m_flags.getString(name);
    // A missing value comes back as null, from which a std::string must not be built.
    return value ? value : "";
}

void ImpleValue::setValue(const char* name, const char* value) { m_flags.setString(name, value); }

std::string ImpleValue::getSystemValue(const char* name) {
    const char* value = m_sysData.getString(name);
    return value ? value : "";
}

void ImpleValue::setSystemValue(const char* name, const char* value) { m_sysData.setString(name, value); }

void ImpleValue::setFlag(int no, bool value) {
    // Negative numbers never reach the flag store; getFlag reads them as false.
    if (no >= 0) m_flags.getFlags().set(no, value);
}

bool ImpleValue::getFlag(int no) { return no >= 0 && m_flags.getFlags().get(no); }
