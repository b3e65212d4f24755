/*
 * Turns table rows, already split into columns, into option and voice entries, and compares a
 * block of bytes with the output of a seeded generator. The parsers copy what the rows hold; value
 * and heard keep their initial settings until readBack and refreshHeard fetch the stored state, so
 * those two run after parsing. Numbers pass through one helper that reads an empty column as 0,
 * which for a required flag or heard key means no condition.
 */
#include "scenes/OptionTables.h"

#include <cstdlib>

#include "core/BinProperty.h"
#include "core/FlagValue.h"
#include "core/MersenneTwister.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"

namespace {

constexpr std::size_t kOptionColumns = 8;
constexpr std::size_t kVoiceColumns = 7;

int number(const std::string& field) { return std::atoi(field.c_str()); }

}  // namespace

void OptionEntry::readBack(const TextProperty& config) {
    if (section.empty()) return;
    value = config.getInt(section, key, defaultValue);
}

std::string VoiceOptionEntry::channel() const { return isVoiceRow() ? "v" + charaId : charaId; }

void VoiceOptionEntry::refreshHeard(const BinProperty* sysData) {
    heard = heardKey == 0 || (sysData && sysData->getInt(heardKey, 0) != 0);
}

std::vector<OptionEntry> parseOptionRows(const std::vector<std::vector<std::string>>& rows, const FlagValue* flags) {
    std::vector<OptionEntry> entries;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string>& row = rows[i];
        if (row.size() < kOptionColumns) continue;
        OptionEntry entry;
        // The index counts skipped rows too: if rows 1 and 2 of four are left out, row 3 becomes
        // entries[1] with fileIndex 3.
        entry.fileIndex = static_cast<int>(i);
        entry.id = number(row[0]);
        entry.label = row[1];
        entry.choices = splitString(row[2], '#');
        entry.section = row[3];
        entry.key = row[4];
        entry.defaultValue = number(row[5]);
        entry.requiredFlag = number(row[6]);
        entry.description = row[7];
        if (entry.requiredFlag != 0 && flags && !flags->getFlags().get(entry.requiredFlag)) continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<VoiceOptionEntry> parseVoiceRows(const std::vector<std::vector<std::string>>& rows) {
    std::vector<VoiceOptionEntry> entries;
    for (const std::vector<std::string>& row : rows) {
        if (row.size() < kVoiceColumns || row[0].empty()) continue;
        VoiceOptionEntry entry;
        entry.name = row[0];
        entry.charaId = row[1];
        entry.heardKey = number(row[2]);
        entry.sample = row[4];
        entry.hasMute = number(row[5]) != 0;
        entry.hasBattleMute = number(row[6]) != 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool checkHadakaBytes(const char* bytes, std::size_t size, std::uint32_t seed) {
    if (bytes == nullptr || size < kHadakaCheckedBytes) return false;
    MersenneTwister generator(seed);
    for (std::size_t i = 0; i < kHadakaCheckedBytes; ++i) {
        // Both sides are compared as unsigned bytes, since a plain char may be signed and 0xC0
        // would then read as -64 against 192. Each byte uses up one draw, so bytes must be visited
        // in order.
        if (static_cast<unsigned char>(bytes[i]) != static_cast<unsigned char>(generator.getRand(255, 0) & 0xFF)) {
            return false;
        }
    }
    return true;
}
