/*
 * Turns the registered listeners' state into one byte image per save file and replays such files
 * back into them. A save is serialised on the calling thread, then written at once or queued for
 * the writer thread, which shares the job queue, the pending count and the first error with
 * callers under m_lock. A load waits for the queue to drain, checks the structure and every block
 * that has a listener, and then disposes parts and replays the blocks in file order. Summary
 * readers stop after the description and skip the version test.
 */
#include "core/SaveData.h"
#include "core/StringUtil.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/FatalError.h"
#include "core/FileManager.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/PathUtil.h"
#include "core/SaveBase.h"
#include "core/SaveListener.h"
#include "core/ScenePart.h"

namespace {

const char kCategory[] = "savedata";
// Four bytes with no terminator. parseSave does not compare them: it recognises a file by the
// magic that follows the header, at offset 8232.
const char kTag[4] = {'R', 'G', 'M', 'H'};

// At most 99 bytes of the comment, never ending inside a double-byte character.
std::string cutComment(const char* comment) {
    // Stops at 99 bytes so that the 100-byte field keeps at least one zero. With 98 single-byte
    // characters before a double-byte one, 98 + 2 exceeds 99 and the cut falls at 98. A null
    // comment gives an empty text.
    std::string out;
    if (comment == nullptr) return out;
    const std::size_t limit = SaveData::kCommentSize - 1;
    std::size_t i = 0;
    while (comment[i] != '\0') {
        // A lead byte right before the terminator counts as one byte, otherwise the step of two
        // would jump over the terminator and read on past the text.
        std::size_t width = isSjisLeadByte(static_cast<unsigned char>(comment[i])) && comment[i + 1] != '\0' ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    out.assign(comment, i);
    return out;
}

bool readSaveBytes(const char* fileName, std::vector<char>& out) {
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    if (!g_fileManager.getBinary(kCategory, fileName, buffer, size) || !buffer) return false;
    // Save files are far below 2 GB; anything larger is not one of ours.
    if (size > 0x7FFFFFFF) return false;
    // Beyond this point the size fits an int, which the casts in parseSave and readListenerBlock
    // rely on.
    out.assign(buffer.get(), buffer.get() + size);
    return true;
}

// Puts the file at from also at to, replacing what was there in one step: a
// hard link (or a copy where the system has none) under a temporary name is
// renamed over to, so to holds a whole file at every moment.
bool copyOver(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    // The link shares its bytes with the source, so this works only while save files are replaced
    // by a rename and never rewritten in place; otherwise writing number 0 would change number 1
    // too.
    const fs::path source(toDiskPath(from)), target(toDiskPath(to));
    fs::path temp = target;
    temp += ".tmp";
    std::error_code ec;
    // A temporary file left by an interrupted run would make create_hard_link fail, so it is
    // removed first.
    fs::remove(temp, ec);
    fs::create_hard_link(source, temp, ec);
    if (ec) {
        // The failed link must not count against the copy: the rename below looks at this same
        // error code.
        ec.clear();
        fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    }
    if (!ec) fs::rename(temp, target, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

bool ensureSaveFolder(const std::string& path) {
    // A path without a parent needs no folder. Otherwise success is judged by testing the folder
    // again after trying to make it.
    const std::string folder = getParentDir(path);
    if (folder.empty() || isDirectory(folder)) return true;
    makeDirectories(folder);
    return isDirectory(folder);
}

// A save file whose whole structure has been checked against its size.
struct ParsedBlock {
    std::string name;
    int bodyStart = 0;  // offset of the body in the file
    int size = 0;       // the size field: body + end marker
};

struct ParsedSave {
    int version = 0;
    // Offsets count from the start of the file, so they can be applied straight to the byte vector
    // after the parse has ended.
    int thumbnailStart = 0;
    int thumbnailSize = 0;
    std::string comment;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::string description;
    int blockCountAt = 0;  // where the block count is
    int blockCount = 0;
    std::vector<ParsedBlock> blocks;
};

// Reads the header, the summary and (with withBlocks) the block chain.
// Returns the loadFile result code; anything that would read outside the
// file is a read error.
int parseSave(const std::vector<char>& bytes, const std::string& magic, bool withBlocks, bool checkVersion,
              ParsedSave& out) {
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    const int size = static_cast<int>(bytes.size());
    // Covers the fixed header and the magic, so the jump to offset 8232 lands inside the data. A
    // shorter file is a read error, not a header error.
    if (size < SaveData::kHeaderSize + static_cast<int>(magic.size())) return SaveData::kReadError;
    reader.cursor = SaveData::kHeaderSize;
    const char* tag = reader.readBytes(static_cast<int>(magic.size()));
    if (tag == nullptr || std::memcmp(tag, magic.data(), magic.size()) != 0) {
        Logger::print(&g_mainLog, "header error");
        return SaveData::kHeaderError;
    }
    out.version = reader.readInt();
    if (reader.failed()) return SaveData::kReadError;
    // 27 is the version written now, so 27 and lower pass and the number goes on to the listeners,
    // which get it with each block. Summary readers turn this test off and can still show a newer
    // file.
    if (checkVersion && out.version >= 28) {
        Logger::print(&g_mainLog, "version error");
        return SaveData::kVersionError;
    }
    out.thumbnailSize = reader.readInt();
    // Compared with the bytes left rather than added to the cursor, so a huge size cannot overflow
    // the sum.
    if (reader.failed() || out.thumbnailSize < 0 || out.thumbnailSize > size - reader.cursor) {
        return SaveData::kReadError;
    }
    out.thumbnailStart = reader.cursor;
    reader.cursor += out.thumbnailSize;
    const char* comment = reader.readBytes(SaveData::kCommentSize);
    if (comment == nullptr || reader.failed()) return SaveData::kReadError;
    // The length is bounded because a field filled to all 100 bytes has no terminator.
    out.comment.assign(comment, strnlen(comment, SaveData::kCommentSize));
    out.year = reader.readInt();
    out.month = reader.readByte();
    out.day = reader.readByte();
    out.hour = reader.readByte();
    out.minute = reader.readByte();
    out.second = reader.readByte();
    const char* description = reader.readString();
    if (reader.failed() || description == nullptr) return SaveData::kReadError;
    out.description = description;
    // Kept for readListenerBlock, which parses without blocks and then walks the chain by its own
    // looser rules.
    out.blockCountAt = reader.cursor;
    if (!withBlocks) return SaveData::kLoaded;

    out.blockCount = reader.readInt();
    if (reader.failed()) return SaveData::kReadError;
    for (int i = 0; i < out.blockCount; ++i) {
        ParsedBlock block;
        const char* name = reader.readString();
        block.size = reader.readInt();
        if (reader.failed() || name == nullptr) return SaveData::kReadError;
        block.name = name;
        block.bodyStart = reader.cursor;
        // The size includes the 4-byte end marker, so 4 means an empty body. A 10-byte body has
        // size 14 and its marker at bodyStart + 10.
        if (block.size < 4 || block.size > size - reader.cursor) return SaveData::kReadError;
        const int marker = reader.readInt(block.bodyStart + block.size - 4);
        if (reader.failed() || marker != SaveData::kEndMarker) return SaveData::kReadError;
        // Counts from the body's start, so reading the marker by offset must leave the cursor
        // alone. The step lands just past the marker, on the next block's name.
        reader.cursor += block.size;
        out.blocks.push_back(std::move(block));
    }
    return SaveData::kLoaded;
}

// Runs one block through its listener (checking or loading it); false when
// the listener refuses it or reads other than its whole body.
template <class Read>
bool runBlock(const std::vector<char>& bytes, const ParsedBlock& block, Read read) {
    // The listener gets a reader over the body alone, without the end marker, and its cursor
    // counts from 0. For a size field of 14 it must stop at exactly 10: stopping short is refused
    // just like reading too far, as either means that the reading and writing code disagree.
    const int bodySize = block.size - 4;
    BinaryReader reader(bytes.data() + block.bodyStart, bodySize);
    const bool accepted = read(reader);
    if (accepted && !reader.failed() && reader.cursor == bodySize) return true;
    Logger::print(&g_mainLog, "SaveData load error name:%s size:%d start:%d end", block.name.c_str(), block.size,
                  block.bodyStart);
    return false;
}

}  // namespace

SaveData::SaveData() {
    // Started in the constructor's body, when all members, the mutex and the conditions among
    // them, are already built for the thread to use.
    m_thread = std::thread([this] { threadSave(); });
}

SaveData::~SaveData() {
    {
        // Changed under the lock so that the writer cannot miss it between testing its condition
        // and going to sleep.
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
    }
    m_event.notify_all();
    // The writer leaves its loop only with an empty queue, so the join also waits for the
    // remaining jobs. The error report comes after it to include a failure in the last of them.
    if (m_thread.joinable()) m_thread.join();
    reportWriteError();
}

void SaveData::addListener(const std::string& name, SaveBase* listener) {
    if (listener == nullptr) {
        g_message.info("SaveData::addListener error name:%s", name.c_str());
        return;
    }
    // Keeps names unique, which lets the lookup and the removal stop at the first match. The order
    // of this list is the order of blocks in the file, and so the order in which they are loaded.
    removeListener(name);
    m_listeners.push_back({name, listener});
}

SaveBase* SaveData::findListener(const std::string& name) const {
    for (const SaveBlockEntry& entry : m_listeners) {
        if (entry.name == name) return entry.listener;
    }
    return nullptr;
}

void SaveData::removeListener(const std::string& name) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->name == name) {
            m_listeners.erase(it);
            return;
        }
    }
}

