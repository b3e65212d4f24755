/*
 * Maps category and file names to archives or folders and delivers whole files, handles, lines and
 * CSV rows. getFile() checks the name, tries the cache, then reads the archive or the loose file,
 * while openHandle() bypasses the cache. A worker thread, started on demand, reads requested files
 * ahead into the cache. categoryLock_ guards the category table, base folder and key; cacheLock_
 * guards the cache and may be held when categoryLock_ is taken, never the reverse; queueLock_
 * guards the preload queue.
 */
#include "core/FileManager.h"
#include "core/StringUtil.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/FatalError.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/PackFile.h"
#include "platform/Encoding.h"

// The attribute has this object constructed after those with lower priority numbers and before
// those without one; destruction runs the other way round. The destructor can write to g_mainLog,
// which therefore has to outlive this object. The cache limit is 10 * 1048576 = 10485760 bytes.
__attribute__((init_priority(202))) FileManager g_fileManager(10, kDefaultArchiveKey, kArchiveKeyLength);

namespace {

// The parts of a name between separators ('\' or '/'), stepping over
// double-byte characters whose trail byte is 0x5C.
std::vector<std::string> nameParts(const std::string& name) {
    // Starts with one empty part so that back() is valid and an empty name still gives one part.
    // Neighbouring separators give empty parts: a//b is a, an empty part and b.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (isSjisLeadByte(c) && i + 1 < name.size()) {
            parts.back() += name.substr(i, 2);
            ++i;
        } else if (c == '\\' || c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += name[i];
        }
    }
    return parts;
}

// The name with '/' between its parts.
std::string slashName(const std::string& name) {
    std::string out;
    for (const std::string& part : nameParts(name)) {
        out += part;
        out += '/';
    }
    out.pop_back();
    return out;
}

// Refuses names that start with a separator or with a drive letter and colon, or that have a part
// equal to "..". Whole parts are compared, so a..b is accepted, and splitting by nameParts() keeps
// a 0x5C trail byte from counting as a separator.
bool isSafeName(const std::string& name) {
    if (name.empty()) {
        return true;
    }
    if (name[0] == '\\' || name[0] == '/') {
        return false;  // absolute
    }
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        return false;  // drive letter
    }
    for (const std::string& part : nameParts(name)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// Joins a folder and a name with one '/' (a folder ending in a separator
// keeps it).
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) {
        return name;
    }
    const char last = dir.back();
    // A final 0x5C after a lead byte is taken as half of a double-byte character, so a '/' still
    // has to be added.
    const bool trail = dir.size() >= 2 && isSjisLeadByte(static_cast<unsigned char>(dir[dir.size() - 2]));
    if (last == '/' || (last == '\\' && !trail)) {
        return dir + name;
    }
    return dir + "/" + name;
}

// Whether anything (file or folder) is at a game path.
bool pathExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(platform::toNativePath(path), ec);
}

}  // namespace

FileManager::FileManager(int cacheMB, const unsigned char* key, int keyLength)
    : cache_(std::make_unique<FileCache>(static_cast<std::size_t>(cacheMB > 0 ? cacheMB : 0) * 1048576)) {
    setArchiveKey(key, keyLength);
}

FileManager::~FileManager() {
    debugOutput("FileManager::destructor start\n");
    {
        // The flags change under the queue lock so that the worker cannot miss them between
        // testing its condition and going to sleep.
        std::lock_guard<std::mutex> lock(queueLock_);
        running_ = false;
        signalled_ = true;
    }
    queueEvent_.notify_all();
    if (worker_.joinable()) {
        if (worker_.get_id() == std::this_thread::get_id()) {
            worker_.detach();  // the process is ending from inside the worker
        } else {
            worker_.join();
        }
    }
    {
        std::unique_lock<std::shared_mutex> lock(categoryLock_);
        categories_.clear();
    }
    if (requests_ != 0) {
        // The figures of a manager that served nothing would only be noise.
        Logger::print(&g_mainLog, "FileManager cacheHit %d/%d", hits_.load(), requests_.load());
        Logger::print(&g_mainLog, "FileManager cache内ファイル数 %d", static_cast<int>(cache_->getCount()));
        Logger::print(&g_mainLog, "FileManager cacheメモリ %zu/%zu", cache_->getUsed(), cache_->getLimit());
    }
    // The worker uses the cache, so the cache goes only after that thread has been joined or is
    // the one running this.
    cache_.reset();
    debugOutput("FileManager::destructor end\n");
}

