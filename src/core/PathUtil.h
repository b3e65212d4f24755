#pragma once
// Path and file helpers. Paths inside the game are Shift-JIS texts in which
// both '\' and '/' separate folders (a trail byte 0x5C of a double-byte
// character is not a separator). On disk they become UTF-8 with '/'.
#include <string>
#include <vector>

// The byte test only: callers step over double-byte characters themselves.
inline bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// Joins two path parts with one separator ('/' when one must be added); an
// empty part gives the other one.
std::string joinPath(const std::string& a, const std::string& b);
// The path up to and including its last separator; "" without one.
std::string getParentDir(const std::string& path);

// The game's path as the system names it: separators as '/', UTF-8.
std::string toDiskPath(const std::string& path);
// A name from the system (UTF-8) in the game's encoding, keeping the system's
// bytes where Shift-JIS has no character for them (toDiskPath gives them back
// unchanged; platform::nativePathToSjis).
std::string fromDiskPath(const std::string& path);

bool isDirectory(const std::string& path);
// The path exists (file or folder).
bool fileExists(const std::string& path);
// Renames a file or folder; fails when the target already exists.
bool moveFile(const std::string& from, const std::string& to);
// Deletes a file (never a folder).
bool deleteFile(const std::string& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool makeDirectories(const std::string& path);
// The entries of the folder that match the pattern ('*' and '?', ASCII letters
// in either case; "*.*" matches every name) and are not folders, each joined to
// the folder, in name order; with recursive the matches of every sub-folder follow.
// Names that Shift-JIS cannot represent are left out.
std::vector<std::string> findFiles(const std::string& folder, const std::string& pattern, bool recursive);
// Whether a file name matches such a pattern.
bool matchesPattern(const std::string& name, const std::string& pattern);
