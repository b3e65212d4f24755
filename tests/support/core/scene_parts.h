#pragma once
// Helpers for the tests of the scene and the save container.
#include <string>
#include <vector>

#include "core/ScenePart.h"

namespace testsupport {

class ScratchDir;

// A scene part that records every call as "name.operation" in its own text
// (operations only) and, when given, in a shared journal (with its name), so
// that a test can check the order of calls across parts.
class RecordingPart : public ScenePart {
public:
    explicit RecordingPart(std::string name, std::vector<std::string>* journal = nullptr, bool* destroyed = nullptr)
        : name(std::move(name)), journal(journal), destroyed(destroyed) {}
    ~RecordingPart() override {
        if (destroyed) *destroyed = true;
    }

    void init() override { record("init"); }
    int update() override {
        record("update");
        return updateResult;
    }
    bool draw() override {
        record("draw");
        return drawResult;
    }
    void dispose() override { record("dispose"); }
    void reset() override { record("reset"); }
    void resume() override { record("resume"); }

    std::string name;
    std::string calls;  // "init;update;..."
    int updateResult = 0;
    bool drawResult = true;

private:
    void record(const char* what) {
        calls += what;
        calls += ';';
        if (journal) journal->push_back(name + "." + what);
    }
    std::vector<std::string>* journal;
    bool* destroyed;
};

// Points the file manager's base folder at a scratch folder and registers the
// "savedata" category there, as start-up does; restores the base folder after.
class SaveFolder {
public:
    explicit SaveFolder(const ScratchDir& dir);
    ~SaveFolder();
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

    // The file's path in the save folder.
    std::string path(const std::string& name) const;

private:
    std::string m_folder;
    std::string m_oldBase;
};

}  // namespace testsupport