void SaveData::clearListeners() { m_listeners.clear(); }

std::string SaveData::rotationName(const char* prefix, unsigned number) {
    // Prefix "q" with number 0 gives "save_q0.dat".
    return std::string("save_") + prefix + std::to_string(number) + ".dat";
}

int SaveData::buildFile(std::vector<char>& out, const char* thumbnail, int thumbnailSize, const char* comment,
                        const std::string& description) {
    // Without thumbnail bytes the size must be 0, since it is written into the file and parseSave
    // skips that many bytes.
    if (thumbnail == nullptr || thumbnailSize < 0) thumbnailSize = 0;
    out.clear();
    // The header: only its first six fields are used.
    out.insert(out.end(), kTag, kTag + 4);
    writeInt32(1, out);
    writeInt32(kHeaderSize, out);
    // The offset of the thumbnail: 8232 for the header, 4 for the magic "KVRD" and 8 for the
    // version and the thumbnail size, 8244 in all.
    writeInt32(kHeaderSize + 8 + static_cast<int>(m_magic.size()), out);
    writeInt32(0, out);
    writeInt32(thumbnailSize, out);
    // Zeros fill the rest of the header, so the magic starts at the fixed offset where parseSave
    // looks for it.
    out.resize(kHeaderSize, 0);

    out.insert(out.end(), m_magic.begin(), m_magic.end());
    writeInt32(kVersion, out);
    writeInt32(thumbnailSize, out);
    if (thumbnailSize > 0) out.insert(out.end(), thumbnail, thumbnail + thumbnailSize);

    const std::string text = cutComment(comment);
    const std::size_t commentStart = out.size();
    out.insert(out.end(), text.begin(), text.end());
    // Padded to the full 100 bytes, because the reader takes a fixed-size field here.
    out.resize(commentStart + kCommentSize, 0);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The result points to storage that later time calls may overwrite, so it is copied at once.
    // If the conversion fails, the zeroed structure is used and the year becomes 1900.
    if (std::tm* t = std::localtime(&now)) local = *t;
    // tm_year counts from 1900 and tm_mon from 0: 125 and 0 are stored as 2025 and 1.
    writeInt32(local.tm_year + 1900, out);
    out.push_back(static_cast<char>(local.tm_mon + 1));
    out.push_back(static_cast<char>(local.tm_mday));
    out.push_back(static_cast<char>(local.tm_hour));
    out.push_back(static_cast<char>(local.tm_min));
    out.push_back(static_cast<char>(local.tm_sec));

    out.insert(out.end(), description.begin(), description.end());
    out.push_back('\0');
    writeInt32(static_cast<int>(m_listeners.size()), out);
    for (const SaveBlockEntry& entry : m_listeners) {
        std::vector<char> body;
        entry.listener->saveData(body, &g_mainLog);
        // Appended before the size is taken, so the size field covers body and marker together, as
        // parseSave expects.
        writeInt32(kEndMarker, body);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back('\0');
        writeInt32(static_cast<int>(body.size()), out);
        out.insert(out.end(), body.begin(), body.end());
    }
    return static_cast<int>(out.size());
}