void FileManager::setBaseDir(const std::string& dir) {
    std::unique_lock<std::shared_mutex> lock(categoryLock_);
    // Leaves baseDir_ either empty or ending in a separator ("data" becomes "data/"), which
    // resolveLocked() relies on when it appends a folder directly. Relative folder categories
    // follow a later change of the base; archives already opened do not.
    baseDir_ = dir.empty() ? dir : joinPath(dir, "");
}

std::string FileManager::getBaseDir() const {
    std::shared_lock<std::shared_mutex> lock(categoryLock_);
    return baseDir_;
}

// A refused key leaves the current one in place. A new key applies to archives added afterwards,
// as addCategory() copies it when opening one.
bool FileManager::setArchiveKey(const unsigned char* key, int keyLength) {
    if (key == nullptr || keyLength <= 0 || keyLength > PackFile::kMaxKeyLength) {
        return false;
    }
    std::unique_lock<std::shared_mutex> lock(categoryLock_);
    key_.assign(key, key + keyLength);
    return true;
}

bool FileManager::setArchiveKey(const std::string& hexText) {
    if (hexText.size() != 2 * static_cast<std::size_t>(kArchiveKeyLength)) {
        return false;
    }
    unsigned char key[kArchiveKeyLength];
    for (int i = 0; i < kArchiveKeyLength; ++i) {
        int value = 0;
        for (int j = 0; j < 2; ++j) {
            // Each pair gives one byte, high digit first: "1f" is 1 * 16 + 15 = 31. A character
            // that is no hex digit returns before key_ is touched.
            const char c = hexText[2 * i + j];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return false;
            value = value * 16 + digit;
        }
        key[i] = static_cast<unsigned char>(value);
    }
    return setArchiveKey(key, kArchiveKeyLength);
}

// Registers a folder or opens an archive under a name, replacing an earlier one. The old entry
// goes first, so when an archive fails to open the name is left unregistered and then stands for a
// folder of that name below the base. absolute has an effect on folders only; archive paths are
// joined to the base.
bool FileManager::addCategory(const std::string& name, const std::string& dir, bool packed, bool absolute,
                              bool cacheable) {
    CategoryEntry entry{dir, packed, absolute, cacheable, nullptr};
    std::string base;
    std::vector<unsigned char> key;
    {
        std::unique_lock<std::shared_mutex> lock(categoryLock_);
        categories_.erase(name);
        base = baseDir_;
        key = key_;
    }
    if (packed) {
        const std::string path = joinPath(base, dir);
        auto pack = std::make_shared<PackFile>(platform::toNativePath(path), key.data(), static_cast<int>(key.size()));
        if (!pack->isOpen()) {
            Logger::print(&g_mainLog, "PackFile %s: %s", path.c_str(), pack->getError().c_str());
            if (std::filesystem::exists(platform::toNativePath(path))) {
                // A damaged archive, not just a missing one: tell whoever runs the game.
                debugOutput("PackFile " + path + ": " + pack->getError() + "\n");
            }
            return false;
        }
        entry.pack = std::move(pack);
    } else {
        const std::string path = absolute ? dir : joinPath(base, dir);
        if (!pathExists(path)) {
            std::error_code ec;
            std::filesystem::create_directories(platform::toNativePath(path), ec);
        }
    }
    std::unique_lock<std::shared_mutex> lock(categoryLock_);
    categories_[name] = std::move(entry);
    return true;
}

// The copy shares ownership of the archive, so a caller can go on reading from it when the
// category is replaced meanwhile. When the category is not found, entry stays untouched, and
// callers that pass a fresh one see a null pack.
bool FileManager::findCategory(const std::string& category, CategoryEntry& entry) const {
    std::shared_lock<std::shared_mutex> lock(categoryLock_);
    auto found = categories_.find(category);
    if (found == categories_.end()) {
        return false;
    }
    entry = found->second;
    return true;
}

bool FileManager::acceptName(const std::string& category, const std::string& file) const {
    bool registered;
    {
        std::shared_lock<std::shared_mutex> lock(categoryLock_);
        registered = categories_.count(category) != 0;
    }
    // An unregistered category names a folder below the base folder itself.
    if (isSafeName(file) && (registered || isSafeName(category))) {
        return true;
    }
    Logger::print(&g_mainLog, "FileManager refused path cate:%s file:%s", category.c_str(), file.c_str());
    return false;
}

