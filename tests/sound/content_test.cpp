// The demo's sounds: every effect the sound-effect table names, the title
// music and the sample voices of the channel table are in content/ and play.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "core/FileManager.h"
#include "core/TextProperty.h"
#include "platform/Resource.h"
#include "support/platform/audio_support.h"

namespace {

using namespace testsupport;

// Built from the source directory, so the test does not depend on where it is started; the closing
// slash lets names be appended directly.
const std::string kContent = std::string(MIREVA_SOURCE_DIR) + "/content/";

// Opens the demo's files as "category/name" straight from content/.
class ContentFactory : public audio::FileFactory {
public:
    std::unique_ptr<audio::FileReader> createFileReader(const std::string& name) override {
        const std::string path = kContent + name;
        // A missing file gives a null reader, so the sound cannot be played and lengthOf returns
        // -1.
        if (!std::filesystem::is_regular_file(path)) {
            return nullptr;
        }
        return std::make_unique<MemoryReader>(name, readFile(path));
    }
};

// Plays the file silently and gives its length in ms (-1 when it cannot be played).
int lengthOf(audio::Engine& engine, const std::string& name, bool looped) {
    auto sound = engine.play2D(name, looped, true);
    return sound ? sound->getPlayLength() : -1;
}

TEST(SoundContent, EveryEffectOfTheSoundTableIsThereAndPlays) {
    const platform::ResourceView table = platform::findResource("SOUNDFILE");
    ASSERT_TRUE(table);
    std::set<std::string> files;
    // The set drops effects named twice. A value without a dot gets the ending ".ogg", so "hit"
    // becomes "hit.ogg" while "hit.wav" stays as it is.
    parseIniText(reinterpret_cast<const char*>(table.data), table.size, true,
                 [&](const std::string&, const std::string&, std::string&& value) {
                     files.insert(value.find('.') == std::string::npos ? value + ".ogg" : value);
                 });
    // Guards against a table that parses to nothing, with which the loop below would pass without
    // checking a file.
    ASSERT_GE(files.size(), 8u);

    // The null driver needs no sound device.
    auto engine = audio::createEngine(audio::DriverNull);
    engine->addFileFactory(std::make_shared<ContentFactory>());
    for (const std::string& file : files) {
        const int length = lengthOf(*engine, "music/" + file, false);
        // The lower limit also catches the -1 of a sound that cannot be played; the upper one
        // keeps effects below two seconds.
        EXPECT_GT(length, 20) << file << ": " << engine->getLastError();
        EXPECT_LT(length, 2000) << file;
    }
    const int title = lengthOf(*engine, "music/houkaisurushiro.ogg", true);
    EXPECT_GT(title, 10000) << engine->getLastError();
}

TEST(SoundContent, TheChannelTableNamesSampleVoicesThatPlay) {
    std::vector<std::string> lines;
    std::istringstream text(readFile(kContent + "data/voice.csv"));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    std::vector<std::vector<std::string>> rows;
    FileManager::parseCsv(lines, rows);

    auto engine = audio::createEngine(audio::DriverNull);
    engine->addFileFactory(std::make_shared<ContentFactory>());
    std::set<std::string> keys;
    for (const auto& row : rows) {
        // Must stop the test on a short row, because columns 1 and 4 are read right after it.
        ASSERT_EQ(row.size(), 7u);
        keys.insert(row[1]);
        // A channel may leave the sample voice blank; only the named ones are played.
        if (!row[4].empty()) {
            EXPECT_GT(lengthOf(*engine, "voice/" + row[4] + ".ogg", false), 500) << row[4];
        }
    }
    for (const char* key : {"bgm", "se", "voice"}) {
        // In a set the count is 0 or 1, so this asks for presence and says nothing about repeated
        // rows.
        EXPECT_EQ(keys.count(key), 1u) << key;
    }
}

}  // namespace
