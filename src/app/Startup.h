#pragma once
// The program's two bracketing procedures: init builds every program-wide
// service in the system's fixed order before the first scene exists, and drop
// stores the window state and the two automatic stores and releases the
// services after the scene is gone.
#include <string>

class Logger;

// The "sys.dat" integrity marker (integer key 4), shared by init and drop.
constexpr int kSysDataMarker = 0x4D524556;  // "VERM" read little-endian
constexpr int kSysDataMarkerKey = 4;

// Builds the services; returns the input initialisation's result. Every
// failure before that ends the program through the fatal-error service.
bool init(void* instance, int showCommand);
// Stores the window state, writes "config.ini" and "sys.dat", and releases
// the services; returns true.
bool drop();

// Writes the system description to the log, the header first.
void logSystemInfo(Logger* log, const char* header);

// The script named on the command line: the first non-empty field of the
// line split at spaces (quotes are not interpreted), cut after its last path
// separator ('\' or '/'; a trail byte of a double-byte character is not one).
// Empty when the line names nothing.
std::string scriptFromCommandLine(const std::string& commandLine);
