// The sound channels against the recording engine: slots, paths, volumes,
// mutes, pauses, the "music" save block and the system sounds.
#include <filesystem>

#include "core/BinaryReader.h"
#include "sound_fixture.h"

using audio::RecordingSound;

namespace {

// Plays sounds by slot name on a MusicLib and reads the effect off the recording engine, whose
// plays and sounds lists grow in play order. Settings go into config before makeMusicLib, because
// the channels take their volumes and mutes from it when they are built. After a play a test holds
// the sound itself, through last() or an index, and checks it beside what the channel reports.
// That shared pointer outlives a replaced sound and even the MusicLib, which owns the engine.
class MusicLibTest : public SoundWorld {
protected:
    // The base runs first: it points the file manager at the scratch folder and creates the config
    // that the channels read.
    void SetUp() override {
        SoundWorld::SetUp();
        writeChannels();
        for (const char* name : {"music/title.ogg", "music/battle.ogg", "music/click.wav", "music/cancel.ogg",
                                 "voice/r001.ogg", "voice/k001.ogg"}) {
            // The content spells the file's own path, so bytesRead shows which file reached the
            // engine.
            write(name, std::string("sound of ") + name);
        }
    }

    // Null until something has played.
    std::shared_ptr<RecordingSound> last() const { return engine->sounds.empty() ? nullptr : engine->sounds.back(); }
    // Goes through the prefix search, so "se" matches both "se" and "se2". Slots come sorted by
    // name, which puts the exact name before longer ones. A bare prefix gives another slot's
    // channel: "v" would return vkaede.
    const SoundChannel& channel(MusicLib& music, const std::string& slot) const {
        for (const SoundChannel* c : music.findChannels(slot)) {
            return *c;  // the first match is the slot itself when it exists
        }
        throw std::runtime_error("no slot " + slot);
    }
};

TEST_F(MusicLibTest, ChannelsComeFromTheTableAndTheConfiguration) {
    config->setInt("music", "volume_bgm", 30);
    config->setInt("music", "mute_se", 1);
    config->setInt("battle", "mute_rinsya", 1);
    // Characters are stored under the table's key, without the "v" of their slot.
    config->setInt("music", "volume_kaede", 250);
    auto music = makeMusicLib();

    struct Row {
        const char* slot;
        int volume;
        bool mute;
        bool battleMute;
    };
    // bgm takes 30 from the configuration over the table's 70, and kaede's 250 is cut to 100. The
    // slots without a stored volume keep the table's values, such as 80 for se.
    for (const Row& r :
         {Row{"bgm", 30, false, false}, Row{"se", 80, true, false}, Row{"se2", 60, false, false},
          Row{"voice", 90, false, false}, Row{"vrinsya", 100, false, true}, Row{"vkaede", 100, false, false}}) {
        EXPECT_EQ(music->getVolume(r.slot), r.volume) << r.slot;
        EXPECT_EQ(music->isMute(r.slot), r.mute) << r.slot;
        // Read from the channel itself because isMute reports the ordinary mute only: vrinsya is
        // muted in battle and still answers false.
        EXPECT_EQ(channel(*music, r.slot).battleMute, r.battleMute) << r.slot;
        EXPECT_EQ(channel(*music, r.slot).file, "") << r.slot;
    }
    // Keys are not slots; short rows and later duplicates do not count.
    for (const char* slot : {"rinsya", "vvoice", "vshort", "short", "vbgm", "v"}) {
        // A name that is no slot answers volume 0 and muted instead of failing. "v" starts three
        // slots but is not one itself, and getVolume wants the whole name.
        EXPECT_EQ(music->getVolume(slot), 0) << slot;
        EXPECT_TRUE(music->isMute(slot)) << slot;
    }
    // The empty prefix matches every slot: the table's nine lines less the comment, the duplicate
    // and the short row.
    EXPECT_EQ(music->findChannels("").size(), 6u);
    const auto voices = music->findChannels("v");  // slot order: vkaede, voice, vrinsya
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0]->volume, 100);
    EXPECT_EQ(voices[1]->volume, 90);
    EXPECT_TRUE(voices[2]->battleMute);
}

