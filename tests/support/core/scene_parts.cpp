/*
 * Redirects the file manager's base folder into a scratch folder for as long as a SaveFolder
 * object lives.
 */
#include "support/core/scene_parts.h"

#include <filesystem>

#include "core/FileManager.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace testsupport {

SaveFolder::SaveFolder(const ScratchDir& dir) {
    // Read before setBaseDir() replaces it, since the destructor has nothing else to restore from.
    m_oldBase = g_fileManager.getBaseDir();
    g_fileManager.setBaseDir(dir.path().string() + "/");
    g_fileManager.addCategory("savedata", "savedata", false, false, false);
    m_folder = (dir.path() / "savedata").string();
    std::filesystem::create_directories(m_folder);
}

SaveFolder::~SaveFolder() { g_fileManager.setBaseDir(m_oldBase); }

std::string SaveFolder::path(const std::string& name) const { return m_folder + "/" + name; }

}  // namespace testsupport
