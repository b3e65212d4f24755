#pragma once
// Helpers for the sound tests: in-memory and folder file factories for the
// engine, the environment of SDL's "disk" output driver, and what the tests
// measure in the output it writes.
#include "platform/audio/Engine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Reads a byte string; hands out at most `piece` bytes per read (0: no limit).
class MemoryReader : public audio::FileReader {
public:
    MemoryReader(std::string name, std::string bytes, int piece = 0);
    int read(void* buffer, int n) override;
    bool seek(std::int64_t offset, bool relative) override;
    std::int64_t getSize() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    std::int64_t getPos() const override { return m_pos; }
    const std::string& getFileName() const override { return m_name; }

private:
    std::string m_name;
    std::string m_bytes;
    int m_piece;
    std::int64_t m_pos = 0;
};

// Serves files by name from a map; unknown names cannot be opened.
class MemoryFactory : public audio::FileFactory {
public:
    std::unique_ptr<audio::FileReader> createFileReader(const std::string& name) override;
    std::map<std::string, std::string> files;
    int piece = 0;
    std::vector<std::string> opened;
};

std::string readFile(const std::string& path);
// A fixture of tests/fixtures/audio.
std::string fixture(const std::string& name);

// Points SDL's audio at the "disk" driver writing to a fresh file while it lives.
class DiskOutput {
public:
    DiskOutput();
    ~DiskOutput();
    const std::string& path() const { return m_path; }
    // The 16-bit samples written so far (read after the engine is gone).
    std::vector<std::int16_t> samples() const;

private:
    std::string m_path;
    std::string m_oldDriver;
    bool m_hadDriver;
};

// Sets SDL_AUDIODRIVER while it lives.
class AudioDriverEnv {
public:
    explicit AudioDriverEnv(const char* driver);
    ~AudioDriverEnv();

private:
    std::string m_old;
    bool m_had;
};

// Milliseconds from the first to the last sample louder than the threshold
// (0 for silence), for interleaved 16-bit output.
int audibleMs(const std::vector<std::int16_t>& samples, int frequency, int channels, int threshold = 200);
// The lengths in ms of the audible stretches of the output, split where it is
// silent for at least gapMs.
std::vector<int> audibleRuns(const std::vector<std::int16_t>& samples, int frequency, int channels, int gapMs = 40,
                             int threshold = 200);
int peak(const std::vector<std::int16_t>& samples);

// Polls the condition every few milliseconds; false when it stays unmet for the limit.
bool waitUntil(const std::function<bool()>& condition, int limitMs = 5000);
void sleepMs(int ms);

}  // namespace testsupport
