/*
 * Runs a table of sound channels on top of the audio engine. The constructor registers the file
 * factory, then fills the table from "voice.csv" and the configuration; afterwards channels are
 * only looked up, by exact slot or by prefix, and their state changed. play() builds a
 * "category/file" path, starts the sound and applies the channel's volume and mute. Checking and
 * loading a save share one parser, so a malformed block is refused before a channel is touched.
 * The destructor drops the sounds before the engine and hands the volumes back to the
 * configuration.
 */
#include "sound/MusicLib.h"

#include <algorithm>
#include <cstdlib>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/ConfigKeys.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "platform/Encoding.h"
#include "sound/CMyFileFactory.h"

MusicLib* g_musicLib = nullptr;

namespace {

// A text shorter than the prefix compares unequal; an empty prefix matches everything, which
// stopAll() relies on.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The slot of a "voice.csv" row key, and back.
std::string slotOfKey(const std::string& key) {
    if (key == "bgm" || startsWith(key, "se") || key == "voice") {
        return key;
    }
    return "v" + key;
}

// Undoes slotOfKey(), so the destructor stores a volume under the key loadChannels() reads: "ai"
// becomes slot "vai" and comes back as "ai", while "voice" is kept whole.
std::string keyOfSlot(const std::string& slot) {
    if (startsWith(slot, "v") && slot != "voice") {
        return slot.substr(1);
    }
    return slot;
}

float gainOf(int volume) { return static_cast<float>(volume) / 100.0f; }
int clampVolume(int volume) { return std::clamp(volume, 0, 100); }

bool isMuted(const SoundChannel& channel) { return channel.inBattle ? channel.battleMute : channel.mute; }

// Texts from the system (device names, its error texts) are UTF-8; the log takes Shift-JIS.
std::string fromSystemText(const std::string& text) { return platform::utf8ToSjis(text).value_or("?"); }

int configInt(const char* section, const std::string& key, int fallback) {
    return g_config != nullptr ? g_config->getInt(section, key, fallback) : fallback;
}

std::unique_ptr<audio::Engine> createSystemEngine() {
    const std::vector<std::string> devices = audio::listOutputDevices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        Logger::print(&g_mainLog, "sounddevice %d: %s", static_cast<int>(i), fromSystemText(devices[i]).c_str());
    }
    return audio::createEngine(
        configInt(cfg::musicDevice.section, cfg::musicDevice.key, cfg::musicDevice.defaultValue));
}

}  // namespace

MusicLib::MusicLib() : MusicLib(createSystemEngine()) {}

// The engine must not be null, as it is queried at once. One without audible output is only
// logged, and the channels are still loaded.
MusicLib::MusicLib(std::unique_ptr<audio::Engine> engine) : engine_(std::move(engine)) {
    const audio::OutputInfo info = engine_->getOutputInfo();
    if (info.audible) {
        Logger::print(&g_mainLog, "sound output:%s %dHz %dch", fromSystemText(info.driver).c_str(), info.frequency,
                      info.channels);
    } else {
        Logger::print(&g_mainLog, "no sound output:%s (%s)", fromSystemText(info.driver).c_str(),
                      fromSystemText(info.note).c_str());
    }
    engine_->addFileFactory(std::make_shared<CMyFileFactory>());
    loadChannels();
}

MusicLib::~MusicLib() {
    Logger::print(&g_mainLog, "MusicLib destruct start");
    for (auto& [slot, channel] : channels_) {
        if (channel.sound) {
            channel.sound->stop();
            channel.sound.reset();
        }
        if (g_config != nullptr) {
            g_config->setInt(cfg::musicSection, cfg::volumeKey(keyOfSlot(slot)), channel.volume);
        }
    }
    engine_.reset();
    Logger::print(&g_mainLog, "MusicLib destruct end");
}

void MusicLib::loadChannels() {
    std::vector<std::vector<std::string>> rows;
    if (!g_fileManager.readCsv("data", "voice.csv", rows)) {
        Logger::print(&g_mainLog, "MusicLib voice.csv not found: no sound channels");
        return;
    }
    for (const std::vector<std::string>& row : rows) {
        // A row needs six columns to count, though only the key in column 1 and the volume in
        // column 3 are used. Of several rows for one slot, the first wins.
        if (row.size() < 6) {
            continue;
        }
        const std::string& key = row[1];
        const std::string slot = slotOfKey(key);
        if (channels_.count(slot) != 0) {
            continue;
        }
        SoundChannel channel;
        // The table's volume is only the fallback for the configured one, and the result is
        // clamped either way: 130 becomes 100. atoi() turns text that is no number into 0.
        channel.volume = clampVolume(configInt(cfg::musicSection, cfg::volumeKey(key), std::atoi(row[3].c_str())));
        channel.mute = configInt(cfg::musicSection, cfg::muteKey(key), cfg::muteDefault) != 0;
        channel.battleMute = configInt(cfg::battleSection, cfg::muteKey(key), cfg::muteDefault) != 0;
        channels_.emplace(slot, std::move(channel));
    }
}

