/*
 * Adapts the game's file manager to the reader interface of the sound engine: createFileReader()
 * splits a name at its one slash, opens a handle and wraps it in a reader that forwards to that
 * handle.
 */
#include "sound/CMyFileFactory.h"

#include <algorithm>

#include "core/FileHandle.h"
#include "core/FileManager.h"
#include "core/Logger.h"

CMyFileFactory::CMyReadFile::CMyReadFile(std::unique_ptr<FileHandle> handle, std::string name)
    : handle_(std::move(handle)), name_(std::move(name)) {}

// Defaulted here because the header only forward-declares FileHandle, and unique_ptr needs the
// complete type to delete it.
CMyFileFactory::CMyReadFile::~CMyReadFile() = default;

int CMyFileFactory::CMyReadFile::read(void* buffer, int n) {
    const std::int64_t left = getSize() - getPos();
    if (n <= 0 || left <= 0) {
        return 0;
    }
    // The minimum is taken in 64 bits so a large remainder is not cut short; with 100 bytes left,
    // a request for 4096 becomes 100.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(n, left));
    return static_cast<int>(handle_->read(buffer, wanted));
}

bool CMyFileFactory::CMyReadFile::seek(std::int64_t offset, bool relative) { return handle_->seek(offset, relative); }

std::int64_t CMyFileFactory::CMyReadFile::getSize() const { return static_cast<std::int64_t>(handle_->getSize()); }

std::int64_t CMyFileFactory::CMyReadFile::getPos() const { return static_cast<std::int64_t>(handle_->getPos()); }

std::unique_ptr<audio::FileReader> CMyFileFactory::createFileReader(const std::string& name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos || name.find('/', slash + 1) != std::string::npos) {
        Logger::print(&g_mainLog, "createFileReader error:%s", name.c_str());
        return nullptr;
    }
    std::size_t size = 0;
    std::unique_ptr<FileHandle> handle = g_fileManager.openHandle(name.substr(0, slash), name.substr(slash + 1), size);
    if (!handle) {
        Logger::print(&g_mainLog, "createFileReader error:%s", name.c_str());
        return nullptr;
    }
    return std::make_unique<CMyReadFile>(std::move(handle), name);
}
