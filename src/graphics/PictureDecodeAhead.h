#pragma once
// Pictures read and decoded on helper threads before anyone asks for them.
// Start-up makes the window and the device on the main thread, some 100 ms in
// which the other cores have nothing to do; the first screen's pictures are
// decoded meanwhile, and the image registry takes them from here instead of
// reading and decoding them itself. Only the decoding moves: the textures are
// still made where and when the screens ask for them, in the same order.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/Image.h"

class FileManager;

class PictureDecodeAhead {
public:
    // Starts reading and decoding the pictures (category, file name) on up to
    // `threads` helpers, in the order given.
    PictureDecodeAhead(FileManager& files, std::vector<std::pair<std::string, std::string>> pictures, int threads);
    // Waits for the helpers; pictures nobody took are dropped.
    ~PictureDecodeAhead();
    PictureDecodeAhead(const PictureDecodeAhead&) = delete;
    PictureDecodeAhead& operator=(const PictureDecodeAhead&) = delete;

    // The decoded picture, waiting for it when it is still being decoded; once.
    // None when it was not asked for, was taken already, or could not be read
    // or decoded: the caller then loads it the ordinary way, which reports
    // what is wrong with it.
    std::optional<gfx::DecodedImage> take(const std::string& category, const std::string& file);

private:
    enum class State { Waiting, Decoding, Ready, Failed, Taken };
    struct Picture {
        State state = State::Waiting;
        gfx::DecodedImage image;
    };
    using Key = std::pair<std::string, std::string>;

    void work();
    void decode(const Key& key);

    FileManager& m_files;
    std::vector<Key> m_order;
    std::size_t m_next = 0;
    std::map<Key, Picture> m_pictures;
    std::mutex m_lock;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
};
