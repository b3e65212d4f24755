#pragma once
// A program started in a folder with its own environment, its standard output
// and error going to one file; killed when the test ends before it did.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

class Process {
public:
    Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& folder, const std::filesystem::path& output,
            const std::vector<std::string>& environment);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // The exit code (128 + the signal when one ended it), or -1 when it still runs after the time-out.
    int wait(int timeoutMs);
    // The value of a variable of the environment it was started with; "" without it.
    std::string environmentValue(const std::string& name) const;

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_code = -1;
    std::vector<std::string> m_environment;
};

// This process's environment with `changes` ("NAME=value") put in, and DISPLAY left out unless `display`.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes, bool display = true);

}  // namespace e2e