// Turns names into a game path without checking them; callers run acceptName() first. It takes
// categoryLock_ itself, so it must not be called with that lock held. With base game/, folder gfx
// and file a\b.png the result is game/gfx/a/b.png; a packed category gives an empty string.
std::string FileManager::resolveLocked(const std::string& category, const std::string& file) const {
    std::shared_lock<std::shared_mutex> lock(categoryLock_);
    std::string dir = category;
    bool absolute = false;
    auto found = categories_.find(category);
    if (found != categories_.end()) {
        if (found->second.packed) {
            return std::string();
        }
        dir = found->second.dir;
        absolute = found->second.absolute;
    }
    const std::string name = slashName(file);
    if (dir.empty()) {
        return baseDir_ + name;
    }
    return joinPath(absolute ? dir : baseDir_ + dir, name);
}

std::string FileManager::resolvePath(const std::string& category, const std::string& file) {
    if (!acceptName(category, file)) {
        return std::string();
    }
    return resolveLocked(category, file);
}

bool FileManager::readLoose(const std::string& path, FileMode mode, std::unique_ptr<char[]>& buffer,
                            std::size_t& size) {
    buffer.reset();
    size = 0;
    auto handle = LooseFileHandle::open(platform::toNativePath(path));
    if (!handle) {
        return false;
    }
    const std::size_t length = handle->getSize();
    // Two spare bytes: text without any CR LF keeps its full length and is followed by a counted
    // and an uncounted NUL. The four bytes a CR LF b become three plus the counted NUL, so size is
    // 4.
    std::unique_ptr<char[]> data(new char[length + 2]);
    std::size_t got = handle->read(data.get(), length);
    if (mode == FileMode::Text) {
        // CR LF is read as LF; the NUL after the text is counted.
        std::size_t out = 0;
        for (std::size_t i = 0; i < got; ++i) {
            if (data[i] == '\r' && i + 1 < got && data[i + 1] == '\n') {
                continue;
            }
            data[out++] = data[i];
        }
        data[out] = '\0';
        data[out + 1] = '\0';
        got = out + 1;
    } else {
        data[got] = '\0';
    }
    buffer = std::move(data);
    size = got;
    return true;
}

// Delivers a whole file in a new buffer. Folder reads are stored in the cache here; archive reads
// are not and reach it only through preload(). A file missing from its archive is looked for below
// the base folder, and a corrupt entry is reported as fatal.
bool FileManager::getFile(const std::string& category, const std::string& file, std::unique_ptr<char[]>& buffer,
                          std::size_t& size, FileMode mode) {
    size = 0;
    if (file.empty()) {
        return false;
    }
    buffer.reset();
    std::string failure;
    {
        // Recursive, because workerThread() already holds this lock when it calls here.
        std::lock_guard<std::recursive_mutex> lock(cacheLock_);
        ++requests_;
        if (!acceptName(category, file)) {
            return false;
        }
        CategoryEntry entry;
        const bool registered = findCategory(category, entry);
        const bool cacheable = !registered || entry.cacheable;
        if (cacheable && cache_->get(category, file, mode, buffer, size)) {
            Logger::print(&g_mainLog, "cacheHit cate:%s file:%s size:%zu", category.c_str(), file.c_str(), size);
            ++hits_;
            return true;
        }
        if (entry.pack) {
            std::string error;
            switch (entry.pack->getFile(file, buffer, size, error)) {
                case PackFile::Result::Ok:
                    if (size == 0) {
                        buffer.reset();
                    }
                    // An entry that unpacks to nothing counts as absent, as in exists().
                    return size != 0;
                case PackFile::Result::Missing:
                    // Not in the archive: the loose file of that name below the program.
                    if (readLoose(getBaseDir() + slashName(file), mode, buffer, size) && size != 0) {
                        return true;
                    }
                    buffer.reset();
                    size = 0;
                    return false;
                case PackFile::Result::Corrupt:
                    failure = "PackFile::getFile " + entry.dir + " " + file + ": " + error;
                    buffer.reset();
                    size = 0;
                    break;
            }
        } else {
            if (!readLoose(resolveLocked(category, file), mode, buffer, size)) {
                return false;
            }
            if (cacheable) {
                cache_->add(category, file, mode, buffer.get(), size);
            }
            return true;
        }
    }
    // Outside the cache lock, so that the worker can finish while the process ends.
    g_message.fatal("%s", failure.c_str());
}

