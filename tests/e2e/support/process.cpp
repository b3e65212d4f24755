/*
 * Starts a child with posix_spawn and follows it with waitpid until it has been reaped. The
 * constructor gathers the folder, the output redirection and the argument arrays before the spawn;
 * afterwards running() collects the exit status without blocking, and wait() polls it. Once
 * m_exited is set, neither running() nor the destructor touches the pid again, since the system
 * may have given the number to another process.
 */
#include "e2e/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "e2e/support/shell.h"

extern char** environ;

namespace e2e {

namespace {

// The pointers lead into the strings of `texts`, so that vector must stay alive and unchanged
// while the result is in use. The closing null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

Process::Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder, const std::filesystem::path& output,
                 const std::vector<std::string>& environment)
    : m_environment(environment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order added: a relative `output` is therefore resolved
    // inside `folder`, and descriptor 1 must be the file before 2 is made a copy of it.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = environment;
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    // posix_spawn returns an error number instead of a pid. With -1 stored, running() answers
    // false, wait() gives -1 and the destructor has nothing to kill.
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
    if (m_pid > 0 && !m_exited) {
        kill(m_pid, SIGKILL);
        // Reaps the killed child, which would otherwise stay behind as a zombie.
        waitpid(m_pid, nullptr, 0);
    }
}

bool Process::running() {
    if (m_exited || m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exited = true;
        // An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !m_exited;
}

int Process::wait(int timeoutMs) {
    waitFor([&] { return !running(); }, timeoutMs);
    return running() ? -1 : m_code;
}

std::string Process::environmentValue(const std::string& name) const {
    for (const std::string& entry : m_environment) {
        // The "=" is part of the comparison, so asking for "PATH" does not match "PATH_X=1".
        if (entry.compare(0, name.size() + 1, name + "=") == 0) return entry.substr(name.size() + 1);
    }
    return "";
}

std::vector<std::string> environmentWith(const std::vector<std::string>& changes, bool display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Drops the inherited entry; a DISPLAY given in `changes` is still added below.
        if (name == "DISPLAY" && !display) continue;
        bool changed = false;
        for (const std::string& c : changes) changed |= c.compare(0, name.size() + 1, name + "=") == 0;
        if (!changed) env.push_back(entry);
    }
    env.insert(env.end(), changes.begin(), changes.end());
    return env;
}

}  // namespace e2e
