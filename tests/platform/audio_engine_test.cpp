// The sound engine over the system mixer, heard through SDL's "disk" driver
// (which writes the mixed output to a file) and the silent "dummy" driver.
#include "platform/audio/Engine.h"
#include "support/platform/audio_support.h"

#include <gtest/gtest.h>

using namespace testsupport;
using audio::StreamMode;

namespace {

// The factory is shared, so a test can keep its own pointer and look at what was opened after
// giving it to an engine.
std::shared_ptr<MemoryFactory> fixtureFactory(int piece = 0) {
    auto factory = std::make_shared<MemoryFactory>();
    factory->files["music/tone.wav"] = fixture("tone.wav");  // 0.5 s, 440 Hz, half scale
    factory->files["music/tone.ogg"] = fixture("tone.ogg");  // 0.5 s, 660 Hz, half scale
    factory->files["music/notsound.wav"] = fixture("notsound.wav");
    factory->piece = piece;
    return factory;
}

// What one playback left in the output file, with the format needed to turn sample counts into
// milliseconds. If the sound cannot be started, samples stays empty and the numbers stay 0.
struct Heard {
    std::vector<std::int16_t> samples;
    int frequency = 0;
    int channels = 0;
    int lengthMs = 0;
};

// Plays one file to its end on the disk driver and returns what was written.
Heard playToEnd(const std::string& path, StreamMode mode, float volume, int piece = 0) {
    Heard heard;
    DiskOutput disk;
    {
        // The engine lives only in this block, so it is gone, and its output closed, before
        // disk.samples() reads the file. DiskOutput is created first because the automatic driver
        // choice is expected to come out as "disk".
        auto engine = audio::createEngine(audio::DriverAutomatic);
        const audio::OutputInfo info = engine->getOutputInfo();
        EXPECT_EQ(info.driver, "disk");
        EXPECT_TRUE(info.audible);
        engine->addFileFactory(fixtureFactory(piece));
        // Started paused so that the volume is set before anything is mixed. Otherwise the first
        // samples could go out at full volume and spoil the peak of 0 expected for volume 0.
        auto sound = engine->play2D(path, false, true, mode);
        if (!sound) {
            ADD_FAILURE() << engine->getLastError();
            return heard;
        }
        sound->setVolume(volume);
        sound->setIsPaused(false);
        heard.lengthMs = sound->getPlayLength();
        EXPECT_TRUE(waitUntil([&] { return sound->isFinished(); })) << path;
        // A finished sound has no position and reports -1, not its length.
        EXPECT_EQ(sound->getPlayPosition(), -1);
        heard.frequency = info.frequency;
        heard.channels = info.channels;
    }
    heard.samples = disk.samples();
    return heard;
}

struct PlayCase {
    const char* path;
    StreamMode mode;
    int piece;  // bytes per read the file reader hands out (0: as many as asked)
};

class EngineOutput : public testing::TestWithParam<PlayCase> {};

TEST_P(EngineOutput, WritesTheWholeSoundAndNoMore) {
    const PlayCase& c = GetParam();
    const Heard heard = playToEnd(c.path, c.mode, 1.0f, c.piece);
    EXPECT_NEAR(heard.lengthMs, 500, 2);
    EXPECT_GT(peak(heard.samples), 12000);  // half scale, not silence
    // Catches a cut-off end as well as sound added after it: half a second has to come out as 475
    // to 525 ms.
    EXPECT_NEAR(audibleMs(heard.samples, heard.frequency, heard.channels), 500, 25);
}

// The last two cases hand out at most 7 bytes per read, so loading and streaming must go on asking
// and not take a short read for the end of the file.
INSTANTIATE_TEST_SUITE_P(Files, EngineOutput,
                         testing::Values(PlayCase{"music/tone.wav", StreamMode::Preload, 0},
                                         PlayCase{"music/tone.ogg", StreamMode::Preload, 0},
                                         PlayCase{"music/tone.ogg", StreamMode::Stream, 0},
                                         PlayCase{"music/tone.wav", StreamMode::Stream, 0},
                                         PlayCase{"music/tone.ogg", StreamMode::Stream, 7},
                                         PlayCase{"music/tone.wav", StreamMode::Preload, 7}));

TEST(Engine, VolumeScalesTheOutput) {
    struct Case {
        const char* path;
        StreamMode mode;
    };
    for (const Case& c : {Case{"music/tone.wav", StreamMode::Preload}, Case{"music/tone.ogg", StreamMode::Stream}}) {
        const int full = peak(playToEnd(c.path, c.mode, 1.0f).samples);
        const int quarter = peak(playToEnd(c.path, c.mode, 0.25f).samples);
        const Heard none = playToEnd(c.path, c.mode, 0.0f);
        // Stops on a silent full run, since the next line divides by this peak and the check for
        // volume 0 would prove nothing.
        ASSERT_GT(full, 0) << c.path;
        // The ratio is compared, not the level, so the loudness of the decoded file itself does
        // not matter.
        EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.02) << c.path;
        EXPECT_EQ(peak(none.samples), 0) << c.path;
    }
}

