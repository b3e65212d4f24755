#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SaveBase;
class SaveListener;
class ScenePart;

// A registered save block: its name in the file and the object that writes
// and reads its body (not owned).
struct SaveBlockEntry {
    std::string name;
    SaveBase* listener;
};

// One file waiting for the writer thread. With a rotation prefix ("q" or
// "a") the writer first shifts the numbered files of that rotation and then
// writes the bytes as file 0.
struct SaveJob {
    std::vector<char> bytes;
    std::string fileName;
    std::string rotatePrefix;
};

// The summary of one save file shown by the save screen. year is 0 when the
// file is missing or its header cannot be read.
struct SaveInfo {
    std::int32_t reserved[4] = {0, 0, 0, 0};
    std::string reservedText;
    std::string comment;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::string description;
};

// The save container: builds and reads save files made of one named block
// per registered SaveBase, in the "savedata" category. Files are written at
// once or by a writer thread; quick and auto saves rotate through eight
// numbered files each ("save_q0.dat" newest ... "save_q7.dat").
//
// Every file is written to a temporary file in the save folder and renamed
// over the old one. The writer thread never reports anything itself: a write
// failure is kept until the main thread calls reportWriteError.
class SaveData {
public:
    static constexpr int kHeaderSize = 8232;
    static constexpr int kVersion = 27;
    static constexpr int kCommentSize = 100;
    static constexpr std::int32_t kEndMarker = 12345678;
    static constexpr int kRotationSize = 8;
    static constexpr int kIndicatorFrames = 50;

    // loadFile results
    static constexpr int kLoaded = 0;
    static constexpr int kReadError = 1;
    static constexpr int kHeaderError = 2;
    static constexpr int kVersionError = 3;

    SaveData();
    // Writes every queued job, then stops the writer thread.
    virtual ~SaveData();

    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;

    // A null listener is refused with a message; a name registered before is
    // removed first, so the block moves to the end of the order.
    void addListener(const std::string& name, SaveBase* listener);
    SaveBase* findListener(const std::string& name) const;
    void removeListener(const std::string& name);
    void clearListeners();
    const std::vector<SaveBlockEntry>& getListeners() const { return m_listeners; }

    void setSaveListener(SaveListener* listener) { m_saveListener = listener; }
    SaveListener* getSaveListener() const { return m_saveListener; }

    // Serialises a whole file into out (replacing its content); returns its
    // size. The comment is cut to 99 bytes at a character boundary.
    int buildFile(std::vector<char>& out, const char* thumbnail, int thumbnailSize, const char* comment,
                  const std::string& description);

    // 0 when the file was written (or queued, asynchronous); -1 when a
    // synchronous write failed (logged; the caller shows its own message).
    int saveFile(const char* fileName, const char* thumbnail, int thumbnailSize, const char* comment,
                 bool asynchronous);

    // The quick ("q") or auto ("a") save: queues file 0 of the rotation with
    // the given thumbnail; the writer shifts the older files in job order.
    void rotateSave(const char* prefix, const char* thumbnail, int thumbnailSize);

    // Loads a file: 0 loaded, 1 read error (missing, truncated, a damaged
    // block chain or a damaged block), 2 header error, 3 version error. The
    // whole file, every block through its listener's check, is read before
    // anything is disposed; on success disposePart and savePart (either may
    // be null) are disposed and the blocks replayed. Waits until the queued
    // saves are written first.
    int loadFile(const char* fileName, ScenePart* disposePart, ScenePart* savePart);
    // The checks of loadFile, loading nothing: its result for that file.
    int checkFile(const char* fileName);

    // The thumbnail bytes (new[]; the caller deletes them) with the comment
    // and the description, or null for a missing or damaged file.
    char* readThumbnail(const char* fileName, int* thumbnailSize, std::string* comment, std::string* description);
    SaveInfo readSaveInfo(const char* fileName);
    // A copy (new[]) of the body of the block named "save", end marker
    // included, or null.
    char* readListenerBlock(const char* fileName, int* size);

    // Files queued or being written, read under the lock.
    int getPendingCount();
    // The saving icon's countdown: set by the writer before each file,
    // counted down by the frame.
    std::atomic<int>& indicatorCount() { return m_indicatorCount; }
    // Blocks until every queued file has been written.
    void waitForWrites();
    // Main thread: a failed background write ends the program through the
    // fatal-error service ("File" 1038). Does nothing when all went well.
    void reportWriteError();

    static std::string rotationName(const char* prefix, unsigned number);

private:
    void threadSave();
    bool writeJob(SaveJob& job, std::string* failedPath);
    void queueJob(SaveJob job);

    std::vector<SaveBlockEntry> m_listeners;
    std::string m_magic = "KVRD";
    SaveListener* m_saveListener = nullptr;

    std::mutex m_lock;
    std::condition_variable m_event;      // wakes the writer
    std::condition_variable m_doneEvent;  // a job was finished
    std::deque<SaveJob> m_jobs;
    int m_pending = 0;  // queued + being written
    bool m_running = true;
    std::string m_writeError;  // the first failed write's detail
    bool m_writeErrorReported = false;
    std::atomic<int> m_indicatorCount{0};
    std::thread m_thread;
};
