/*
 * Checks that a named lock shuts out other processes, can be seen without being taken, and is free
 * again once its holder ends. A forked child holds the lock while the test process probes it, and
 * two pipes keep the two in step. XDG_RUNTIME_DIR points at a scratch folder, so a real running
 * copy cannot disturb the result.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/InstanceLock.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using testsupport::ScopedEnv;
using testsupport::ScratchDir;

namespace {

// A child process that holds the lock until it is told to end.
class LockHolder {
public:
    // Returns only after the child has reported its attempt on the ready pipe, so a test can look
    // at the lock at once without sleeping.
    explicit LockHolder(const std::string& name) {
        int ready[2], quit[2];
        if (pipe(ready) != 0 || pipe(quit) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end, or its read below would never see
            // end of file when the parent closes quit.
            close(quit[1]);
            platform::InstanceLock lock(name);
            const char ok = lock.acquire() ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            char c;
            (void)!read(quit[0], &c, 1);
            // Leaves without running destructors or the exit handlers copied from the parent, so
            // the lock goes away by the end of the process itself.
            _exit(0);
        }
        close(ready[1]);
        close(quit[0]);
        m_quit = quit[1];
        char ok = 'n';
        // If the child dies before writing, the read returns 0, because the parent has closed its
        // own write end, and m_acquired stays false.
        if (read(ready[0], &ok, 1) == 1) m_acquired = ok == 'y';
        close(ready[0]);
    }
    ~LockHolder() { end(); }
    bool acquired() const { return m_acquired; }
    // Closing the pipe wakes the child, and waitpid makes sure it is gone before the caller looks
    // at the lock again. Resetting m_pid turns the destructor's later call into a no-op.
    void end() {
        if (m_pid <= 0) return;
        close(m_quit);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_quit = -1;
    bool m_acquired = false;
};

}  // namespace

TEST(InstanceLock, ALockHeldByAnotherProcessExistsUntilItEnds) {
    ScratchDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    EXPECT_FALSE(platform::InstanceLock::exists("mirevaConfig"));

    LockHolder other("mirevaConfig");
    ASSERT_TRUE(other.acquired());
    EXPECT_TRUE(platform::InstanceLock::exists("mirevaConfig"));
    EXPECT_FALSE(platform::InstanceLock::exists("mireva"));  // another name
    platform::InstanceLock mine("mirevaConfig");
    EXPECT_FALSE(mine.acquire());
    EXPECT_FALSE(mine.isHeld());

    other.end();
    EXPECT_FALSE(platform::InstanceLock::exists("mirevaConfig"));
    EXPECT_TRUE(mine.acquire());
    LockHolder second("mirevaConfig");
    EXPECT_FALSE(second.acquired());  // a second copy is refused
    mine.release();
    EXPECT_FALSE(platform::InstanceLock::exists("mirevaConfig"));
}

TEST(InstanceLock, LockFilesStayInTheirFolder) {
    ScratchDir runtime;
    {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
        EXPECT_EQ(platform::InstanceLock::pathFor("mireva"), runtime / "mireva.lock");
        // Slashes become underscores while the dots stay, so the name is a single file name and
        // cannot climb out of the folder.
        EXPECT_EQ(platform::InstanceLock::pathFor("../x/y"), runtime / ".._x_y.lock");
    }
    ScopedEnv none("XDG_RUNTIME_DIR", std::nullopt);
    // Without the variable the path falls back to /tmp, which users share, so the user id in the
    // name keeps their locks apart.
    EXPECT_EQ(platform::InstanceLock::pathFor("mireva"), "/tmp/mireva-" + std::to_string(getuid()) + ".lock");
}
