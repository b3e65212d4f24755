/*
 * Keeps numbered records and named texts in two maps beside the flag bits; looking up a missing
 * key returns a default and inserts nothing. The flags matter only to dumpLog, which writes them
 * through a short-lived Logger.
 */
#include "core/FlagValue.h"

#include "core/Logger.h"
#include "core/PathUtil.h"
#include "platform/Folders.h"

int FlagValue::getInt(int number) const {
    const auto it = values_.find(number);
    return it != values_.end() ? it->second.integer : 0;
}

// A fresh record replaces the old one, so any text stored under the number is lost.
void FlagValue::setInt(int number, int value) {
    NumberedValue record;
    record.type = NumberedValue::kInteger;
    record.integer = value;
    setValue(number, std::move(record));
}

void FlagValue::setValue(int number, NumberedValue value) { values_[number] = std::move(value); }

const NumberedValue* FlagValue::getValue(int number) const {
    const auto it = values_.find(number);
    return it != values_.end() ? &it->second : nullptr;
}

const char* FlagValue::getString(const std::string& name) const {
    const auto it = strings_.find(name);
    return it != strings_.end() ? it->second.c_str() : "";
}

void FlagValue::setString(const std::string& name, const std::string& value) { strings_[name] = value; }

void FlagValue::clear() {
    values_.clear();
    strings_.clear();
}

void FlagValue::dumpLog() const { dumpLog(joinPath(fromDiskPath(platform::programFolder()), "log/flag.log")); }

bool FlagValue::dumpLog(const std::string& path) const {
    const std::string folder = getParentDir(path);
    // Checked first because Logger ends the process when it cannot create its file; an empty
    // folder means the current one.
    if (!isDirectory(folder.empty() ? "." : folder)) return false;
    Logger log(path, true, 2048);
    const std::vector<std::uint32_t>& words = flags_.getWords();
    // Three words give 96 lines, for bits 0 to 95.
    const int bits = static_cast<int>(words.size()) * 32;
    for (int i = 0; i < bits; ++i) Logger::print(&log, "%d\t%d", i, flags_.get(i) ? 1 : 0);
    return true;
}
