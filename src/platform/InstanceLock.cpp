#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// A name never leaves the lock folder: '/' and NUL become '_'.
std::string fileNamePart(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == '/' || c == '\0') c = '_';
    }
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

bool isFolder(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens the lock file and tries to lock it: the descriptor when locked, -1
// when another holder has it (errno EWOULDBLOCK) or the file cannot be opened.
int tryLock(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

}  // namespace

std::string InstanceLock::pathFor(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && isFolder(runtime)) {
        return std::string(runtime) + "/" + fileNamePart(name) + ".lock";
    }
    return "/tmp/" + fileNamePart(name) + "-" + std::to_string(getuid()) + ".lock";
}

InstanceLock::InstanceLock(std::string name) : name_(std::move(name)) {}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire() {
    if (fd_ >= 0) return true;
    fd_ = tryLock(pathFor(name_));
    return fd_ >= 0;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

bool InstanceLock::exists(const std::string& name) {
    const int fd = tryLock(pathFor(name));
    if (fd < 0) return errno == EWOULDBLOCK;
    flock(fd, LOCK_UN);
    close(fd);
    return false;
}

}  // namespace platform
