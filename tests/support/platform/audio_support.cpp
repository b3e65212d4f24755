/*
 * Feeds the engine sound files held in memory and turns what it plays into numbers a test can
 * check. MemoryFactory looks a name up and hands out a MemoryReader over its own copy of the
 * bytes. DiskOutput and AudioDriverEnv work through environment variables of the whole process, so
 * they must be created before SDL opens its audio and end in reverse order when nested. The
 * samples DiskOutput reads back go to audibleMs, audibleRuns and peak.
 */
#include "support/platform/audio_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

MemoryReader::MemoryReader(std::string name, std::string bytes, int piece)
    : m_name(std::move(name)), m_bytes(std::move(bytes)), m_piece(piece) {}

int MemoryReader::read(void* buffer, int n) {
    // A seek may have gone past the end, which would make this negative; zero then makes the read
    // return 0, as at the end of a file.
    const std::int64_t left = std::max<std::int64_t>(0, getSize() - m_pos);
    std::int64_t count = std::min<std::int64_t>(std::max(n, 0), left);
    // With 10 bytes and a piece of 4, reads of 100 return 4, 4, 2 and then 0, so callers must cope
    // with short reads.
    if (m_piece > 0) {
        count = std::min<std::int64_t>(count, m_piece);
    }
    if (count > 0) {
        std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<size_t>(count));
        m_pos += count;
    }
    return static_cast<int>(count);
}

bool MemoryReader::seek(std::int64_t offset, bool relative) {
    const std::int64_t target = relative ? m_pos + offset : offset;
    // A refused seek leaves the position as it was; a target past the end is accepted.
    if (target < 0) {
        return false;
    }
    m_pos = target;
    return true;
}

std::unique_ptr<audio::FileReader> MemoryFactory::createFileReader(const std::string& name) {
    // Noted before the lookup, so names that could not be opened are in the list too.
    opened.push_back(name);
    auto it = files.find(name);
    if (it == files.end()) {
        return nullptr;
    }
    return std::make_unique<MemoryReader>(name, it->second, piece);
}

// A file that is missing or cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string fixture(const std::string& name) { return readFile(std::string(MIREVA_FIXTURES) + "/audio/" + name); }

namespace {
int g_diskCount = 0;

// Keeps a variable that was set to an empty string apart from one that was not set at all.
void setOrUnset(const char* name, bool had, const std::string& value) {
    if (had) {
        setenv(name, value.c_str(), 1);
    } else {
        unsetenv(name);
    }
}
}  // namespace

DiskOutput::DiskOutput() {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter keeps two outputs of one process apart even when the clock gives both the same
    // stamp.
    m_path = testing::TempDir() + "audio_disk_" + std::to_string(stamp) + "_" + std::to_string(++g_diskCount) + ".raw";
    std::remove(m_path.c_str());
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // The value is copied into a string because the setenv below may invalidate the pointer from
    // getenv.
    m_hadDriver = old != nullptr;
    m_oldDriver = old != nullptr ? old : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", m_path.c_str(), 1);
}

DiskOutput::~DiskOutput() {
    setOrUnset("SDL_AUDIODRIVER", m_hadDriver, m_oldDriver);
    unsetenv("SDL_DISKAUDIOFILE");
    std::remove(m_path.c_str());
}

std::vector<std::int16_t> DiskOutput::samples() const {
    const std::string bytes = readFile(m_path);
    // Halving drops an odd last byte, so a half-written sample is never copied.
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

AudioDriverEnv::AudioDriverEnv(const char* driver) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    m_had = old != nullptr;
    m_old = old != nullptr ? old : "";
    setenv("SDL_AUDIODRIVER", driver, 1);
}

AudioDriverEnv::~AudioDriverEnv() { setOrUnset("SDL_AUDIODRIVER", m_had, m_old); }

int audibleMs(const std::vector<std::int16_t>& samples, int frequency, int channels, int threshold) {
    long first = -1;
    long last = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(static_cast<int>(samples[i])) > threshold) {
            if (first < 0) {
                first = static_cast<long>(i);
            }
            last = static_cast<long>(i);
        }
    }
    if (first < 0 || frequency <= 0 || channels <= 0) {
        return 0;
    }
    // The positions count single samples, so they are divided down to frames, and both ends are
    // included. In stereo at 44100 Hz, first 10 and last 8829 give 8819 / 2 + 1 = 4410 frames,
    // which is 100 ms.
    const long frames = (last - first) / channels + 1;
    return static_cast<int>(frames * 1000 / frequency);
}

std::vector<int> audibleRuns(const std::vector<std::int16_t>& samples, int frequency, int channels, int gapMs,
                             int threshold) {
    std::vector<int> runs;
    if (frequency <= 0 || channels <= 0) {
        return runs;
    }
    const long gapFrames = static_cast<long>(gapMs) * frequency / 1000;
    long first = -1;
    long last = -1;
    // Samples after the last whole frame are left out, which keeps the channel loop inside the
    // vector.
    const long frames = static_cast<long>(samples.size()) / channels;
    for (long f = 0; f < frames; ++f) {
        bool loud = false;
        for (int c = 0; c < channels; ++c) {
            loud = loud || std::abs(static_cast<int>(samples[f * channels + c])) > threshold;
        }
        if (!loud) {
            continue;
        }
        // The distance is one more than the number of silent frames between. At 44100 Hz a gap of
        // 40 ms is 1764 frames: loud frames 0 and 1765 have exactly 1764 silent ones between them
        // and are split.
        if (first >= 0 && f - last > gapFrames) {
            runs.push_back(static_cast<int>((last - first + 1) * 1000 / frequency));
            first = -1;
        }
        if (first < 0) {
            first = f;
        }
        last = f;
    }
    // A stretch is stored only when a later loud frame follows its gap, so the last one is still
    // open here.
    if (first >= 0) {
        runs.push_back(static_cast<int>((last - first + 1) * 1000 / frequency));
    }
    return runs;
}

// Gives 0 for no samples and up to 32768, one more than a positive sample can hold.
int peak(const std::vector<std::int16_t>& samples) {
    int best = 0;
    for (std::int16_t s : samples) {
        best = std::max(best, std::abs(static_cast<int>(s)));
    }
    return best;
}

// The condition runs on the calling thread, at least once even with a limit of 0, and once more
// after each sleep before the time is checked.
bool waitUntil(const std::function<bool()>& condition, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        sleepMs(5);
    }
    return true;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace testsupport
