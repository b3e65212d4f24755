#pragma once
// The body of the save block "save": the save screen's value byte, the play
// time and the whole of the script flags, numbered values and named texts.
#include <cstdint>
#include <string>
#include <vector>

class BinaryReader;
class FlagValue;

struct SavePartSaveBlock {
    int value = 0;  // only the low byte is stored; read back sign-extended
    std::uint32_t playSeconds = 0;

    // Appends the block. A numbered value of a type other than integer or
    // text is written without its payload, and reported through badValue.
    void write(std::vector<char>& out, const FlagValue& flags, bool* badValue = nullptr) const;
    // Reads the block into this record and the flags (which it replaces).
    // False, with the flags left as they were, when the block is cut short or
    // holds a value of an unknown type; error then says what is wrong.
    bool read(BinaryReader& reader, FlagValue& flags, std::string* error);
};
