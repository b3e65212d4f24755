// The sound channels on the system's engine, heard through SDL's "disk"
// driver, playing sounds packed in an archive.
#include "PackWriter.h"
#include "sound_fixture.h"
#include "support/platform/audio_support.h"

namespace {

using namespace testsupport;

using MusicOutput = SoundWorld;

TEST_F(MusicOutput, ArchivedSoundsAreHeardForTheirLengthAndMusicStreams) {
    write("data/voice.csv", "BGM,bgm,0,100,,1,0\nSE,se,0,100,,1,0\n");
    pack::PackWriter writer;
    for (const char* name : {"tone.ogg", "tone.wav"}) {
        const std::string bytes = fixture(name);
        writer.add(name, testsupport::Bytes(bytes.begin(), bytes.end()));
    }
    writer.write(dir.path() / "music.pck");
    ASSERT_TRUE(g_fileManager.addCategory("music", "music.pck", true, false, true));

    DiskOutput disk;
    {
        MusicLib music;
        for (const char* file : {"tone.wav", "tone"}) {  // "tone" is the OGG
            music.play("se", file, 0, false);
            EXPECT_NEAR(music.getPlayLength("se"), 500, 2) << file;
            EXPECT_TRUE(waitUntil([&] { return !music.isPlaying("se"); })) << file;
            sleepMs(200);  // a silent gap between the two
        }
        // Music is streamed from the archive and loops.
        music.play("bgm", "tone", 0, false);
        EXPECT_NEAR(music.getPlayLength("bgm"), 500, 2);
        int last = 0;
        EXPECT_TRUE(waitUntil([&] {
            const int now = music.getPlayPosition("bgm");
            const bool wrapped = now < last;
            last = now;
            return wrapped;
        }));
        EXPECT_TRUE(waitUntil([&] { return music.getPlayPosition("bgm") >= 150; }));  // into the second round
        EXPECT_TRUE(music.isPlaying("bgm"));
        music.stopAll();
    }
    // The disk driver takes the mixer's format as asked: 44.1 kHz, stereo, 16 bits.
    const std::vector<int> runs = audibleRuns(disk.samples(), 44100, 2);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NEAR(runs[0], 500, 25);
    EXPECT_NEAR(runs[1], 500, 25);
    EXPECT_GT(runs[2], 600);
}

}  // namespace