int SaveData::saveFile(const char* fileName, const char* thumbnail, int thumbnailSize, const char* comment,
                       bool asynchronous) {
    Logger::print(&g_mainLog, "SaveData::saveFile start");
    const std::string description = m_saveListener ? m_saveListener->getSaveDescription() : std::string();
    SaveJob job;
    // The listeners are serialised here, on the calling thread, even for an asynchronous save. The
    // file therefore holds the state at the time of the call, and the writer thread never touches
    // a listener.
    buildFile(job.bytes, thumbnail, thumbnailSize, comment, description);
    job.fileName = fileName;
    if (asynchronous) {
        queueJob(std::move(job));
        return 0;
    }
    // A synchronous save does not pass through the queue: it is written ahead of jobs still
    // waiting and is not part of the pending count.
    std::string failedPath;
    if (!writeJob(job, &failedPath)) {
        Logger::print(&g_mainLog, "save failed category:%s filename:%s path:%s", kCategory, fileName,
                      failedPath.c_str());
        return -1;
    }
    Logger::print(&g_mainLog, "save success");
    return 0;
}

void SaveData::rotateSave(const char* prefix, const char* thumbnail, int thumbnailSize) {
    Logger::print(&g_mainLog, "SaveData::saveFile start");
    const std::string description = m_saveListener ? m_saveListener->getSaveDescription() : std::string();
    SaveJob job;
    buildFile(job.bytes, thumbnail, thumbnailSize, "", description);
    job.fileName = rotationName(prefix, 0);
    // A non-empty prefix is what makes writeJob shift the older files; an empty one would just
    // replace number 0. A failed write shows up only through reportWriteError.
    job.rotatePrefix = prefix;
    queueJob(std::move(job));
}