// In an archive category a cached copy is enough, a listed entry counts only with a nonzero size,
// and the loose file is tried only for names not listed. In a folder category a folder or an empty
// file counts too.
bool FileManager::exists(const std::string& category, const std::string& file) {
    if (file.empty() || !acceptName(category, file)) {
        return false;
    }
    CategoryEntry entry;
    findCategory(category, entry);
    if (entry.pack) {
        if (isCached(category, file, FileMode::Text) || isCached(category, file, FileMode::Binary)) {
            return true;
        }
        if (const PackEntry* e = entry.pack->findEntry(file)) {
            return e->unpackedSize != 0;
        }
        std::error_code ec;
        const std::string path = platform::toNativePath(getBaseDir() + slashName(file));
        // file_size() returns a nonzero value on error, hence the test of ec after it.
        return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) != 0 && !ec;
    }
    return pathExists(resolveLocked(category, file));
}

std::unique_ptr<FileHandle> FileManager::openHandle(const std::string& category, const std::string& file,
                                                    std::size_t& size) {
    size = 0;
    if (file.empty() || !acceptName(category, file)) {
        return nullptr;
    }
    CategoryEntry entry;
    findCategory(category, entry);
    std::unique_ptr<FileHandle> handle;
    if (entry.pack) {
        std::string error;
        handle = entry.pack->openEntry(file, size, error);
        // A null handle with an error text ends the call; a null handle without one goes on to the
        // loose file below the base folder.
        if (!handle && !error.empty()) {
            Logger::print(&g_mainLog, "PackFile::openEntry %s %s: %s", entry.dir.c_str(), file.c_str(), error.c_str());
            debugOutput("PackFile::openEntry " + entry.dir + " " + file + ": " + error + "\n");
            return nullptr;
        }
        if (!handle) {
            handle = LooseFileHandle::open(platform::toNativePath(getBaseDir() + slashName(file)));
        }
    } else {
        handle = LooseFileHandle::open(platform::toNativePath(resolveLocked(category, file)));
    }
    size = handle ? handle->getSize() : 0;
    return handle;
}

// Appends to lines without clearing it. The NUL counted in loose text ends the last line, so a LF
// b gives a and b, while a LF gives a and one empty line.
bool FileManager::readLines(const std::string& category, const std::string& file, std::vector<std::string>& lines) {
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    if (!getText(category, file, buffer, size)) {
        return false;
    }
    const char* data = buffer.get();
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t end = pos;
        while (end < size && data[end] != '\0' && data[end] != '\n' && data[end] != '\r') {
            ++end;
        }
        lines.emplace_back(data + pos, end - pos);
        pos = end + 1;
        // A CR LF pair ends one line (a lone CR ends a line on its own).
        if (end < size && data[end] == '\r' && pos < size && data[pos] == '\n') {
            ++pos;
        }
    }
    return true;
}

bool FileManager::readCsv(const std::string& category, const std::string& file,
                          std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> lines;
    if (!readLines(category, file, lines)) {
        return false;
    }
    parseCsv(lines, rows);
    return true;
}

void FileManager::parseCsv(const std::vector<std::string>& lines, std::vector<std::vector<std::string>>& rows) {
    for (const std::string& raw : lines) {
        // "\n" (a backslash and n) becomes a line feed; a backslash that is the
        // trail byte of a double-byte character is not one.
        std::string line;
        line.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            if (isSjisLeadByte(c) && i + 1 < raw.size()) {
                line += raw.substr(i, 2);
                ++i;
            } else if (c == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                line += '\n';
                ++i;
            } else {
                line += raw[i];
            }
        }

        std::vector<std::string> row;
        std::string field;
        bool quoted = false;  // an unclosed quote ends with its line
        // Scanning by single bytes is enough here: quote and comma lie below 0x40, the lowest
        // Shift-JIS trail byte. The line a,"b,c",d gives the three fields a and b,c and d.
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                if (quoted) {
                    quoted = false;
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    // Two quotes in a row outside a quoted part give one literal quote: x""y
                    // becomes x"y.
                    field += '"';
                    ++i;
                } else {
                    quoted = true;
                }
            } else if (c == ',' && !quoted) {
                row.push_back(std::move(field));
                field.clear();
            } else {
                field += c;
            }
        }
        row.push_back(std::move(field));
        // row has at least one field, even for an empty line, so row[0] exists. Quotes are gone by
        // now, so a quoted first field that starts with # drops its line too.
        if (!row[0].empty() && row[0][0] == '#') {
            continue;
        }
        rows.push_back(std::move(row));
    }
}

