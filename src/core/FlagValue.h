#pragma once
// The game's flags, numbered values and named texts that scripts and the game
// read and write; saved with every game.
#include <map>
#include <string>

#include "core/Bitset.h"

// A numbered value: type 3 carries its integer, type 4 only its text.
struct NumberedValue {
    static constexpr int kInteger = 3;
    static constexpr int kText = 4;
    int type = kInteger;
    int integer = 0;
    std::string text;
};

class FlagValue {
public:
    FlagValue() = default;
    virtual ~FlagValue() = default;
    FlagValue(const FlagValue&) = delete;
    FlagValue& operator=(const FlagValue&) = delete;

    // The record's integer; 0 when the number is absent.
    int getInt(int number) const;
    void setInt(int number, int value);
    // Replaces whatever was stored under the number.
    void setValue(int number, NumberedValue value);
    // The record stored under the number, or null.
    const NumberedValue* getValue(int number) const;

    // The named text, "" when absent; valid until the name is changed.
    const char* getString(const std::string& name) const;
    void setString(const std::string& name, const std::string& value);

    // Deletes every numbered value and every named text (the flags stay).
    void clear();
    void clearFlags() { flags_.clear(); }

    // Writes "flag.log" in the "log" folder beside the program: one line
    // "bit<TAB>0|1" per bit of every word of the flags. Nothing is written
    // when that folder does not exist.
    void dumpLog() const;
    // The same into the given file; false when its folder does not exist.
    bool dumpLog(const std::string& path) const;

    Bitset& getFlags() { return flags_; }
    const Bitset& getFlags() const { return flags_; }
    const std::map<int, NumberedValue>& getValues() const { return values_; }
    const std::map<std::string, std::string>& getStrings() const { return strings_; }

private:
    Bitset flags_;
    std::map<int, NumberedValue> values_;
    std::map<std::string, std::string> strings_;  // byte-wise order
};