void SaveData::queueJob(SaveJob job) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_jobs.push_back(std::move(job));
        // Raised under the same lock as the push, so waitForWrites cannot see a queued job with a
        // count of zero.
        ++m_pending;
    }
    m_event.notify_one();
}

bool SaveData::writeJob(SaveJob& job, std::string* failedPath) {
    // Runs on the writer thread or, for a synchronous save, on the caller's, and needs no lock
    // because it uses none of the members guarded by it. The path is handed out before anything
    // can fail.
    const std::string path = g_fileManager.resolvePath(kCategory, job.fileName.c_str());
    *failedPath = path;
    if (path.empty() || !ensureSaveFolder(path)) return false;
    if (!job.rotatePrefix.empty()) {
        const char* prefix = job.rotatePrefix.c_str();
        // With number 0 missing there is nothing to make room for, so the older files stay where
        // they are.
        const std::string first = g_fileManager.resolvePath(kCategory, rotationName(prefix, 0).c_str());
        // Each number is copied over the next, the oldest first, so that a
        // crash at any moment leaves every number holding a whole save (at
        // worst two numbers holding the same one).
        if (fileExists(first)) {
            // Copies 6 over 7, then 5 over 6, down to 0 over 1, which drops the old number 7.
            // Going upwards would spread number 0 over all the others. The unsigned counter stops
            // at 1, so i - 1 does not wrap.
            for (unsigned i = kRotationSize - 1; i >= 1; --i) {
                const std::string from = g_fileManager.resolvePath(kCategory, rotationName(prefix, i - 1).c_str());
                const std::string to = g_fileManager.resolvePath(kCategory, rotationName(prefix, i).c_str());
                // Gaps in the numbering are skipped, and a failed copy does not keep the new save
                // from being written.
                if (fileExists(from)) copyOver(from, to);
            }
        }
    }
    // A temporary file beside the target is renamed over it.
    return BinaryWriter(job.bytes).writeFile(path);
}

