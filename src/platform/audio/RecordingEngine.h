#pragma once
// An engine that plays nothing and records what it was asked to do, for tests.
// Its sounds keep the state the game gave them (volume, pause, stop) and let the
// test decide the rest (finished, position, length).
#include "platform/audio/Engine.h"

#include <set>

namespace audio {

class RecordingSound final : public Sound {
public:
    RecordingSound(std::string path, bool looped, bool paused)
        : path(std::move(path)), looped(looped), paused(paused) {}

    void setVolume(float v) override {
        volume = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        ++volumeCalls;
    }
    float getVolume() const override { return volume; }
    void setIsPaused(bool p) override { paused = p; }
    bool getIsPaused() const override { return paused; }
    void stop() override { stopped = true; }
    bool isFinished() const override { return stopped || finished; }
    bool isLooped() const override { return looped; }
    int getPlayPosition() const override { return isFinished() ? -1 : position; }
    int getPlayLength() const override { return length; }

    const std::string path;
    const bool looped;
    // Set by the game.
    float volume = 1.0f;
    int volumeCalls = 0;
    bool paused;
    bool stopped = false;
    // Set by the test.
    bool finished = false;
    int position = 0;
    int length = 1000;
};

class RecordingEngine final : public Engine {
public:
    struct Play {
        std::string path;
        bool looped;
        bool startPaused;
        StreamMode mode;
    };

    // With a file factory, each sound's file is opened through it and read
    // whole (a file it cannot open fails as with the real engine); names in
    // undecodable fail as files that open but cannot be decoded.
    void addFileFactory(std::shared_ptr<FileFactory> f) override { factory = std::move(f); }

    std::shared_ptr<Sound> play2D(const std::string& path, bool looped, bool startPaused,
                                  StreamMode mode = StreamMode::Auto) override;

    OutputInfo getOutputInfo() const override {
        OutputInfo info;
        info.driver = "recording";
        info.note = "sounds are recorded, not played";
        return info;
    }
    std::string getLastError() const override { return lastError; }

    // The sound most recently handed out for a path (null when none).
    std::shared_ptr<RecordingSound> lastSound(const std::string& path) const;

    std::shared_ptr<FileFactory> factory;
    std::set<std::string> undecodable;
    std::vector<Play> plays;
    std::vector<std::shared_ptr<RecordingSound>> sounds;
    std::vector<std::string> bytesRead;  // the bytes of each file read through the factory
    std::string lastError;
};

}  // namespace audio
