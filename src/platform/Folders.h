#pragma once
// The folders the game needs from the system. Every path here is in the
// system's own encoding (UTF-8 bytes) with '/' separators.
#include <string>
#include <vector>

namespace platform {

// The program's own file (from /proc/self/exe); empty when it cannot be read.
std::string programPath();

// The folder of the program, ending with '/'; empty when unknown.
std::string programFolder();

// The user's documents folder without a trailing '/': the "DOCUMENTS" entry of
// the XDG user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, else
// ~/.config/user-dirs.dirs), else $HOME/Documents. Empty when there is no home.
std::string documentsFolder();

// The system's font folders that exist, system-wide ones first.
std::vector<std::string> fontFolders();

}  // namespace platform
