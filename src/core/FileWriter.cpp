/*
 * Passes whole-file writes to the platform layer and logs failures; an atomic pointer decides
 * which writer current() hands out.
 */
#include "core/FileWriter.h"

#include <atomic>

#include "core/Logger.h"
#include "platform/FileReplace.h"

namespace {

std::atomic<FileWriter*> g_installedWriter{nullptr};

}  // namespace

bool FileWriter::replaceFile(const std::string& diskPath, const void* data, std::size_t size) {
    std::string error;
    if (platform::replaceFile(diskPath, data, size, &error)) return true;
    Logger::print(&g_mainLog, "FileWriter: %s", error.c_str());
    return false;
}

FileWriter& FileWriter::current() {
    static FileWriter real;
    FileWriter* installed = g_installedWriter.load();
    return installed != nullptr ? *installed : real;
}

// Ownership stays with the caller: nothing here deletes writer, so it must outlive its
// installation and any use of references from current().
void FileWriter::install(FileWriter* writer) { g_installedWriter = writer; }