// Gives a test a running engine with the fixture files on the silent driver, for checks on state
// and position where the mixed output is not needed.
class EngineOnDummy : public testing::Test {
protected:
    void SetUp() override {
        engine = audio::createEngine(audio::DriverAutomatic);
        engine->addFileFactory(fixtureFactory());
    }
    // Set up with the fixture, before SetUp creates the engine, and destroyed after it, because
    // members go in reverse order of declaration.
    AudioDriverEnv env{"dummy"};
    std::unique_ptr<audio::Engine> engine;
};

TEST_F(EngineOnDummy, PausedSoundsHoldTheirPlace) {
    for (StreamMode mode : {StreamMode::Preload, StreamMode::Stream}) {
        auto sound = engine->play2D("music/tone.ogg", false, true, mode);
        ASSERT_TRUE(sound) << engine->getLastError();
        EXPECT_TRUE(sound->getIsPaused());
        sleepMs(100);
        EXPECT_FALSE(sound->isFinished());
        EXPECT_EQ(sound->getPlayPosition(), 0);

        sound->setIsPaused(false);
        // Waits until the sound is well under way, so that a pause that fell back to the start
        // would show as a changed position.
        ASSERT_TRUE(waitUntil([&] { return sound->getPlayPosition() >= 100; }));
        sound->setIsPaused(true);
        // Read after pausing; read before, it could still move on and differ from the later value.
        const int held = sound->getPlayPosition();
        sleepMs(100);
        EXPECT_EQ(sound->getPlayPosition(), held);
        EXPECT_FALSE(sound->isFinished());

        sound->setIsPaused(false);
        EXPECT_TRUE(waitUntil([&] { return sound->isFinished(); }));
    }
}

TEST_F(EngineOnDummy, LoopedSoundsPlayOnUntilStopped) {
    for (StreamMode mode : {StreamMode::Preload, StreamMode::Stream}) {
        auto sound = engine->play2D("music/tone.wav", true, false, mode);
        ASSERT_TRUE(sound) << engine->getLastError();
        EXPECT_TRUE(sound->isLooped());
        // Past the end of the first round the position has started again.
        int last = 0;
        // A position below the previous reading marks a new round, for example 20 after 480. last
        // lives outside the lambda because waitUntil calls it repeatedly.
        ASSERT_TRUE(waitUntil([&] {
            const int now = sound->getPlayPosition();
            const bool wrapped = now < last;
            last = now;
            return wrapped;
        }));
        // The -1 of a finished sound would count as a drop too, so this check tells a new round
        // from an end.
        EXPECT_FALSE(sound->isFinished());
        EXPECT_LT(sound->getPlayPosition(), sound->getPlayLength());
        sound->stop();
        EXPECT_TRUE(sound->isFinished());
        EXPECT_EQ(sound->getPlayPosition(), -1);
    }
}

TEST_F(EngineOnDummy, ASecondLoopedSoundPlaysBesideTheStreamedOne) {
    // Neither call names a mode, so both take the engine's default. The second loop must neither
    // be refused nor displace the first.
    auto first = engine->play2D("music/tone.ogg", true, false);
    auto second = engine->play2D("music/tone.wav", true, false);
    ASSERT_TRUE(first && second) << engine->getLastError();
    ASSERT_TRUE(waitUntil([&] { return first->getPlayPosition() > 50 && second->getPlayPosition() > 50; }));
    first->stop();
    EXPECT_TRUE(first->isFinished());
    EXPECT_FALSE(second->isFinished());
    // The stream is free again for the next music.
    auto third = engine->play2D("music/tone.ogg", true, false, StreamMode::Stream);
    ASSERT_TRUE(third);
    EXPECT_TRUE(waitUntil([&] { return third->getPlayPosition() > 50; }));
}

