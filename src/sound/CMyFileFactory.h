#pragma once
// The sound engine's way to the game's files: a name "category/file" is opened
// with the file manager, from an archive (deciphered as it is read) or a folder.
// The engine may read a reader on its own mixing thread; each reader owns its
// own file handle and shares nothing.
#include <memory>
#include <string>

#include "platform/audio/Engine.h"

class FileHandle;

class CMyFileFactory : public audio::FileFactory {
public:
    class CMyReadFile : public audio::FileReader {
    public:
        CMyReadFile(std::unique_ptr<FileHandle> handle, std::string name);
        ~CMyReadFile() override;
        // At most the bytes left before the end; nothing at or past it.
        int read(void* buffer, int n) override;
        bool seek(std::int64_t offset, bool relative) override;
        std::int64_t getSize() const override;
        std::int64_t getPos() const override;
        const std::string& getFileName() const override { return name_; }

    private:
        std::unique_ptr<FileHandle> handle_;
        std::string name_;
    };

    // Null (and a line in the main log) unless the name is exactly
    // "category/file" and the file manager can open it.
    std::unique_ptr<audio::FileReader> createFileReader(const std::string& name) override;
};
