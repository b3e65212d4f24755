#pragma once
// The sound channels: named slots that each play at most one sound, with a
// volume and two mutes each, read from "voice.csv" and "config.ini".
//   "bgm"           the music (looped)
//   "se..."         sound effects
//   "voice"         a voice slot of its own
//   "v" + key       the voice of the character with that key
// Slot arguments match one slot exactly; prefix arguments match every slot
// whose name begins with them (an empty prefix matches all). Slots that are not
// in the table are ignored by every operation. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SaveBase.h"
#include "platform/audio/Engine.h"

struct SoundChannel {
    std::string file;                     // the file last played, as named (".ogg" added when it had no ".")
    int volume = 0;                       // 0-100
    bool mute = false;                    // ordinary mute
    bool battleMute = false;              // mute of the voices the battle plays
    std::shared_ptr<audio::Sound> sound;  // playing, paused or finished; none before the first play
    bool inBattle = false;                // the sound was started by the battle (its mute is the battle mute)
};

class MusicLib : public SaveBase {
public:
    // The system's sound engine on the driver "music"/"device" of "config.ini".
    MusicLib();
    // The given engine (tests give a recording one).
    explicit MusicLib(std::unique_ptr<audio::Engine> engine);
    // Stops every sound and stores every channel's volume in "config.ini".
    ~MusicLib() override;

    MusicLib(const MusicLib&) = delete;
    MusicLib& operator=(const MusicLib&) = delete;

    // Plays a file ("music" category; "voice" for slots beginning with "v") on
    // a slot. The same file still playing there goes on untouched. A muted
    // channel starts its sound paused; with inBattle the battle mute decides.
    void play(const std::string& slot, const std::string& file, int ignored, bool inBattle);
    void stop(const std::string& prefix);
    void stopAll();
    void setVolume(const std::string& prefix, int volume);
    int getVolume(const std::string& slot) const;  // 0 for a slot not in the table
    void setMute(const std::string& prefix, bool mute, bool battle);
    // The same on exactly one slot: "vai" never reaches "vaika".
    void setSlotVolume(const std::string& slot, int volume);
    void setSlotMute(const std::string& slot, bool mute, bool battle);
    void stopSlot(const std::string& slot);
    bool isMute(const std::string& slot) const;  // true for a slot not in the table
    // Pauses or resumes the sounds; a muted sound stays paused.
    void setPaused(const std::string& prefix, bool paused);
    bool isPlaying(const std::string& prefix) const;
    int getPlayPosition(const std::string& slot) const;  // ms; 0 without a sound, -1 once finished
    int getPlayLength(const std::string& slot) const;    // ms; 0 without a sound
    std::vector<const SoundChannel*> findChannels(const std::string& prefix) const;

    // The "music" save block: the looped sounds still playing, {slot, file} each.
    int loadData(BinaryReader& reader, int version, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;

private:
    void loadChannels();
    template <class Fn>
    void forEach(const std::string& prefix, Fn fn);
    template <class Fn>
    void forSlot(const std::string& slot, Fn fn);

    std::unique_ptr<audio::Engine> engine_;
    std::map<std::string, SoundChannel> channels_;
};

// Plays the sound effect of the sound-effect table's section and key on "se";
// a key the table does not hold plays nothing.
void playSystemSound(const std::string& section, const std::string& key);
// Plays a character's voice on "v" + chara, outside battle.
void playVoice(const std::string& chara, const std::string& file, int ignored);

// The sound channels, published by the scene.
extern MusicLib* g_musicLib;
