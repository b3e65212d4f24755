#pragma once
// Where the player's state lives: the user folder's "savedata" when "env.ini"
// chose the user folder, else the program folder's.
#include <string>

// The path of a file in the state's "savedata" folder.
std::string saveFolderFile(const std::string& file);
// The "savedata" folder itself.
std::string saveFolderPath();
// Whether the folder holds a file matching "save*.dat" (not recursive).
bool hasSaveFile(const std::string& folder);
