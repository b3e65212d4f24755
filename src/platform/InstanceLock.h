#pragma once
// Instance locks in place of named mutexes: one lock file per name, taken with
// flock. The file is "<name>.lock" in $XDG_RUNTIME_DIR, or
// "/tmp/<name>-<uid>.lock" when there is no runtime folder. A lock "exists"
// while some process holds it; the system drops it when that process ends.
#include <string>

namespace platform {

class InstanceLock {
public:
    explicit InstanceLock(std::string name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; false when another holder has it.
    bool acquire();
    // Gives the lock back (nothing when not held).
    void release();
    bool isHeld() const { return fd_ >= 0; }

    // True when someone else holds the lock of that name now.
    static bool exists(const std::string& name);
    // The lock file used for the name.
    static std::string pathFor(const std::string& name);

private:
    std::string name_;
    int fd_ = -1;
};

}  // namespace platform
