/*
 * Logs each play request, optionally reads the file through the factory, and hands out a sound
 * whose state a test can inspect and set. A request is logged before anything can fail, so plays
 * may hold more entries than sounds.
 */
#include "platform/audio/RecordingEngine.h"

namespace audio {

std::shared_ptr<Sound> RecordingEngine::play2D(const std::string& path, bool looped, bool startPaused,
                                               StreamMode mode) {
    plays.push_back({path, looped, startPaused, mode});
    lastError.clear();
    if (factory) {
        std::unique_ptr<FileReader> reader = factory->createFileReader(path);
        if (!reader) {
            lastError = "cannot open " + path;
            return nullptr;
        }
        std::string bytes;
        char buffer[4096];
        for (int got; (got = reader->read(buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<size_t>(got));
        }
        bytesRead.push_back(std::move(bytes));
    }
    // Checked after reading, so an undecodable file still leaves its bytes in bytesRead.
    if (undecodable.count(path) != 0) {
        lastError = "cannot decode " + path;
        return nullptr;
    }
    auto sound = std::make_shared<RecordingSound>(path, looped, startPaused);
    sounds.push_back(sound);
    return sound;
}

std::shared_ptr<RecordingSound> RecordingEngine::lastSound(const std::string& path) const {
    // Searches from the newest, since one path may have been played several times.
    for (auto it = sounds.rbegin(); it != sounds.rend(); ++it) {
        if ((*it)->path == path) {
            return *it;
        }
    }
    return nullptr;
}

}  // namespace audio
