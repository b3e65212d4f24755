/*
 * Writes and reads the save block: one value byte, the play time, the flag words, the numbered
 * values and the named texts, each list led by its count. With the three lists empty that makes 1
 * + 4 * 4 = 17 bytes. Reading gathers everything in local objects and hands it over at the end, so
 * it must follow the order of writing exactly.
 */
#include "scenes/SavePartSaveBlock.h"

#include <map>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/FlagValue.h"

namespace {

// The zero byte marks the end for the reader, so a text must not contain one itself.
void writeText(const std::string& text, std::vector<char>& out) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\0');
}

// Counts are checked against what is left of the block, so a damaged count
// cannot make the reader reserve or loop far beyond the data.
bool countFits(BinaryReader& reader, int count, int minBytesEach) {
    // The product is formed in 64 bits: a count of 0x40000000 times 4 would overflow an int.
    return count >= 0 && static_cast<std::int64_t>(count) * minBytesEach <= reader.remaining();
}

}  // namespace

void SavePartSaveBlock::write(std::vector<char>& out, const FlagValue& flags, bool* badValue) const {
    // One byte is kept and read back as signed, so values from -128 to 127 survive the round trip.
    out.push_back(static_cast<char>(value & 0xFF));
    writeInt32(static_cast<int>(playSeconds), out);
    const std::vector<std::uint32_t>& words = flags.getFlags().getWords();
    writeInt32(static_cast<int>(words.size()), out);
    for (std::uint32_t word : words) writeInt32(static_cast<int>(word), out);
    writeInt32(static_cast<int>(flags.getValues().size()), out);
    for (const auto& [number, record] : flags.getValues()) {
        writeInt32(number, out);
        // The type goes before the content because it tells the reader whether an integer or a
        // text follows.
        writeInt32(record.type, out);
        if (record.type == NumberedValue::kInteger) {
            writeInt32(record.integer, out);
        } else if (record.type == NumberedValue::kText) {
            writeText(record.text, out);
        } else if (badValue) {
            *badValue = true;
        }
    }
    writeInt32(static_cast<int>(flags.getStrings().size()), out);
    for (const auto& [name, text] : flags.getStrings()) {
        writeText(name, out);
        writeText(text, out);
    }
}

bool SavePartSaveBlock::read(BinaryReader& reader, FlagValue& flags, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = what;
        return false;
    };
    const int valueByte = static_cast<signed char>(reader.readByte());
    const auto seconds = static_cast<std::uint32_t>(reader.readInt());
    const int wordCount = reader.readInt();
    // The count is tested before the vector is sized by it. Each word takes 4 bytes; below, a
    // numbered value takes at least 8 for number and type, and a named text at least 2 for its two
    // end marks.
    if (reader.failed() || !countFits(reader, wordCount, 4)) return fail("the flag words are cut short");
    std::vector<std::uint32_t> words(static_cast<std::size_t>(wordCount));
    for (std::uint32_t& word : words) word = static_cast<std::uint32_t>(reader.readInt());
    const int valueCount = reader.readInt();
    if (reader.failed() || !countFits(reader, valueCount, 8)) return fail("the numbered values are cut short");
    std::map<int, NumberedValue> values;
    for (int i = 0; i < valueCount; ++i) {
        NumberedValue record;
        const int number = reader.readInt();
        record.type = reader.readInt();
        if (record.type == NumberedValue::kInteger) {
            record.integer = reader.readInt();
        } else if (record.type == NumberedValue::kText) {
            const char* text = reader.readString();
            if (text) record.text = text;
        } else {
            // Without a known type the length of the content is unknown, so the next record could
            // not be found.
            return fail("a numbered value has an unknown type");
        }
        if (reader.failed()) return fail("the numbered values are cut short");
        // If a number occurs twice, the later record wins.
        values[number] = record;
    }
    const int stringCount = reader.readInt();
    if (reader.failed() || !countFits(reader, stringCount, 2)) return fail("the named texts are cut short");
    std::map<std::string, std::string> strings;
    for (int i = 0; i < stringCount; ++i) {
        const char* name = reader.readString();
        const char* text = reader.readString();
        if (reader.failed() || name == nullptr || text == nullptr) return fail("the named texts are cut short");
        strings[name] = text;
    }
    // Up to here neither the members nor flags have been touched, so every failed return above
    // leaves the caller's state as it was.
    value = valueByte;
    playSeconds = seconds;
    flags.getFlags().load(words);
    flags.clear();
    for (auto& [number, record] : values) flags.setValue(number, record);
    for (auto& [name, text] : strings) flags.setString(name, text);
    return true;
}
