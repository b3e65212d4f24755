// Names from content, scripts and saves are outside input: every entry point
// that takes one either refuses it (and logs that) or reads inside its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PackWriter.h"
#include "core/FileManager.h"
#include "core/Logger.h"
#include "core/PackFile.h"
#include "core/SaveData.h"
#include "script/OuterFile.h"
#include "script/ScriptReader.h"
#include "support/core_a_support.h"
#include "support/engine_support.h"
#include "support/files_support.h"

namespace {

const std::string kSecret = "SECRET";

struct HostileName {
    const char* what;
    std::string name;
    bool inside;  // names a file planted inside the folder
};

std::vector<HostileName> hostileNames(const std::string& secretAbsolute) {
    return {
        {"parent", "..", false},
        {"parent, then a file", "../secret.txt", false},
        {"down, then up twice", "x/../../secret.txt", false},
        {"backslash parent", "..\\secret.txt", false},
        {"absolute", secretAbsolute, false},
        {"absolute backslash", "\\secret.txt", false},
        {"drive letter", "C:\\secret.txt", false},
        {"trail byte 0x5C", "表.txt", true},  // 95 5C: one character, no separator
        {"trail byte before dots", "表..", false},
        {"empty", "", false},
        {"10,000 bytes", std::string(10000, 'a'), false},
        {"embedded NUL, then up", std::string("inside.txt\0/../../secret.txt", 28), false},
        {"dots, then NUL", std::string("..\0", 3), false},
        {"dots, NUL, then a file", std::string("..\0/secret.txt", 14), false},
    };
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The script adapter of the game reads scripts from the category "script".
class ScriptFolder : public OuterFile {
public:
    explicit ScriptFolder(FileManager& files) : m_files(files) {}
    bool readScriptFile(const char* file, std::string& out) override {
        std::unique_ptr<char[]> buffer;
        std::size_t size = 0;
        if (!m_files.getText("script", file, buffer, size)) return false;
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

class HostileNames : public ::testing::Test {
protected:
    HostileNames() : files(1, kDefaultArchiveKey, kArchiveKeyLength) {
        namespace fs = std::filesystem;
        game = dir.path() / "game";
        for (const char* folder : {"data", "script", "savedata"}) fs::create_directories(game / folder);
        plant(dir.path() / "secret.txt", kSecret);
        plant(game / "secret.txt", kSecret);
        plant(game / "data" / "inside.txt", "inside");
        plant(game / "data" / u8"表.txt", "inside");
        plant(game / "script" / u8"表.txt", "inside<e>\n");
        plant(game / u8"表.txt", "inside");  // the archive's loose fallback
        files_test::writeBytes(game / "packed.pck", pack::PackWriter().build());
        files.setBaseDir(game.string());
        files.addCategory("data", "data", false, false, true);
        files.addCategory("script", "script", false, false, true);
        EXPECT_TRUE(files.addCategory("packed", "packed.pck", true, false, true));
        logPath = dir.file("main.log");
        g_mainLog.open(logPath);
    }

    static void plant(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }
    std::string log() const { return readWholeFile(logPath); }

    // Reads name through every read entry point of the file manager; what it gave.
    std::string readAll(const std::string& category, const std::string& name) {
        std::string seen;
        for (FileMode mode : {FileMode::Binary, FileMode::Text}) {
            std::unique_ptr<char[]> buffer;
            std::size_t size = 0;
            if (files.getFile(category, name, buffer, size, mode)) seen += std::string(buffer.get()) + ";";
        }
        std::size_t size = 0;
        if (auto handle = files.openHandle(category, name, size)) {
            std::string bytes(size, '\0');
            bytes.resize(handle->read(bytes.data(), size));
            seen += bytes + ";";
        }
        files.exists(category, name);
        return seen;
    }

    ScratchDir dir;
    std::filesystem::path game;
    std::string logPath;
    FileManager files;
};

TEST_F(HostileNames, FileNamesAreRefusedOrReadInsideTheirFolder) {
    const std::string secret = (dir.path() / "secret.txt").string();
    for (const char* category : {"data", "packed"}) {
        for (const HostileName& h : hostileNames(secret)) {
            const std::size_t before = countOf(log(), "FileManager refused path");
            const std::string seen = readAll(category, h.name);
            EXPECT_EQ(seen.find(kSecret), std::string::npos) << category << ": " << h.what;
            if (h.inside) {
                EXPECT_EQ(seen, "inside;inside;inside;") << category << ": " << h.what;
                continue;
            }
            EXPECT_EQ(seen, "") << category << ": " << h.what;
            const std::string resolved = files.resolvePath(category, h.name);
            if (!resolved.empty() && std::string(category) == "data") {
                EXPECT_EQ(resolved.rfind(files.getBaseDir() + "data/", 0), 0u) << h.what << ": " << resolved;
            }
            if (h.name != "表..") EXPECT_GT(countOf(log(), "FileManager refused path"), before) << category << ": " << h.what;
        }
    }
}

TEST_F(HostileNames, CategoryNamesAreRefusedOrStayBelowTheProgram) {
    const std::string secret = (dir.path() / "secret.txt").string();
    for (const HostileName& h : hostileNames(secret)) {
        if (h.name.empty()) continue;  // the empty category is the program's folder itself
        const std::size_t before = countOf(log(), "FileManager refused path");
        EXPECT_EQ(readAll(h.name, "secret.txt").find(kSecret), std::string::npos) << h.what;
        if (!h.inside && h.name != "表..") EXPECT_GT(countOf(log(), "FileManager refused path"), before) << h.what;
    }
}

TEST_F(HostileNames, ScriptNamesAreRefusedOrReadInsideTheScriptFolder) {
    ScriptFolder folder(files);
    const std::string secret = (dir.path() / "secret.txt").string();
    for (const HostileName& h : hostileNames(secret)) {
        ScriptReader reader(&folder);
        EXPECT_EQ(reader.loadFile(h.name.c_str()), h.inside) << h.what;
        std::string line;
        reader.next(line);
        EXPECT_EQ(line, h.inside ? "inside<e>" : "") << h.what;
    }
}

TEST_F(HostileNames, SaveSlotNamesAreRefusedOrStayInTheSaveFolder) {
    SaveFolder saves(dir);  // the program-wide file manager's "savedata" below the scratch folder
    SaveData save;
    const std::string secret = (dir.path() / "secret.txt").string();
    for (const HostileName& h : hostileNames(secret)) {
        const char* name = h.name.c_str();
        const int written = save.saveFile(name, nullptr, 0, "", false);
        int size = 0;
        EXPECT_EQ(save.loadFile(name, nullptr, nullptr), written == 0 ? 0 : 1) << h.what;
        EXPECT_EQ(save.readSaveInfo(name).year != 0, written == 0) << h.what;
        delete[] save.readThumbnail(name, &size, nullptr, nullptr);
        delete[] save.readListenerBlock(name, &size);
    }
    // Nothing was written beside the save folder, and the planted file is whole.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string leaf = entry.path().filename().string();
        EXPECT_TRUE(leaf == "game" || leaf == "savedata" || leaf == "secret.txt" || leaf == "main.log") << leaf;
    }
    EXPECT_EQ(readWholeFile(secret), kSecret);
}

}  // namespace
