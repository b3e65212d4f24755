/*
 * Keeps file copies in a list ordered by last use, with a map from key to list position for
 * lookup. add() and get() put their entry at the front and delLast() drops entries from the back.
 * List nodes, index entries and used_ must change together, or the byte count and the iterators in
 * the index no longer match the list.
 */
#include "core/FileCache.h"

#include <cstring>

#include "core/Logger.h"

FileCache::FileCache(std::size_t limitBytes) : limit_(limitBytes) {}

FileCache::~FileCache() = default;

void FileCache::add(const std::string& category, const std::string& file, FileMode mode, const char* data,
                    std::size_t size) {
    Key key(category, file, mode);
    auto found = index_.find(key);
    if (found != index_.end()) {
        // The size is read and the node erased before the index entry goes, since found leads to
        // both.
        used_ -= found->second->size;
        nodes_.erase(found->second);
        index_.erase(found);
    }
    Node node{key, std::unique_ptr<char[]>(new char[size + 1]), size};
    if (size != 0) {
        std::memcpy(node.data.get(), data, size);
    }
    node.data[size] = '\0';
    nodes_.push_front(std::move(node));
    index_.emplace(std::move(key), nodes_.begin());
    used_ += size;
    delLast();
}

void FileCache::delLast() {
    // With a limit of 100 and 60 + 30 held, adding 40 makes 130; dropping the oldest 60 leaves 70
    // and ends the loop.
    while (limit_ < used_ && nodes_.size() > 1) {
        Node& oldest = nodes_.back();
        Logger::print(&g_mainLog, "delLast nowMemory:%zu category:%s filename:%s size:%zu", used_,
                      std::get<0>(oldest.key).c_str(), std::get<1>(oldest.key).c_str(), oldest.size);
        used_ -= oldest.size;
        // The index entry is erased through the node's own key, so it has to go before the node.
        index_.erase(oldest.key);
        nodes_.pop_back();
    }
}

bool FileCache::get(const std::string& category, const std::string& file, FileMode mode,
                    std::unique_ptr<char[]>& buffer, std::size_t& size) {
    auto found = index_.find(Key(category, file, mode));
    if (found == index_.end()) {
        return false;
    }
    nodes_.splice(nodes_.begin(), nodes_, found->second);  // iterators stay valid
    const Node& node = *found->second;
    buffer.reset(new char[node.size + 1]);
    std::memcpy(buffer.get(), node.data.get(), node.size + 1);
    size = node.size;
    return true;
}

bool FileCache::contains(const std::string& category, const std::string& file, FileMode mode) const {
    return index_.count(Key(category, file, mode)) != 0;
}

void FileCache::remove(const std::string& category, const std::string& file) {
    for (FileMode mode : {FileMode::Binary, FileMode::Text}) {
        auto found = index_.find(Key(category, file, mode));
        if (found != index_.end()) {
            used_ -= found->second->size;
            nodes_.erase(found->second);
            index_.erase(found);
        }
    }
}

void FileCache::clear() {
    index_.clear();
    nodes_.clear();
    used_ = 0;
}
