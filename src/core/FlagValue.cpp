#include "core/FlagValue.h"

int FlagValue::getInt(int number) const {
    const auto it = values_.find(number);
    return it != values_.end() ? it->second.integer : 0;
}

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

void FlagValue::setString(const std::string& name, const std::string& value) {
    strings_[name] = value;
}

void FlagValue::clear() {
    values_.clear();
    strings_.clear();
}
