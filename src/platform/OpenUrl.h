#pragma once
// Opening an address with the desktop's handler.
#include <string>
#include <vector>

namespace platform {

// Starts the program argv[0] (searched in PATH) with exactly these arguments:
// no shell reads them. Does not wait; the child is reaped in the background.
// False when the program could not be started.
bool spawnDetached(const std::vector<std::string>& argv);

// Hands the address (UTF-8) to xdg-open and returns at once.
bool openUrl(const std::string& url);

// Tests replace what openUrl does; nullptr restores xdg-open.
using UrlOpener = bool (*)(const std::string& url);
void setUrlOpener(UrlOpener opener);

}  // namespace platform
