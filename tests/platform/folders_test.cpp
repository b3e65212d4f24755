/*
 * Checks the folders the program works with: its own, the user's documents and the system's fonts.
 * The documents test points HOME and XDG_CONFIG_HOME into a scratch folder and rewrites
 * user-dirs.dirs there before each query, so the answer does not depend on the account running it.
 * The other two tests ask the real machine.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Folders.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using testsupport::ScopedEnv;
using testsupport::ScratchDir;
using testsupport::writeFileBytes;

TEST(Folders, ProgramFolderHoldsTheRunningProgram) {
    const std::string folder = platform::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // With position 0, rfind can match only at the start, so 0 means that the path begins with the
    // folder.
    EXPECT_EQ(platform::programPath().rfind(folder, 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(platform::programPath()));
}

TEST(Folders, DocumentsFolderFromUserDirsElseHomeDocuments) {
    ScratchDir dir;
    const std::string home = dir / "home";
    const std::string config = dir / "config";
    std::filesystem::create_directories(config);
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv configEnv("XDG_CONFIG_HOME", config);

    struct Case {
        const char* what;
        std::string file;  // the user-dirs file; empty: none
        std::string docs;
    };
    const Case cases[] = {
        {"no file", "", home + "/Documents"},
        {"relative to home", "XDG_DOCUMENTS_DIR=\"$HOME/文書\"\n", home + "/文書"},
        {"absolute", "# comment\nXDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs"},
        {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", home + "/a\"b"},
        {"switched off", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home + "/Documents"},
        {"other entries only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", home + "/Documents"},
        {"relative path ignored", "XDG_DOCUMENTS_DIR=\"docs\"\n", home + "/Documents"},
        {"unterminated", "XDG_DOCUMENTS_DIR=\"$HOME/x\n", home + "/Documents"},
        {"not $HOME/", "XDG_DOCUMENTS_DIR=\"$HOMEX/y\"\n", home + "/Documents"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's file. The setting must be read anew on each call, as a
        // remembered answer would fail from the second case on.
        std::filesystem::remove(config + "/user-dirs.dirs");
        if (!c.file.empty()) writeFileBytes(config + "/user-dirs.dirs", c.file);
        EXPECT_EQ(platform::documentsFolder(), c.docs) << c.what;
    }
}

TEST(Folders, FontFoldersExist) {
    // An empty list passes too; the rule is only that a listed folder exists.
    for (const std::string& f : platform::fontFolders()) {
        EXPECT_TRUE(std::filesystem::is_directory(f)) << f;
    }
}