// Writes to a temporary file beside the target and renames it over the target, so a failed write
// leaves the old contents in place. Failure, including a refused or empty name or a packed
// category, ends in fatalErrorMessage(), which does not return; the call therefore returns only
// with true.
bool FileManager::writeFile(const std::string& category, const std::string& file, const void* buffer,
                            std::size_t length, FileMode mode) {
    const std::string path = file.empty() ? std::string() : resolvePath(category, file);
    bool written = false;
    if (!path.empty()) {
        const std::string disk = platform::toNativePath(path);
        const std::string temp = disk + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            const char* data = static_cast<const char*>(buffer);
            if (mode == FileMode::Text) {
                std::string text;
                text.reserve(length + length / 16);
                for (std::size_t i = 0; i < length; ++i) {
                    // The reverse of the CR LF folding in readLoose(): the 3 bytes a LF b are
                    // written as 4.
                    if (data[i] == '\n') text += '\r';
                    text += data[i];
                }
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
            } else if (length != 0) {
                out.write(data, static_cast<std::streamsize>(length));
            }
            // Closing flushes the buffered bytes, so a failure at that point shows in the test
            // that follows and stops the rename.
            out.close();
            written = static_cast<bool>(out);
        }
        std::error_code ec;
        if (written) {
            std::filesystem::rename(temp, disk, ec);
            written = !ec;
        }
        if (!written) {
            std::filesystem::remove(temp, ec);
        }
    }
    if (!written) {
        fatalErrorMessage("File", 1038, "category:%s filename:%s path:%s", category.c_str(), file.c_str(),
                          path.c_str());
    }
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    // A cached copy of the old contents must not outlive the write.
    cache_->remove(category, file);
    return true;
}

void FileManager::preload(const std::string& category, const std::string& file) {
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        if (!worker_.joinable()) {
            // The worker starts with the first request: a manager nobody asks
            // to preload (the game's own) runs no thread at all, which keeps
            // it safe across fork (the tests' death tests) and quick to end.
            running_ = true;
            worker_ = std::thread(&FileManager::workerThread, this);
        }
        // signalled_ is a flag and not a count: requests that arrive while the worker is busy pile
        // up in preloads_ and are taken together on its next turn.
        preloads_.push_back(PreloadRequest{category, file});
        signalled_ = true;
    }
    queueEvent_.notify_all();
}

void FileManager::setCacheLimit(std::size_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    cache_->setLimit(bytes);
}

void FileManager::clearCache() {
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    cache_->clear();
}

bool FileManager::isCached(const std::string& category, const std::string& file, FileMode mode) {
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    return cache_->contains(category, file, mode);
}

// Waits for requests, takes the whole queue in one swap and reads the files with the queue
// unlocked, so that preload() does not wait for disk reads. Files are preloaded in binary mode
// only. On shutdown, requests not yet started are dropped.
void FileManager::workerThread() {
    std::unique_lock<std::mutex> queue(queueLock_);
    for (;;) {
        queueEvent_.wait(queue, [this] { return signalled_; });
        if (!running_) {
            break;
        }
        signalled_ = false;
        std::vector<PreloadRequest> local;
        local.swap(preloads_);
        queue.unlock();
        for (const PreloadRequest& request : local) {
            if (!running_) {
                break;
            }
            {
                // Held from the first check to the add, so no other thread can cache the file in
                // between. Reads made here count in requests_ as well.
                std::lock_guard<std::recursive_mutex> lock(cacheLock_);
                if (!cache_->contains(request.category, request.file, FileMode::Binary)) {
                    std::unique_ptr<char[]> buffer;
                    std::size_t size = 0;
                    if (getFile(request.category, request.file, buffer, size, FileMode::Binary) &&
                        !cache_->contains(request.category, request.file, FileMode::Binary)) {
                        // Needed for archive files, which getFile() does not cache itself.
                        cache_->add(request.category, request.file, FileMode::Binary, buffer.get(), size);
                    }
                }
            }
            // Pauses outside the cache lock, which lets waiting threads take it between two files.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        queue.lock();
    }
}
