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
#include "support/core/scene_parts.h"
#include "support/file_bytes.h"
#include "support/hostile_names.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

// Planted only where no name may lead, so finding it in anything read means that a name got out of
// its folder.
const std::string kSecret = "SECRET";

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Builds a small program folder inside the scratch folder, with good files where reads are allowed
// and the secret around them. One secret lies beside the category folders and one a level higher,
// so climbing one step or two would each find something.
class HostileNames : public ::testing::Test {
protected:
    HostileNames() : files(1, kDefaultArchiveKey, kArchiveKeyLength) {
        namespace fs = std::filesystem;
        game = dir.path() / "game";
        // The folders have to exist first, since an output stream does not create them.
        for (const char* folder : {"data", "script", "savedata"}) fs::create_directories(game / folder);
        plant(dir.path() / "secret.txt", kSecret);
        plant(game / "secret.txt", kSecret);
        plant(game / "data" / "inside.txt", "inside");
        plant(game / "data" / u8"表.txt", "inside");
        plant(game / "script" / u8"表.txt", "inside<e>\n");
        plant(game / u8"表.txt", "inside");  // the archive's loose fallback
        // The archive has no entries, so each name asked of "packed" goes on to the loose fallback
        // in the game folder.
        testsupport::writeBytes(game / "packed.pck", pack::PackWriter().build());
        files.setBaseDir(game.string());
        files.addCategory("data", "data", false, false, true);
        files.addCategory("script", "script", false, false, true);
        EXPECT_TRUE(files.addCategory("packed", "packed.pck", true, false, true));
        // The log lies outside the game folder, and each test opens a new one, because the logger
        // is shared by the whole program.
        logPath = dir.file("main.log");
        g_mainLog.open(logPath);
    }

    // The temporary stream closes at the end of the statement, so the file is complete when the
    // next line runs.
    static void plant(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }
    std::string log() const { return readWholeFile(logPath); }

    // Reads name through every read entry point of the file manager; what it gave.
    std::string readAll(const std::string& category, const std::string& name) {
        std::string seen;
        for (FileMode mode : {FileMode::Binary, FileMode::Text}) {
            std::unique_ptr<char[]> buffer;
            std::size_t size = 0;
            // Building the string from the pointer stops at the first NUL. The NUL counted in text
            // mode is left out, and both modes give the same "inside;".
            if (files.getFile(category, name, buffer, size, mode)) seen += std::string(buffer.get()) + ";";
        }
        std::size_t size = 0;
        if (auto handle = files.openHandle(category, name, size)) {
            std::string bytes(size, '\0');
            bytes.resize(handle->read(bytes.data(), size));
            seen += bytes + ";";
        }
        // The result does not matter; the call is made so that this way in meets the name as well.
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
            // The log keeps growing, so a refusal is shown by a higher count than before, not by
            // the message being there.
            const std::size_t before = countOf(log(), "FileManager refused path");
            const std::string seen = readAll(category, h.name);
            EXPECT_EQ(seen.find(kSecret), std::string::npos) << category << ": " << h.what;
            if (h.inside) {
                // One part each from the binary read, the text read and the stream.
                EXPECT_EQ(seen, "inside;inside;inside;") << category << ": " << h.what;
                continue;
            }
            EXPECT_EQ(seen, "") << category << ": " << h.what;
            const std::string resolved = files.resolvePath(category, h.name);
            if (!resolved.empty() && std::string(category) == "data") {
                // Searching backwards from position 0 can match only at the start, so this tests
                // for a prefix. A path may come back if it lies below data/.
                EXPECT_EQ(resolved.rfind(files.getBaseDir() + "data/", 0), 0u) << h.what << ": " << resolved;
            }
            // This name is valid: the 0x5C in it belongs to the character and is no separator, so
            // the dots are no parent folder. The file is merely missing, and nothing is logged.
            if (h.name != "表..")
                EXPECT_GT(countOf(log(), "FileManager refused path"), before) << category << ": " << h.what;
        }
    }
}

TEST_F(HostileNames, CategoryNamesAreRefusedOrStayBelowTheProgram) {
    const std::string secret = (dir.path() / "secret.txt").string();
    for (const HostileName& h : hostileNames(secret)) {
        if (h.name.empty()) continue;  // the empty category is the program's folder itself
        const std::size_t before = countOf(log(), "FileManager refused path");
        // The name now stands in the category's place, with a file that exists: ".." would reach
        // the secret beside the game folder.
        EXPECT_EQ(readAll(h.name, "secret.txt").find(kSecret), std::string::npos) << h.what;
        if (!h.inside && h.name != "表..") EXPECT_GT(countOf(log(), "FileManager refused path"), before) << h.what;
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
        // Saving returns 0 on success. Loading has to agree: 0 for a slot that was written and 1
        // for one that was refused.
        EXPECT_EQ(save.loadFile(name, nullptr, nullptr), written == 0 ? 0 : 1) << h.what;
        // A year of 0 marks save info that was not filled in.
        EXPECT_EQ(save.readSaveInfo(name).year != 0, written == 0) << h.what;
        // The caller owns the returned arrays, and delete[] accepts null, so a slot without data
        // needs no check.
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
