#pragma once
// A small sound engine: one engine per process, sounds played from files that
// the engine opens through the game's file factory, each sound with its own
// volume, loop, pause, stop, finished state, play position and length.
//
// The engine and its sounds are used from one thread (the game's main thread).
// Mixing and the streaming of music run on the mixer's own thread, which also
// reads the music's file reader; every other file read happens on the calling
// thread while a sound is created.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

// Reads one file for the engine. Positions are byte offsets from the start of
// the file; a read at or past the end reads nothing.
class FileReader {
public:
    virtual ~FileReader() = default;
    // Copies up to n bytes into buffer; returns how many were read (never < 0).
    virtual int read(void* buffer, int n) = 0;
    // relative: move by offset from the current position; else go to offset.
    // False when the new position would lie before the start.
    virtual bool seek(std::int64_t offset, bool relative) = 0;
    virtual std::int64_t getSize() const = 0;
    virtual std::int64_t getPos() const = 0;
    virtual const std::string& getFileName() const = 0;
};

// Turns the names given to play2D into readers; null when the file cannot be opened.
class FileFactory {
public:
    virtual ~FileFactory() = default;
    virtual std::unique_ptr<FileReader> createFileReader(const std::string& name) = 0;
};

// A sound handed out by the engine. Dropping the last handle stops it.
class Sound {
public:
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    virtual ~Sound() = default;

    virtual void setVolume(float volume) = 0;  // 0.0 (silent) to 1.0 (full); cut to that range
    virtual float getVolume() const = 0;
    virtual void setIsPaused(bool paused) = 0;
    virtual bool getIsPaused() const = 0;
    virtual void stop() = 0;              // ends the sound for good: it is finished
    virtual bool isFinished() const = 0;  // played to its end, or stopped
    virtual bool isLooped() const = 0;
    virtual int getPlayPosition() const = 0;  // ms from the start (within the current loop); -1 once finished
    virtual int getPlayLength() const = 0;    // ms; -1 when the length cannot be known
};

// How a sound is decoded: streamed from its reader while it plays, or decoded
// whole when it is created. Auto streams looped sounds (music) and decodes the rest.
enum class StreamMode { Auto, Stream, Preload };

// Output driver numbers, as kept in the game's settings.
enum Driver : int {
    DriverAutomatic = 0,  // the system's sound output
    DriverNull = 1,       // no output: sounds play silently, in real time
};

struct OutputInfo {
    std::string driver;    // the output driver in use ("none" without a mixer)
    bool audible = false;  // false when sounds play silently
    int frequency = 0;     // mixing rate in Hz
    int channels = 0;      // output channels
    std::string note;      // why the output is silent, when it is
};

class Engine {
public:
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    virtual ~Engine() = default;

    // Every file the engine opens is opened through this factory.
    virtual void addFileFactory(std::shared_ptr<FileFactory> factory) = 0;
    // Null when the file cannot be opened or decoded (getLastError says why).
    virtual std::shared_ptr<Sound> play2D(const std::string& path, bool looped, bool startPaused,
                                          StreamMode mode = StreamMode::Auto) = 0;
    virtual OutputInfo getOutputInfo() const = 0;
    virtual std::string getLastError() const = 0;
};

// The engine over the system's mixer. There is one at a time: while one lives,
// a second is made silent. Without a usable output device (or with DriverNull)
// the engine plays every sound silently in real time, so the game runs on.
std::unique_ptr<Engine> createEngine(int driver);

// Names of the sound output devices the system reports (for the log).
std::vector<std::string> listOutputDevices();

}  // namespace audio
