#pragma once
// The least-recently-used memory cache of whole files read from folders,
// bounded by bytes. It holds one copy of each file and hands out fresh copies.
// Keys are (category, file name, mode): a text read and a binary read of the
// same file are different copies (the text one ends with its counted NUL).
// It takes no lock itself; the file manager's cache lock guards it.
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

enum class FileMode { Binary, Text };

class FileCache {
public:
    explicit FileCache(std::size_t limitBytes);
    virtual ~FileCache();

    FileCache(const FileCache&) = delete;
    FileCache& operator=(const FileCache&) = delete;

    // Stores a copy as the most recent entry (replacing an entry of the same
    // key), then evicts from the oldest end while the limit is exceeded. The
    // newest entry is never evicted, so a file larger than the limit stays
    // cached alone.
    void add(const std::string& category, const std::string& file, FileMode mode, const char* data, std::size_t size);
    // A fresh copy (with a NUL after size bytes, not counted) and its size;
    // the entry becomes the most recent. False when it is not held.
    bool get(const std::string& category, const std::string& file, FileMode mode, std::unique_ptr<char[]>& buffer,
             std::size_t& size);
    bool contains(const std::string& category, const std::string& file, FileMode mode) const;
    // Drops the copies of a file (both modes).
    void remove(const std::string& category, const std::string& file);
    // Frees every entry; the limit stays.
    void clear();
    // Evicts the least recently used entries while the used bytes exceed the
    // limit, keeping at least one.
    void delLast();

    // A new limit takes effect at the next add.
    void setLimit(std::size_t limitBytes) { limit_ = limitBytes; }
    std::size_t getLimit() const { return limit_; }
    std::size_t getUsed() const { return used_; }
    std::size_t getCount() const { return nodes_.size(); }

private:
    using Key = std::tuple<std::string, std::string, FileMode>;
    struct Node {
        Key key;
        std::unique_ptr<char[]> data;
        std::size_t size;
    };

    std::list<Node> nodes_;  // front: most recently used
    std::map<Key, std::list<Node>::iterator> index_;
    std::size_t used_ = 0;
    std::size_t limit_;
};
