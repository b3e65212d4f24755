#include "e2e/support/game_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "e2e/support/shell.h"

namespace e2e {

namespace fs = std::filesystem;

GameFolder::GameFolder(const std::string& prefix, const std::string& config) {
    std::random_device seed;
    m_path = fs::temp_directory_path() / (prefix + "-" + std::to_string(std::mt19937_64(seed())()));
    fs::create_directories(m_path / "savedata");
    fs::create_directories(m_path / "run");
    const fs::path game = MIREVA_GAME_DIR;
    fs::copy_file(game / "mireva", m_path / "mireva");
    fs::permissions(m_path / "mireva", fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(game)) {
        if (entry.path().extension() == ".pck") fs::create_symlink(entry.path(), m_path / entry.path().filename());
    }
    std::ofstream(m_path / "savedata" / "config.ini", std::ios::binary) << config;
}

GameFolder::~GameFolder() {
    // A failed test keeps its folder (captures, logs, saves), so that a CI log shows where to
    // look; MIREVA_E2E_KEEP=1 keeps the folders of passing tests as well.
    if (::testing::Test::HasFailure()) {
        std::printf("kept (the test failed): %s\n", m_path.c_str());
        std::fflush(stdout);
        return;
    }
    if (const char* keep = std::getenv("MIREVA_E2E_KEEP"); keep && *keep && *keep != '0') {
        std::printf("kept: %s\n", m_path.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::unique_ptr<Process> GameFolder::start(const std::vector<std::string>& arguments, const std::string& outputName,
                                           bool display) const {
    // A log of its own for every start: a second copy must not take the running one's.
    const fs::path inputLog = m_path / ("input-" + std::to_string(++m_starts) + ".log");
    return std::make_unique<Process>(
        m_path / "mireva", arguments, m_path, m_path / outputName,
        environmentWith({runtimeEntry(), busEntry(), "SDL_AUDIODRIVER=dummy", "MIREVA_INPUT_LOG=" + inputLog.string()},
                        display));
}

std::unique_ptr<Process> GameFolder::startIn(const fs::path& workingFolder,
                                             const std::vector<std::string>& environment) const {
    std::vector<std::string> changes = {runtimeEntry(), busEntry(), "SDL_AUDIODRIVER=dummy"};
    changes.insert(changes.end(), environment.begin(), environment.end());
    return std::make_unique<Process>(m_path / "mireva", std::vector<std::string>{}, workingFolder, m_path / "game.txt",
                                     environmentWith(changes));
}

std::string GameFolder::read(const std::string& name) const { return readFile(m_path / name); }

std::string GameFolder::runtimeEntry() const { return "XDG_RUNTIME_DIR=" + (m_path / "run").string(); }

// A session bus that is not there: without any address, SDL's start asks D-Bus to launch one,
// which forks from a threaded process; under AddressSanitizer the child can then wait for ever
// on an allocator lock held by another thread. The game needs no bus.
std::string GameFolder::busEntry() const {
    return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (m_path / "run/no-bus").string();
}

}  // namespace e2e
