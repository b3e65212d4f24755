#pragma once
// A copy of the built game in a fresh temporary folder, so that its state
// (savedata/, log/, capture/, its instance lock under run/) lives beside the
// copy and goes with the folder when the test ends (unless the test failed or
// MIREVA_E2E_KEEP is set: then the folder stays and its path is printed).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/support/process.h"

namespace e2e {

class GameFolder {
public:
    // `config` becomes "savedata/config.ini" (CRLF lines, as the game writes them).
    GameFolder(const std::string& prefix, const std::string& config);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // Starts the copy with a dummy audio device and an input log of its own ("input-N.log" in the
    // folder for the N-th start), which GameWindow waits on; its output goes to `outputName` in the folder.
    // Without `display` it runs with no X display.
    std::unique_ptr<Process> start(const std::vector<std::string>& arguments = {},
                                   const std::string& outputName = "game.txt", bool display = true) const;

    // Starts the copy from another working folder, with these environment entries put in.
    std::unique_ptr<Process> startIn(const std::filesystem::path& workingFolder,
                                     const std::vector<std::string>& environment) const;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    std::string read(const std::string& name) const;
    std::string output() const { return read("game.txt"); }
    std::string config() const { return read("savedata/config.ini"); }
    std::string mainLog() const { return read("log/main.log"); }
    // The environment entry that keeps this copy's instance locks in its own folder.
    std::string runtimeEntry() const;
    std::string busEntry() const;

private:
    std::filesystem::path m_path;
    mutable int m_starts = 0;
};

}  // namespace e2e