TEST_F(MusicLibTest, PlaysOnEachSlotWithItsPathLoopAndVolume) {
    auto music = makeMusicLib();
    music->play("bgm", "title", 0, false);
    music->play("se2", "click.wav", 0, false);
    music->play("vrinsya", "r001", 0, false);
    // Neither name is a slot ("rinsya" is only the key of "vrinsya"), so these two calls are
    // dropped and three plays remain.
    music->play("nosuch", "title", 0, false);
    music->play("rinsya", "r001", 0, false);

    struct Want {
        const char* path;
        bool looped;
        float volume;
    };
    // Voice slots read from the voice folder, the others from music. A name without an extension
    // gets ".ogg", only bgm loops, and the volume is the percentage over 100, so 70 becomes 0.7.
    const Want want[] = {
        {"music/title.ogg", true, 0.7f}, {"music/click.wav", false, 0.6f}, {"voice/r001.ogg", false, 1.0f}};
    ASSERT_EQ(engine->plays.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine->plays[i].path, want[i].path);
        EXPECT_EQ(engine->plays[i].looped, want[i].looped) << want[i].path;
        // Each sound is started paused and released afterwards; on a muted channel it is simply
        // not released.
        EXPECT_TRUE(engine->plays[i].startPaused) << want[i].path;
        EXPECT_FLOAT_EQ(engine->sounds[i]->volume, want[i].volume) << want[i].path;
        EXPECT_FALSE(engine->sounds[i]->paused) << want[i].path;
    }
    // The engine read the files through the file manager.
    EXPECT_EQ(engine->bytesRead[2], "sound of voice/r001.ogg");
    EXPECT_EQ(channel(*music, "bgm").file, "title.ogg");
    EXPECT_TRUE(music->isPlaying("bgm"));
    EXPECT_TRUE(music->isPlaying("v"));
    // "se" itself is silent, but as a prefix it also covers se2, which plays the click.
    EXPECT_TRUE(music->isPlaying("se"));
    EXPECT_FALSE(music->isPlaying("voice"));
}

TEST_F(MusicLibTest, TheSameFileStillPlayingGoesOnUntouched) {
    auto music = makeMusicLib();
    music->play("bgm", "title.ogg", 0, false);
    auto first = last();
    // play returns early when the channel's stored file equals the given name and its sound has
    // not ended; both must hold.
    music->play("bgm", "title.ogg", 0, false);
    EXPECT_EQ(engine->plays.size(), 1u);
    EXPECT_EQ(first->volumeCalls, 1);  // not even the volume is applied again
    EXPECT_FALSE(first->stopped);

    first->finished = true;  // once it has ended, it starts again
    music->play("bgm", "title.ogg", 0, false);
    EXPECT_EQ(engine->plays.size(), 2u);
    EXPECT_TRUE(first->stopped);

    // A name without its extension never equals the stored one: every call restarts.
    auto second = last();
    music->play("bgm", "title", 0, false);
    music->play("bgm", "title", 0, false);
    // Two plays from before plus one for each of these two calls.
    EXPECT_EQ(engine->plays.size(), 4u);
    EXPECT_TRUE(second->stopped);

    // Another file replaces the sound.
    auto fourth = last();
    music->play("bgm", "battle", 0, false);
    EXPECT_TRUE(fourth->stopped);
    EXPECT_EQ(engine->plays.back().path, "music/battle.ogg");
}

TEST_F(MusicLibTest, AMissingVoiceSilencesTheCharacter) {
    auto music = makeMusicLib();
    music->play("vrinsya", "r001", 0, false);
    auto voice = last();
    // The running voice is stopped although its successor has no file, so the character falls
    // silent. A missing file ends the game on the music and effect slots, but not here.
    music->play("vrinsya", "notrecorded", 0, false);
    EXPECT_TRUE(voice->stopped);
    EXPECT_EQ(engine->plays.size(), 1u);
    EXPECT_FALSE(music->isPlaying("vrinsya"));
    // 0 stands for a channel without a sound; one that has played to its end gives -1.
    EXPECT_EQ(music->getPlayPosition("vrinsya"), 0);
    // The name is kept, extension added, even though nothing was started.
    EXPECT_EQ(channel(*music, "vrinsya").file, "notrecorded.ogg");
}

