/*
 * Wraps file reading, pauses, shell commands and polling in small functions that share no state.
 */
#include "e2e/support/shell.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace e2e {

// A file that cannot be opened gives an empty string, the same as an empty file, so pollers can
// call this before the file exists.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool run(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    // pclose waits for the command to end, so run() blocks until then; a non-zero exit or an end
    // by a signal makes it false.
    const int status = pclose(pipe);
    if (output) *output = text;
    return status == 0;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        sleepMs(100);
    }
    // One last look after the deadline catches a condition met during the final sleep, and gives a
    // time-out of 0 exactly one check.
    return condition();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace e2e