void SaveData::threadSave() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_event.wait(lock, [this] { return !m_jobs.empty() || !m_running; });
        if (m_jobs.empty()) break;  // stopped with nothing left to write
        std::deque<SaveJob> taken;
        // Takes the whole queue at once, so that the slow disk work runs unlocked and the game can
        // go on queueing. Jobs taken still count as pending until each is written.
        taken.swap(m_jobs);
        lock.unlock();
        for (SaveJob& job : taken) {
            m_indicatorCount = kIndicatorFrames;
            std::string failedPath;
            const bool written = writeJob(job, &failedPath);
            lock.lock();
            // A later failure does not replace the first one, and the remaining jobs are still
            // tried.
            if (!written && m_writeError.empty()) {
                m_writeError =
                    "category:" + std::string(kCategory) + " filename:" + job.fileName + " path:" + failedPath;
            }
            // Lowered after the write and in the same locked section as the error, so whoever sees
            // the count reach zero can also see the failure.
            --m_pending;
            lock.unlock();
            m_doneEvent.notify_all();
        }
        // The wait at the top of the loop needs the lock held again.
        lock.lock();
    }
}

int SaveData::getPendingCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pending;
}

void SaveData::waitForWrites() {
    std::unique_lock<std::mutex> lock(m_lock);
    // Failed writes count as finished too, so returning from here does not mean that the files
    // exist. The writer thread itself must not call this, as it alone lowers the count.
    m_doneEvent.wait(lock, [this] { return m_pending == 0; });
}

void SaveData::reportWriteError() {
    std::string detail;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_writeError.empty() || m_writeErrorReported) return;
        // Set before reporting, so that a later call, such as the destructor's, does not report
        // the same failure twice. The text is copied out to release the lock before the
        // fatal-error service runs.
        m_writeErrorReported = true;
        detail = m_writeError;
    }
    fatalErrorMessage("File", 1038, "%s", detail.c_str());
}

namespace {

// Every block with a listener through the listener's check, in file order.
bool checkBlocks(const SaveData& saveData, const std::vector<char>& bytes, const ParsedSave& save) {
    for (const ParsedBlock& block : save.blocks) {
        SaveBase* listener = saveData.findListener(block.name);
        // A block whose name nobody has registered does not spoil the file; loadFile skips it
        // likewise.
        if (listener == nullptr) continue;
        const bool sound = runBlock(
            bytes, block, [&](BinaryReader& reader) { return listener->checkData(reader, save.version, &g_mainLog); });
        if (!sound) return false;
    }
    return true;
}

// The file read and checked whole, as a load needs it: its structure and every
// block through its listener's check. A refused file is named in the log.
int readCheckedSave(const SaveData& saveData, const std::string& magic, const char* fileName, std::vector<char>& bytes,
                    ParsedSave& save) {
    // The starting value stands for a file that could not be read at all. A block refused by its
    // listener gives the same code.
    int result = SaveData::kReadError;
    if (readSaveBytes(fileName, bytes)) result = parseSave(bytes, magic, true, true, save);
    if (result == SaveData::kLoaded && !checkBlocks(saveData, bytes, save)) result = SaveData::kReadError;
    if (result != SaveData::kLoaded) {
        Logger::print(&g_mainLog, "SaveData refused file:%s path:%s result:%d", fileName,
                      g_fileManager.resolvePath(kCategory, fileName).c_str(), result);
    }
    return result;
}

}  // namespace

