/*
 * Launches outside programs directly, without a shell, and sends an address either to a
 * replacement opener or to xdg-open through that same launcher.
 */
#include "platform/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {
namespace {

constinit UrlOpener g_opener = nullptr;

}  // namespace

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in argv, which outlive the spawn call; the cast only
    // satisfies its signature.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Reap the child when it ends so that it leaves no zombie; nobody waits for it.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so it is repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

bool openUrl(const std::string& url) {
    if (g_opener != nullptr) return g_opener(url);
    return spawnDetached({"xdg-open", url});
}

void setUrlOpener(UrlOpener opener) { g_opener = opener; }

}  // namespace platform
