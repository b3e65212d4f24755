#include "platform/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

bool fail(std::string* error, const char* step, const std::string& path) {
    if (error) *error = std::string(step) + " " + path + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is only kept across a power cut once its folder is flushed; a
// folder that cannot be opened for that is no failure of the write itself.
void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool replaceFile(const std::string& path, const void* data, std::size_t size, std::string* error) {
    if (path.empty()) {
        errno = ENOENT;
        return fail(error, "open", path);
    }
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(error, "open", temp);
    const char* step = nullptr;
    if (!writeAll(fd, static_cast<const char*>(data), size)) step = "write";
    // EINVAL: a file that cannot be flushed (a pipe, some special file systems).
    else if (::fsync(fd) != 0 && errno != EINVAL) step = "flush";
    int cause = errno;
    if (::close(fd) != 0 && step == nullptr) {
        step = "close";
        cause = errno;
    }
    if (step == nullptr && std::rename(temp.c_str(), path.c_str()) != 0) {
        step = "rename";
        cause = errno;
    }
    if (step != nullptr) {
        ::unlink(temp.c_str());
        errno = cause;
        return fail(error, step, temp);
    }
    syncFolderOf(path);
    return true;
}

}  // namespace platform