int SaveData::loadFile(const char* fileName, ScenePart* disposePart, ScenePart* savePart) {
    // A queued save may be for this very file; without the wait the older content would be loaded.
    waitForWrites();
    std::vector<char> bytes;
    ParsedSave save;
    const int checked = readCheckedSave(*this, m_magic, fileName, bytes, save);
    // Up to here nothing in the game has changed, so a refused file leaves the current scene as it
    // was.
    if (checked != kLoaded) return checked;

    if (disposePart) disposePart->dispose();
    if (savePart) savePart->dispose();

    for (const ParsedBlock& block : save.blocks) {
        Logger::print(&g_mainLog, "load start:%s", block.name.c_str());
        SaveBase* listener = findListener(block.name);
        if (listener == nullptr) continue;
        Logger::print(&g_mainLog, "loadFile:%s dataSize:%d", block.name.c_str(), block.size);
        int result = 0;
        const bool loaded = runBlock(bytes, block, [&](BinaryReader& reader) {
            // A negative result means refusal. The value is kept outside the lambda because
            // runBlock passes on only success or failure, and the log wants the number.
            result = listener->loadData(reader, save.version, &g_mainLog);
            return result >= 0;
        });
        // Only a block that cannot be checked apart from loading gets here damaged.
        if (!loaded) return kReadError;
        Logger::print(&g_mainLog, "loadFile end %d", result);
    }
    return kLoaded;
}

int SaveData::checkFile(const char* fileName) {
    waitForWrites();
    std::vector<char> bytes;
    ParsedSave save;
    return readCheckedSave(*this, m_magic, fileName, bytes, save);
}

char* SaveData::readThumbnail(const char* fileName, int* thumbnailSize, std::string* comment,
                              std::string* description) {
    // Cleared first, so a failure reports size 0; comment and description are left untouched then.
    // Queued writes are not waited for, so a file still in the queue shows its former content.
    if (thumbnailSize) *thumbnailSize = 0;
    std::vector<char> bytes;
    if (!readSaveBytes(fileName, bytes)) return nullptr;
    ParsedSave save;
    if (parseSave(bytes, m_magic, false, false, save) != kLoaded) return nullptr;
    if (comment) *comment = save.comment;
    if (description) *description = save.description;
    if (thumbnailSize) *thumbnailSize = save.thumbnailSize;
    // At least one byte is allocated, so a save without a thumbnail returns a non-null pointer
    // with size 0 and differs from a failure.
    char* copy = new char[save.thumbnailSize > 0 ? save.thumbnailSize : 1];
    if (save.thumbnailSize > 0) std::memcpy(copy, bytes.data() + save.thumbnailStart, save.thumbnailSize);
    return copy;
}

SaveInfo SaveData::readSaveInfo(const char* fileName) {
    // Each failure returns this untouched structure, whose year of 0 tells the caller that there
    // is no readable save.
    SaveInfo info;
    std::vector<char> bytes;
    if (!readSaveBytes(fileName, bytes)) return info;
    ParsedSave save;
    if (parseSave(bytes, m_magic, false, false, save) != kLoaded) return info;
    info.comment = save.comment;
    info.year = save.year;
    info.month = save.month;
    info.day = save.day;
    info.hour = save.hour;
    info.minute = save.minute;
    info.second = save.second;
    info.description = save.description;
    return info;
}

// Walks the blocks by their sizes only: a block that lost its end marker
// still leads to the next one, and only a block running past the end stops it.
char* SaveData::readListenerBlock(const char* fileName, int* size) {
    if (size) *size = 0;
    std::vector<char> bytes;
    if (!readSaveBytes(fileName, bytes)) return nullptr;
    ParsedSave save;
    // Parsed without the block chain, since the full parse would refuse a file over a single
    // missing end marker.
    if (parseSave(bytes, m_magic, false, false, save) != kLoaded) return nullptr;
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    reader.cursor = save.blockCountAt;
    const int count = reader.readInt();
    for (int i = 0; i < count && !reader.failed(); ++i) {
        const char* name = reader.readString();
        const int blockSize = reader.readInt();
        // Any size from 0 up to the bytes left is accepted, which keeps both the copy and the step
        // to the next block inside the file.
        if (reader.failed() || name == nullptr || blockSize < 0 || blockSize > reader.remaining()) return nullptr;
        // The first block of this name wins. Blocks behind it are not looked at, so damage there
        // does not matter.
        if (std::strcmp(name, "save") == 0) {
            char* copy = new char[blockSize > 0 ? blockSize : 1];
            std::memcpy(copy, bytes.data() + reader.cursor, blockSize);
            if (size) *size = blockSize;
            return copy;
        }
        reader.cursor += blockSize;
    }
    return nullptr;
}
