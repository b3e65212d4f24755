#pragma once
// mireva-pack: packs every file below a content folder into one archive.
#include <filesystem>
#include <ostream>
#include <string>

#include "PackWriter.h"

namespace pack {

// Whether a file is text by its extension (".scr", ".csv", ".ini", ".txt",
// any case): texts are converted from UTF-8 to Shift-JIS as they are packed.
bool isTextFile(const std::filesystem::path& path);

// UTF-8 to Shift-JIS (code page 932). A leading byte-order mark is dropped.
// A character that Shift-JIS cannot hold, or bytes that are not UTF-8, throw
// PackError naming the file, the line and the character.
std::string toShiftJis(const std::string& utf8, const std::string& fileForErrors);

// The archive name of a file below the source folder: its relative path in
// Shift-JIS with '\' between the folders.
std::string archiveName(const std::filesystem::path& relative);

// Packs every file below source (hidden files and folders, whose names begin
// with '.', are left out) into output. Throws PackError on any failure; the
// output is then left as it was.
void packFolder(const std::filesystem::path& source, const std::filesystem::path& output, const Bytes& key, bool store);

// The program: mireva-pack [--key HEX] [--store] SOURCE_FOLDER OUTPUT.pck.
// Returns the exit code; messages go to err.
int runPackTool(int argc, const char* const* argv, std::ostream& err);

}  // namespace pack
