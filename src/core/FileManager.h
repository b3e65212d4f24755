#pragma once
// Every file the game reads or writes is named by a category and a file name
// (Shift-JIS). A category is a folder or a pack archive; whole files read from
// folders are kept in the memory cache. Names from content, scripts and saves
// are outside input: names with a ".." part, absolute names and drive letters
// are refused (treated as missing, and logged). '\' and '/' both separate.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/FileCache.h"
#include "core/FileHandle.h"

class PackFile;

struct CategoryEntry {
    std::string dir;  // folder, or the archive's name below the base folder
    bool packed = false;
    bool absolute = false;
    bool cacheable = false;
    std::shared_ptr<PackFile> pack;  // null for a folder
};

struct PreloadRequest {
    std::string category;
    std::string file;
};

class FileManager {
public:
    // A cache of cacheMB MiB and the archive key (1 to 400 bytes).
    FileManager(int cacheMB, const unsigned char* key, int keyLength);
    virtual ~FileManager();

    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // The program's folder (a Shift-JIS path); a separator is added when missing.
    void setBaseDir(const std::string& dir);
    std::string getBaseDir() const;

    // The key handed to archives opened from now on. The text form takes the
    // 20 hexadecimal digits of the setting "archive"/"key"; false (the key
    // unchanged) for anything else.
    bool setArchiveKey(const unsigned char* key, int keyLength);
    bool setArchiveKey(const std::string& hexText);

    // Registers (or replaces) a category. Packed: opens the archive base
    // folder + dir; false when it cannot be opened or is damaged (the category
    // then stays unregistered and its files come from the folder named after
    // it). Folder: dir, or base folder + dir, created when missing.
    bool addCategory(const std::string& name, const std::string& dir, bool packed, bool absolute, bool cacheable);

    // The loose file's path: base folder + dir + '/' + file (dir alone when
    // absolute; base folder + file for an empty dir; an unregistered category
    // is the folder of its own name). Empty for a packed category or a refused
    // name.
    std::string resolvePath(const std::string& category, const std::string& file);

    // Reads a whole file. The buffer belongs to the caller and always has a NUL
    // after size bytes; a text read of a loose file also turns CR LF into LF
    // and ends with a NUL counted in size (so one more follows it). An archive entry is read from the archive; a name
    // the archive does not hold is read as the loose file of that name below
    // the base folder. False (null buffer, size 0) when there is nothing to
    // read or it is empty. A damaged archive entry ends the program.
    bool getFile(const std::string& category, const std::string& file, std::unique_ptr<char[]>& buffer,
                 std::size_t& size, FileMode mode);
    bool getBinary(const std::string& category, const std::string& file, std::unique_ptr<char[]>& buffer,
                   std::size_t& size) {
        return getFile(category, file, buffer, size, FileMode::Binary);
    }
    bool getText(const std::string& category, const std::string& file, std::unique_ptr<char[]>& buffer,
                 std::size_t& size) {
        return getFile(category, file, buffer, size, FileMode::Text);
    }

    bool exists(const std::string& category, const std::string& file);

    // A stream over the file's bytes as getFile gives them in binary, for
    // streaming sound; null when there is none. Safe on any thread.
    std::unique_ptr<FileHandle> openHandle(const std::string& category, const std::string& file, std::size_t& size);

    // Appends the text file's lines (empty lines included).
    bool readLines(const std::string& category, const std::string& file, std::vector<std::string>& lines);
    // Appends the CSV rows of a text file (see parseCsv); false when it cannot
    // be read (rows untouched).
    bool readCsv(const std::string& category, const std::string& file, std::vector<std::vector<std::string>>& rows);
    static void parseCsv(const std::vector<std::string>& lines, std::vector<std::vector<std::string>>& rows);

    // Writes the whole file through a temporary file in the same folder that
    // then replaces it; text mode writes LF as CR LF. A file that cannot be
    // written (a packed category, a refused name) ends the program ("File" 1038).
    bool writeFile(const std::string& category, const std::string& file, const void* buffer, std::size_t length,
                   FileMode mode);
    bool writeBinary(const std::string& category, const std::string& file, const void* buffer, std::size_t length) {
        return writeFile(category, file, buffer, length, FileMode::Binary);
    }
    bool writeText(const std::string& category, const std::string& file, const void* buffer, std::size_t length) {
        return writeFile(category, file, buffer, length, FileMode::Text);
    }

    // Queues a file for the preload worker, which reads it into the cache (the
    // worker thread starts with the first request and is joined on destruction).
    void preload(const std::string& category, const std::string& file);

    // The cache, under the cache lock.
    void setCacheLimit(std::size_t bytes);
    void clearCache();
    bool isCached(const std::string& category, const std::string& file, FileMode mode);
    FileCache& getCache() { return *cache_; }
    std::recursive_mutex& getCacheLock() { return cacheLock_; }

    int getRequestCount() const { return requests_; }
    int getHitCount() const { return hits_; }

private:
    // Whether a name may be used; refusals are logged.
    bool acceptName(const std::string& category, const std::string& file) const;
    std::string resolveLocked(const std::string& category, const std::string& file) const;
    bool findCategory(const std::string& category, CategoryEntry& entry) const;
    // Reads a loose file (a game path); false when it cannot be opened.
    static bool readLoose(const std::string& path, FileMode mode, std::unique_ptr<char[]>& buffer, std::size_t& size);
    void workerThread();

    std::atomic<int> requests_{0};
    std::atomic<int> hits_{0};

    std::thread worker_;
    std::atomic<bool> running_{false};
    std::mutex queueLock_;
    std::condition_variable queueEvent_;
    bool signalled_ = false;
    std::vector<PreloadRequest> preloads_;

    std::recursive_mutex cacheLock_;
    std::unique_ptr<FileCache> cache_;

    mutable std::shared_mutex categoryLock_;  // the key, the base folder and the table
    std::vector<unsigned char> key_;
    std::string baseDir_;
    std::map<std::string, CategoryEntry> categories_;
};

// Made before main runs (after the main log and the message box) with a
// 10 MiB cache and the built-in archive key.
extern FileManager g_fileManager;
