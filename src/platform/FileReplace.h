#pragma once
// Replacing a whole file so that a crash, a kill or a power cut at any moment
// leaves either the old file or the new one, complete. Paths are in the
// system's own encoding (UTF-8 bytes).
#include <cstddef>
#include <string>

namespace platform {

// Writes the bytes to "path.tmp" beside the file, flushes them to the disk,
// renames the temporary file over path and flushes the folder, so the rename
// itself is kept. On failure the old file is untouched, the temporary file is
// removed and error (optional) says which step failed and why.
bool replaceFile(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);

}  // namespace platform
