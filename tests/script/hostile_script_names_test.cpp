// Script names are outside input: a name refused by the file manager ends
// the reader, a name inside the script folder is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/FileManager.h"
#include "core/PackFile.h"
#include "script/OuterFile.h"
#include "script/ScriptReader.h"
#include "support/file_bytes.h"
#include "support/hostile_names.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

// The script adapter of the game reads scripts from the category "script".
class ScriptFolder : public OuterFile {
public:
    // Keeps a reference, so the file manager must outlive the adapter; here the fixture owns the
    // manager and the adapter is a local of the test body.
    explicit ScriptFolder(FileManager& files) : m_files(files) {}
    bool readScriptFile(const char* file, std::string& out) override {
        std::unique_ptr<char[]> buffer;
        std::size_t size = 0;
        // On a refusal the caller's text is left as it was, and the false result is the sole sign
        // of failure.
        if (!m_files.getText("script", file, buffer, size)) return false;
        // The length comes from the size and not from a terminator, so a zero byte in the file
        // would not cut the text short.
        out.assign(buffer.get(), size);
        return true;
    }
    bool readDataFile(const char*, std::string&) override { return false; }
    std::string getFileName(const char* path) override { return path; }
    bool readDataCsv(const char*, std::vector<std::vector<std::string>>&) override { return false; }
    bool writeScriptFile(const char*, const char*, unsigned) override { return false; }
    std::vector<std::string> listScriptFiles() override { return {}; }
    bool writeDataFile(const char*, const char*, unsigned) override { return false; }

private:
    FileManager& m_files;
};

class HostileScriptNames : public ::testing::Test {
protected:
    HostileScriptNames() : files(1, kDefaultArchiveKey, kArchiveKeyLength) {
        const std::filesystem::path game = dir.path() / "game";
        std::filesystem::create_directories(game / "script");
        // The two files outside the script folder hold other text than the one inside it, so a
        // read that leaves the folder shows up as a wrong line.
        std::ofstream(dir.path() / "secret.txt") << "SECRET<e>\n";
        std::ofstream(game / "secret.txt") << "SECRET<e>\n";
        std::ofstream(game / "script" / u8"表.txt") << "inside<e>\n";
        files.setBaseDir(game.string());
        files.addCategory("script", "script", false, false, true);
    }
    ScratchDir dir;
    FileManager files;
};

TEST_F(HostileScriptNames, AreRefusedOrReadInsideTheScriptFolder) {
    ScriptFolder folder(files);
    const std::string secret = (dir.path() / "secret.txt").string();
    for (const HostileName& h : hostileNames(secret)) {
        // A new reader for each name keeps the lines of one load from answering for the next.
        ScriptReader reader(&folder);
        EXPECT_EQ(reader.loadFile(h.name.c_str()), h.inside) << h.what;
        // Starts empty, so after a refused name the comparison also proves that next wrote no text
        // into it.
        std::string line;
        reader.next(line);
        EXPECT_EQ(line, h.inside ? "inside<e>" : "") << h.what;
    }
}

}  // namespace