TEST_F(MusicLibTest, AMutedChannelStartsPausedAndStillCountsAsPlaying) {
    config->setInt("music", "mute_bgm", 1);
    auto music = makeMusicLib();
    music->play("bgm", "title", 0, false);
    auto bgm = last();
    EXPECT_TRUE(bgm->paused);
    // Playing means not ended and not stopped, so a paused sound counts.
    EXPECT_TRUE(music->isPlaying("bgm"));

    // The last argument picks the mute: false is the ordinary one, which acts on the running sound
    // at once, and true is the battle mute.
    music->setMute("bgm", false, false);
    EXPECT_FALSE(bgm->paused);
    EXPECT_FALSE(music->isMute("bgm"));
    music->setMute("bgm", true, false);
    EXPECT_TRUE(bgm->paused);
    EXPECT_TRUE(music->isMute("bgm"));
}

TEST_F(MusicLibTest, TheBattleMuteDecidesOnlyForVoicesOfTheBattle) {
    config->setInt("battle", "mute_rinsya", 1);
    auto music = makeMusicLib();
    // The last argument marks a voice of the battle. For such a voice the battle mute decides
    // whether it starts paused, otherwise the ordinary mute does.
    music->play("vrinsya", "r001", 0, true);
    EXPECT_TRUE(last()->paused);
    music->play("vrinsya", "r001", 0, false);  // the same file still playing: untouched
    // Without this stop the next play would find r001 still running and leave the paused sound as
    // it is.
    music->stop("vrinsya");
    music->play("vrinsya", "r001", 0, false);
    EXPECT_FALSE(last()->paused);

    // Muting every voice of the battle touches neither sounds nor scenario voices.
    music->setMute("v", true, true);
    auto playing = last();
    // The battle mute is looked at when a voice starts, so r001 goes on sounding.
    EXPECT_FALSE(playing->paused);
    music->play("vkaede", "k001", 0, false);
    EXPECT_FALSE(last()->paused);
    // Clears k001 from its channel, or the battle play of the same file would be ignored.
    music->stop("v");
    music->play("vkaede", "k001", 0, true);
    EXPECT_TRUE(last()->paused);
    EXPECT_FALSE(music->isMute("vkaede"));
}

TEST_F(MusicLibTest, PrefixesReachEveryMatchingSlot) {
    auto music = makeMusicLib();
    music->play("bgm", "title", 0, false);
    music->play("se", "click.wav", 0, false);
    music->play("se2", "cancel", 0, false);
    music->play("vrinsya", "r001", 0, false);
    music->play("vkaede", "k001", 0, false);
    auto bgm = engine->sounds[0];
    auto se = engine->sounds[1];
    auto se2 = engine->sounds[2];
    auto rinsya = engine->sounds[3];

    // Sets all three voice slots; "voice" has no sound and just keeps the number for later.
    music->setVolume("v", 40);
    for (const char* slot : {"voice", "vrinsya", "vkaede"}) {
        EXPECT_EQ(music->getVolume(slot), 40) << slot;
    }
    EXPECT_FLOAT_EQ(rinsya->volume, 0.4f);
    EXPECT_EQ(music->getVolume("bgm"), 70);
    // Reaches se and se2, and 150 becomes 100 on both.
    music->setVolume("se", 150);  // cut to the range
    EXPECT_EQ(music->getVolume("se2"), 100);
    EXPECT_FLOAT_EQ(se2->volume, 1.0f);

    music->stop("v");
    EXPECT_TRUE(rinsya->stopped);
    EXPECT_FALSE(music->isPlaying("v"));
    // The empty prefix asks whether any slot plays, and bgm still does.
    EXPECT_TRUE(music->isPlaying(""));
    EXPECT_EQ(channel(*music, "vrinsya").file, "r001.ogg");  // the name stays
    music->stop("se");
    EXPECT_TRUE(se->stopped && se2->stopped);
    EXPECT_FALSE(bgm->stopped);
    music->stopAll();
    EXPECT_TRUE(bgm->stopped);
    EXPECT_FALSE(music->isPlaying(""));
}