template <class Fn>
void MusicLib::forEach(const std::string& prefix, Fn fn) {
    // The map is sorted, so names sharing a prefix stand together: the walk begins at the first
    // name not below the prefix and ends at the first without it. "v" therefore reaches both "vai"
    // and "voice".
    for (auto it = channels_.lower_bound(prefix); it != channels_.end() && startsWith(it->first, prefix); ++it) {
        fn(it->second);
    }
}

template <class Fn>
void MusicLib::forSlot(const std::string& slot, Fn fn) {
    auto it = channels_.find(slot);
    if (it != channels_.end()) fn(it->second);
}

void MusicLib::play(const std::string& slot, const std::string& file, int, bool inBattle) {
    auto it = channels_.find(slot);
    if (it == channels_.end()) {
        return;
    }
    SoundChannel& channel = it->second;
    if (channel.sound && !channel.sound->isFinished() && channel.file == file) {
        return;
    }
    if (channel.sound) {
        channel.sound->stop();
        channel.sound.reset();
    }
    std::string name = file;
    if (name.find('.') == std::string::npos) {
        name += ".ogg";
    }
    // Kept with its extension because saveData() writes this name and loadData() hands it back to
    // play(). It is set even when the voice file then proves missing.
    channel.file = name;

    std::string path;
    if (startsWith(slot, "v")) {
        if (!g_fileManager.exists("voice", name)) {
            return;  // a missing voice leaves the character silent
        }
        path = "voice/" + name;
    } else {
        path = "music/" + name;
    }
    // Only "bgm" loops. The sound starts paused so that volume and mute are settled before
    // anything is heard.
    channel.sound = engine_->play2D(path, slot == "bgm", true, audio::StreamMode::Auto);
    if (!channel.sound) {
        Logger::print(&g_mainLog, "MusicLib %s", engine_->getLastError().c_str());
        g_message.fatal("Music File not found:%s", path.c_str());
    }
    // Has to come before isMuted(), which picks between the two mutes by this flag.
    channel.inBattle = inBattle;
    channel.sound->setVolume(gainOf(channel.volume));
    if (!isMuted(channel)) {
        channel.sound->setIsPaused(false);
    }
}

// Releasing the sound leaves the channel without one, so getPlayPosition() then gives 0 and not
// the -1 of a sound that ran out. The file name, volume and mutes stay.
void MusicLib::stop(const std::string& prefix) {
    forEach(prefix, [](SoundChannel& channel) {
        if (channel.sound) {
            channel.sound->stop();
            channel.sound.reset();
        }
    });
}

void MusicLib::stopAll() { stop(""); }

void MusicLib::setVolume(const std::string& prefix, int volume) {
    const int clamped = clampVolume(volume);
    forEach(prefix, [clamped](SoundChannel& channel) {
        channel.volume = clamped;
        if (channel.sound) {
            channel.sound->setVolume(gainOf(clamped));
        }
    });
}

void MusicLib::setSlotVolume(const std::string& slot, int volume) {
    const int clamped = clampVolume(volume);
    forSlot(slot, [clamped](SoundChannel& channel) {
        channel.volume = clamped;
        if (channel.sound) channel.sound->setVolume(gainOf(clamped));
    });
}

void MusicLib::setSlotMute(const std::string& slot, bool mute, bool battle) {
    forSlot(slot, [mute, battle](SoundChannel& channel) {
        // The battle mute is only stored here; play() and a resuming setPaused() consult it later,
        // for sounds started with inBattle.
        if (battle) {
            channel.battleMute = mute;
            return;
        }
        channel.mute = mute;
        if (channel.sound) channel.sound->setIsPaused(mute);
    });
}

void MusicLib::stopSlot(const std::string& slot) {
    forSlot(slot, [](SoundChannel& channel) {
        if (channel.sound) {
            channel.sound->stop();
            channel.sound.reset();
        }
    });
}

int MusicLib::getVolume(const std::string& slot) const {
    auto it = channels_.find(slot);
    return it == channels_.end() ? 0 : it->second.volume;
}

void MusicLib::setMute(const std::string& prefix, bool mute, bool battle) {
    forEach(prefix, [mute, battle](SoundChannel& channel) {
        if (battle) {
            channel.battleMute = mute;
            return;
        }
        channel.mute = mute;
        if (channel.sound) {
            channel.sound->setIsPaused(mute);
        }
    });
}

// Reports the ordinary mute alone, even while the channel holds a battle sound.
bool MusicLib::isMute(const std::string& slot) const {
    auto it = channels_.find(slot);
    return it == channels_.end() ? true : it->second.mute;
}

