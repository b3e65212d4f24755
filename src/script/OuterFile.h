#pragma once
// Files for scripts, in the categories "script" and "data". Texts are read in
// text mode; the bytes are handed over in out.

#include <string>
#include <vector>

class OuterFile {
public:
    virtual ~OuterFile() = default;
    virtual bool readDataFile(const char* file, std::string& out) = 0;
    virtual bool readScriptFile(const char* file, std::string& out) = 0;
    // The part of path after its last backslash, or the whole path.
    virtual std::string getFileName(const char* path) = 0;
    // Appends the CSV rows of file.
    virtual bool readDataCsv(const char* file, std::vector<std::vector<std::string>>& rows) = 0;
    virtual bool writeScriptFile(const char* file, const char* buffer, unsigned length) = 0;
    // The names of the "*.scr" files of the script folder.
    virtual std::vector<std::string> listScriptFiles() = 0;
    virtual bool writeDataFile(const char* file, const char* buffer, unsigned length) = 0;
};

extern OuterFile* g_outerFile;