TEST_F(EngineOnDummy, FilesThatCannotBePlayedGiveNoSound) {
    struct Case {
        const char* path;
        StreamMode mode;
        const char* error;
    };
    for (const Case& c : {Case{"music/missing.ogg", StreamMode::Preload, "cannot open music/missing.ogg"},
                          Case{"music/notsound.wav", StreamMode::Preload, "cannot decode music/notsound.wav"},
                          Case{"music/notsound.wav", StreamMode::Stream, "cannot decode music/notsound.wav"}}) {
        EXPECT_EQ(engine->play2D(c.path, false, false, c.mode), nullptr) << c.path;
        // Searched for as a part of the text, so the engine may add details. Preloading and
        // streaming have to give the same message for a file that does not decode.
        EXPECT_NE(engine->getLastError().find(c.error), std::string::npos) << engine->getLastError();
    }
    auto bare = audio::createEngine(audio::DriverNull);  // a second engine, without a factory
    EXPECT_EQ(bare->play2D("music/tone.ogg", false, false), nullptr);
}

TEST_F(EngineOnDummy, SoundsOutliveTheirEngineHarmlessly) {
    auto sound = engine->play2D("music/tone.ogg", true, false);
    auto chunk = engine->play2D("music/tone.wav", true, false);
    ASSERT_TRUE(sound && chunk);
    // The handles are kept past the engine's end. Even looped sounds must then count as finished,
    // and the calls below must neither fail nor bring them back.
    engine.reset();
    for (const auto& s : {sound, chunk}) {
        EXPECT_TRUE(s->isFinished());
        s->setIsPaused(false);
        s->setVolume(0.5f);
        s->stop();
        EXPECT_EQ(s->getPlayPosition(), -1);
    }
}

TEST(Engine, NullDriverPlaysSilentlyInRealTime) {
    DiskOutput disk;  // the system output that the null driver must leave alone
    auto engine = audio::createEngine(audio::DriverNull);
    const audio::OutputInfo info = engine->getOutputInfo();
    EXPECT_FALSE(info.audible);
    EXPECT_EQ(info.driver, "dummy");
    EXPECT_FALSE(info.note.empty());
    engine->addFileFactory(fixtureFactory());
    auto sound = engine->play2D("music/tone.wav", false, false);
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->isFinished());
    // Not finished just after the start but finished later: time passes for a silent sound too, so
    // code that waits for its end is not held up.
    EXPECT_TRUE(waitUntil([&] { return sound->isFinished(); }));
    EXPECT_TRUE(readFile(disk.path()).empty());
}

TEST(Engine, ASecondEngineIsSilentAndStillOpensItsFiles) {
    AudioDriverEnv env("dummy");
    auto first = audio::createEngine(audio::DriverAutomatic);
    // The first engine still exists, so this one gets no driver; it explains that in its note and
    // still accepts play calls.
    auto second = audio::createEngine(audio::DriverAutomatic);
    EXPECT_EQ(first->getOutputInfo().driver, "dummy");
    EXPECT_EQ(second->getOutputInfo().driver, "none");
    EXPECT_FALSE(second->getOutputInfo().note.empty());

    auto factory = fixtureFactory();
    second->addFileFactory(factory);
    EXPECT_EQ(second->play2D("music/missing.ogg", false, false), nullptr);
    auto once = second->play2D("music/tone.ogg", false, false);
    auto looped = second->play2D("music/tone.ogg", true, false);
    ASSERT_TRUE(once && looped);
    // Without output, a sound played once is over immediately, while a looped one counts as
    // playing until it is stopped.
    EXPECT_TRUE(once->isFinished());
    EXPECT_FALSE(looped->isFinished());
    looped->stop();
    EXPECT_TRUE(looped->isFinished());
    // Three play calls, three openings: the missing file counts as an attempt, and the second use
    // of tone.ogg opens it again.
    EXPECT_EQ(factory->opened.size(), 3u);
}

}  // namespace