void MusicLib::setPaused(const std::string& prefix, bool paused) {
    forEach(prefix, [paused](SoundChannel& channel) {
        // Pausing reaches every matching sound, but resuming passes over muted ones: a battle
        // sound with battleMute set stays paused even if mute is false.
        if (!channel.sound || (!paused && isMuted(channel))) {
            return;
        }
        channel.sound->setIsPaused(paused);
    });
}

bool MusicLib::isPlaying(const std::string& prefix) const {
    for (const SoundChannel* channel : findChannels(prefix)) {
        if (channel->sound && !channel->sound->isFinished()) {
            return true;
        }
    }
    return false;
}

int MusicLib::getPlayPosition(const std::string& slot) const {
    auto it = channels_.find(slot);
    if (it == channels_.end() || !it->second.sound) {
        return 0;
    }
    const audio::Sound& sound = *it->second.sound;
    return sound.isFinished() ? -1 : sound.getPlayPosition();
}

int MusicLib::getPlayLength(const std::string& slot) const {
    auto it = channels_.find(slot);
    if (it == channels_.end() || !it->second.sound) {
        return 0;
    }
    return it->second.sound->getPlayLength();
}

// The pointers lead into map nodes. Channels are added only during construction and never erased,
// so the pointers hold as long as this MusicLib, but the sound behind one can change with any
// play() or stop().
std::vector<const SoundChannel*> MusicLib::findChannels(const std::string& prefix) const {
    std::vector<const SoundChannel*> found;
    for (auto it = channels_.lower_bound(prefix); it != channels_.end() && startsWith(it->first, prefix); ++it) {
        found.push_back(&it->second);
    }
    return found;
}

int MusicLib::saveData(std::vector<char>& out, Logger* log) {
    Logger::print(log, "Music saveData start");
    // Gathered first because the count is written ahead of the entries.
    std::vector<std::pair<const std::string*, const std::string*>> kept;
    for (const auto& [slot, channel] : channels_) {
        if (channel.sound && !channel.sound->isFinished() && channel.sound->isLooped()) {
            kept.emplace_back(&slot, &channel.file);
        }
    }
    BinaryWriter writer(out);
    writeInt32(static_cast<int>(kept.size()), out);
    for (const auto& [slot, file] : kept) {
        // The extra byte is the terminating zero that ends each string, so "bgm" takes four bytes.
        writer.writeBytes(slot->c_str(), slot->size() + 1);
        writer.writeBytes(file->c_str(), file->size() + 1);
    }
    Logger::print(log, "Music saveData end");
    return 0;
}

namespace {

// The "music" block read whole before anything changes: channel and file pairs.
bool readMusic(BinaryReader& reader, std::vector<std::pair<std::string, std::string>>& pairs, Logger* log) {
    const int count = reader.readInt();
    // An entry takes at least two bytes, the terminators of its two strings, so 10 remaining bytes
    // allow at most 5 entries. This turns down an absurd count before the loop starts.
    if (reader.failed() || count < 0 || count > reader.remaining() / 2) {
        Logger::print(log, "Music loadData error: bad count %d", count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const char* slot = reader.readString();
        const char* file = reader.readString();
        if (reader.failed() || slot == nullptr || file == nullptr) {
            Logger::print(log, "Music loadData error: the block ends inside entry %d", i);
            return false;
        }
        pairs.emplace_back(slot, file);
    }
    return true;
}

}  // namespace

// Parses just as loadData() does and discards the pairs; the channels stay as they are, but the
// reader moves on.
bool MusicLib::checkData(BinaryReader& reader, int, Logger* log) {
    std::vector<std::pair<std::string, std::string>> pairs;
    return readMusic(reader, pairs, log);
}

int MusicLib::loadData(BinaryReader& reader, int, Logger* log) {
    Logger::print(log, "Music loadData start");
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!readMusic(reader, pairs, log)) return -1;
    // Reached only with the whole block read, so a failed load leaves the current sounds running.
    // Because the channels are emptied first, a track that was already playing starts anew. play()
    // skips slots the table does not have.
    stopAll();
    for (const auto& [slot, file] : pairs) {
        play(slot, file, 0, false);
    }
    Logger::print(log, "Music loadData end");
    return 0;
}

void playSystemSound(const std::string& section, const std::string& key) {
    if (g_soundTable == nullptr || g_musicLib == nullptr) {
        return;
    }
    const char* file = g_soundTable->getString(section, key, "");
    if (file == nullptr || *file == '\0') {
        return;
    }
    // System sounds share the one slot "se", so a different file cuts off the one still playing.
    g_musicLib->play("se", file, 0, false);
}

void playVoice(const std::string& chara, const std::string& file, int) {
    if (g_musicLib != nullptr) {
        // The "v" matches what slotOfKey() puts before a character's key; if no such slot exists,
        // play() does nothing.
        g_musicLib->play("v" + chara, file, 0, false);
    }
}
