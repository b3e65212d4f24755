/*
 * Declares the file access that scripts use, with one private helper behind both text readers and
 * no state besides a reference to the file manager.
 */
#pragma once
// The scripts' files through the file manager, in the categories "script" and "data".

#include "script/OuterFile.h"

class FileManager;

class ImpleFile : public OuterFile {
public:
    explicit ImpleFile(FileManager& files) : m_files(files) {}
    bool readDataFile(const char* file, std::string& out) override;
    bool readScriptFile(const char* file, std::string& out) override;
    std::string getFileName(const char* path) override;
    bool readDataCsv(const char* file, std::vector<std::vector<std::string>>& rows) override;
    bool writeScriptFile(const char* file, const char* buffer, unsigned length) override;
    std::vector<std::string> listScriptFiles() override;
    bool writeDataFile(const char* file, const char* buffer, unsigned length) override;

private:
    bool readText(const char* category, const char* file, std::string& out);

    // Not owned: the file manager must outlive this object.
    FileManager& m_files;
};
