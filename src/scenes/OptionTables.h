#pragma once
// The rows of the option screen: the game and system settings of
// "option_game.csv" and "option.csv", the sound channels of "voice.csv", and
// the check of the optional content file "hadaka.dat".
#include <cstdint>
#include <string>
#include <vector>

class FlagValue;
class TextProperty;
class BinProperty;

struct OptionEntry {
    int id = 0;
    std::string label;
    std::vector<std::string> choices;
    std::string section;
    std::string key;
    int defaultValue = 0;
    int requiredFlag = 0;
    std::string description;
    int value = 0;
    // The row's index in its file before rows were left out: system rows are
    // applied by it.
    int fileIndex = 0;

    // Reads the value back from the store (a row without a section keeps its value).
    void readBack(const TextProperty& config);
};

struct VoiceOptionEntry {
    std::string name;
    std::string charaId;
    int heardKey = 0;
    std::string sample;
    bool hasMute = false;
    bool hasBattleMute = false;
    bool heard = false;

    std::string muteKey() const { return "mute_" + charaId; }
    std::string volumeKey() const { return "volume_" + charaId; }
    // The sound channel the row works on: "se", "bgm" and the system voice
    // "voice" by their names, every other row on the character's own
    // channel "v" + id.
    std::string channel() const;
    bool isVoiceRow() const { return charaId != "se" && charaId != "bgm" && charaId != "voice"; }
    // heardKey 0, or sys.dat's entry of it set.
    void refreshHeard(const BinProperty* sysData);
};

// Rows of 8 or more columns; a row whose required flag is not set (with
// flags given) is left out.
std::vector<OptionEntry> parseOptionRows(const std::vector<std::vector<std::string>>& rows, const FlagValue* flags);
// Rows of 7 or more columns with a non-empty name.
std::vector<VoiceOptionEntry> parseVoiceRows(const std::vector<std::vector<std::string>>& rows);

// Whether the content file is the genuine one: at least 1 MiB whose bytes
// are, in order, the low bytes of a generator seeded with the given seed.
bool checkHadakaBytes(const char* bytes, std::size_t size, std::uint32_t seed);
constexpr std::size_t kHadakaCheckedBytes = 1048576;
// The seed used when "config.ini" names none.
constexpr std::uint32_t kHadakaDefaultSeed = 0x6D697276;
