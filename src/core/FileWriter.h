#pragma once
// The one way the game writes whole files ("sys.dat", "config.ini", saves,
// data files): through the current FileWriter, which replaces the file so
// that a crash leaves the old or the new one (platform::replaceFile). Tests
// install a writer of their own to make writes fail as a full disk would.
#include <cstddef>
#include <string>

class FileWriter {
public:
    virtual ~FileWriter() = default;

    // Replaces the file at diskPath (the system's encoding) with the bytes;
    // false (logged) leaves the old file as it was.
    virtual bool replaceFile(const std::string& diskPath, const void* data, std::size_t size);

    // The writer in use: the installed one, else the real one.
    static FileWriter& current();
    // Puts writer in place of the real one (null puts the real one back).
    static void install(FileWriter* writer);
};
