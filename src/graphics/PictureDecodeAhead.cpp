#include "graphics/PictureDecodeAhead.h"

#include <algorithm>
#include <memory>

#include "core/FileManager.h"

PictureDecodeAhead::PictureDecodeAhead(FileManager& files, std::vector<std::pair<std::string, std::string>> pictures,
                                       int threads)
    : m_files(files) {
    for (Key& key : pictures) {
        if (m_pictures.emplace(key, Picture{}).second) m_order.push_back(std::move(key));
    }
    const int count = std::min(std::max(threads, 0), int(m_order.size()));
    for (int i = 0; i < count; ++i) m_threads.emplace_back(&PictureDecodeAhead::work, this);
}

PictureDecodeAhead::~PictureDecodeAhead() {
    {
        // Pictures not begun yet are not begun at all.
        std::lock_guard<std::mutex> lock(m_lock);
        m_next = m_order.size();
    }
    for (std::thread& thread : m_threads) {
        // A helper that meets a damaged archive ends the program from inside.
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();
        else thread.join();
    }
}

void PictureDecodeAhead::work() {
    for (;;) {
        Key key;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A picture asked for before it was begun is loaded by the asker.
            while (m_next < m_order.size() && m_pictures[m_order[m_next]].state != State::Waiting) ++m_next;
            if (m_next >= m_order.size()) return;
            key = m_order[m_next++];
            m_pictures[key].state = State::Decoding;
        }
        decode(key);
    }
}

void PictureDecodeAhead::decode(const Key& key) {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    gfx::DecodedImage image;
    const bool decoded = m_files.getBinary(key.first, key.second, bytes, size) && bytes && size > 0 &&
                         gfx::succeeded(gfx::decodeImage(bytes.get(), size, image));
    std::lock_guard<std::mutex> lock(m_lock);
    Picture& picture = m_pictures[key];
    picture.state = decoded ? State::Ready : State::Failed;
    picture.image = std::move(image);
    m_done.notify_all();
}

std::optional<gfx::DecodedImage> PictureDecodeAhead::take(const std::string& category, const std::string& file) {
    std::unique_lock<std::mutex> lock(m_lock);
    auto it = m_pictures.find(Key{category, file});
    if (it == m_pictures.end()) return std::nullopt;
    Picture& picture = it->second;
    // One not begun yet is not waited for: the caller loads it at once itself.
    if (picture.state == State::Waiting) picture.state = State::Taken;
    m_done.wait(lock, [&] { return picture.state != State::Decoding; });
    if (picture.state != State::Ready) return std::nullopt;
    picture.state = State::Taken;
    return std::move(picture.image);
}
