#pragma once
// Small things every end-to-end driver needs: files read whole, pauses, shell
// commands (xdotool) and waiting on a condition.
#include <filesystem>
#include <functional>
#include <string>

namespace e2e {

std::string readFile(const std::filesystem::path& path);
void sleepMs(int ms);
// Runs a command through the shell; true when it succeeded, its standard output in `output`.
bool run(const std::string& command, std::string* output = nullptr);
// Polls the condition every 100 ms until it holds or the time is up; its last answer.
bool waitFor(const std::function<bool()>& condition, int timeoutMs);
bool contains(const std::string& text, const std::string& part);

}  // namespace e2e