TEST_F(MusicLibTest, ResumingLeavesMutedSoundsPaused) {
    config->setInt("music", "mute_se", 1);
    auto music = makeMusicLib();
    music->play("bgm", "title", 0, false);
    music->play("se", "click.wav", 0, false);
    auto bgm = engine->sounds[0];
    auto se = engine->sounds[1];
    music->setPaused("", true);
    EXPECT_TRUE(bgm->paused && se->paused);
    // Resuming asks each channel's mute again, so se stays paused while bgm goes on.
    music->setPaused("", false);
    EXPECT_FALSE(bgm->paused);
    EXPECT_TRUE(se->paused);
}

TEST_F(MusicLibTest, PositionsAndLengths) {
    auto music = makeMusicLib();
    music->play("vkaede", "k001", 0, false);
    auto voice = last();
    voice->position = 250;
    voice->length = 1800;
    struct Case {
        const char* slot;
        int position;
        int length;
    };
    // An unknown slot and a slot that has not played both give 0 for position and length.
    for (const Case& c : {Case{"nosuch", 0, 0}, Case{"bgm", 0, 0}, Case{"vkaede", 250, 1800}}) {
        EXPECT_EQ(music->getPlayPosition(c.slot), c.position) << c.slot;
        EXPECT_EQ(music->getPlayLength(c.slot), c.length) << c.slot;
    }
    // Once the sound has ended the position turns to -1, while the length can still be read.
    voice->finished = true;
    EXPECT_EQ(music->getPlayPosition("vkaede"), -1);
    EXPECT_EQ(music->getPlayLength("vkaede"), 1800);
}

TEST_F(MusicLibTest, ASaveKeepsTheLoopedMusicAndALoadRestartsIt) {
    auto music = makeMusicLib();
    music->play("bgm", "title", 0, false);
    music->play("se", "click.wav", 0, false);
    music->play("vrinsya", "r001", 0, false);
    auto oldBgm = engine->sounds[0];
    auto se = engine->sounds[1];
    oldBgm->position = 4000;

    std::vector<char> block;
    music->saveData(block, nullptr);
    // A four-byte count, low byte first, then slot and file as zero-ended texts: 4 + 4 + 10 = 18
    // bytes. The length is passed because the text holds zeros. The effect and the voice do not
    // loop and are left out.
    EXPECT_EQ(std::string(block.begin(), block.end()), std::string("\x01\0\0\0bgm\0title.ogg\0", 18));

    BinaryReader reader(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(music->loadData(reader, 27, nullptr), 0);
    EXPECT_EQ(reader.cursor, static_cast<int>(block.size()));
    // Loading stops every slot before it plays the saved ones. Otherwise the unchanged title.ogg
    // would count as still playing and go on from 4000 instead of 0.
    EXPECT_TRUE(se->stopped);
    EXPECT_TRUE(oldBgm->stopped);
    auto newBgm = last();
    EXPECT_EQ(newBgm->path, "music/title.ogg");
    EXPECT_TRUE(newBgm->looped);
    EXPECT_EQ(music->getPlayPosition("bgm"), 0);
    EXPECT_FALSE(music->isPlaying("v"));

    // Music that has ended is not saved.
    newBgm->finished = true;
    block.clear();
    music->saveData(block, nullptr);
    // Nothing looped is running, so only a count of zero is written.
    EXPECT_EQ(std::string(block.begin(), block.end()), std::string(4, '\0'));
}

TEST_F(MusicLibTest, ADamagedMusicBlockChangesNothing) {
    auto music = makeMusicLib();
    music->play("se", "click.wav", 0, false);
    const std::string blocks[] = {
        std::string("\xff\xff\xff\xff", 4),             // a negative count
        std::string("\x02\0\0\0bgm\0title.ogg\0", 18),  // fewer pairs than counted
        std::string("\x01\0\0\0bgm\0title.ogg", 17),    // a text without its end
        std::string("\x01\0\0", 3),                     // no whole count
        std::string("\xff\xff\xff\x7f", 4),             // a count the block cannot hold
    };
    // All blocks go to the same MusicLib, each with a fresh reader. A refused block must return -1
    // before any sound is stopped or started, or the effect would no longer be playing for the
    // next one.
    for (const std::string& block : blocks) {
        BinaryReader reader(block.data(), static_cast<int>(block.size()));
        EXPECT_EQ(music->loadData(reader, 27, nullptr), -1);
        EXPECT_EQ(engine->plays.size(), 1u);
        EXPECT_TRUE(music->isPlaying("se"));
    }
}

TEST_F(MusicLibTest, VolumesAreStoredWhenTheChannelsGo) {
    auto music = makeMusicLib();
    music->play("vrinsya", "r001", 0, false);
    auto voice = last();
    music->setVolume("vrinsya", 35);
    music->setVolume("voice", 12);
    music->setVolume("bgm", 55);
    // Destroying the MusicLib stops its sounds and writes the volumes, so the config has to
    // outlive it.
    music.reset();
    EXPECT_TRUE(voice->stopped);
    struct Stored {
        const char* key;
        int volume;
    };
    // Unchanged channels are written too, as kaede's 50 and se2's 60 show. The -1 is the default
    // given to getInt: no key is made from the slot name vrinsya.
    for (const Stored& s : {Stored{"volume_rinsya", 35}, Stored{"volume_voice", 12}, Stored{"volume_bgm", 55},
                            Stored{"volume_kaede", 50}, Stored{"volume_se2", 60}, Stored{"volume_vrinsya", -1}}) {
        EXPECT_EQ(config->getInt("music", s.key, -1), s.volume) << s.key;
    }
}

TEST_F(MusicLibTest, SystemSoundsAndVoicesReachTheirSlots) {
    const std::string text = "[all]\n[effect]\nclick=click.wav\ncancel=cancel\n[select]\nclick=\n";
    TextProperty table(text.data(), text.size());
    auto music = makeMusicLib();
    // playSystemSound and playVoice work through these globals; the fixture puts them back after
    // the test.
    g_soundTable = &table;
    g_musicLib = music.get();

    playSystemSound("effect", "click");
    auto click = last();
    EXPECT_EQ(engine->plays.back().path, "music/click.wav");
    playSystemSound("effect", "cancel");  // the one effect slot: it replaces the click
    EXPECT_EQ(engine->plays.back().path, "music/cancel.ogg");
    EXPECT_TRUE(click->stopped);
    for (const auto& [section, key] :
         {std::pair{"menu", "click"}, std::pair{"select", "click"}, std::pair{"all", ""}}) {
        // A missing section, a blank file name and an empty key each end without a sound.
        playSystemSound(section, key);
    }
    EXPECT_EQ(engine->plays.size(), 2u);

    music->setMute("v", true, true);
    // playVoice adds the "v" to the character's key and does not play as a voice of the battle, so
    // the battle mute set above has no effect.
    playVoice("kaede", "k001", 0);
    EXPECT_EQ(engine->plays.back().path, "voice/k001.ogg");
    EXPECT_FALSE(last()->paused);
}

TEST_F(MusicLibTest, WithoutAChannelTableNothingPlays) {
    // Must come before makeMusicLib, which reads the table. Without channels even the empty prefix
    // matches nothing.
    std::filesystem::remove(dir.path() / "data/voice.csv");
    auto music = makeMusicLib();
    music->play("bgm", "title", 0, false);
    EXPECT_TRUE(engine->plays.empty());
    EXPECT_TRUE(music->findChannels("").empty());
}

using MusicLibDeathTest = MusicLibTest;

TEST_F(MusicLibDeathTest, AMusicFileTheEngineCannotPlayEndsTheGame) {
    // In this style the child process runs the test again from its start, so it builds its own
    // MusicLib.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto music = makeMusicLib();
    engine->undecodable.insert("music/title.ogg");
    struct Case {
        const char* slot;
        const char* file;
        const char* message;
    };
    // An empty name turns into ".ogg", the second file does not exist, and the third exists but
    // cannot be decoded; all end with the same message. The texts are regular expressions, hence
    // the escaped dots.
    for (const Case& c : {Case{"bgm", "", "Music File not found:music/\\.ogg"},
                          Case{"se", "nothere.wav", "Music File not found:music/nothere\\.wav"},
                          Case{"se2", "title", "Music File not found:music/title\\.ogg"}}) {
        EXPECT_EXIT(music->play(c.slot, c.file, 0, false), testing::ExitedWithCode(1), c.message) << c.file;
    }
}

}  // namespace
