// Writes that fail (a full disk, a folder that became a file) are reported,
// leave the old file whole, and let the game go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/BinProperty.h"
#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/FileWriter.h"
#include "core/SaveBase.h"
#include "core/SaveData.h"
#include "core/TextProperty.h"
#include "platform/FileReplace.h"
#include "support/core/scene_parts.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

// Writes one field and reads into another, so a test can tell what came from the file from what it
// set itself. loaded starts at -1, a value no test here saves, so a load that did not run shows.
class Block : public SaveBase {
public:
    int loadData(BinaryReader& reader, int, Logger*) override {
        loaded = reader.readInt();
        return 0;
    }
    int saveData(std::vector<char>& out, Logger*) override {
        writeInt32(value, out);
        return 0;
    }
    int value = 0;
    int loaded = -1;
};

// A disk that is full: the temporary file takes part of the bytes, then the
// write fails as the system's would, and the temporary file is removed again.
class FullDisk : public FileWriter {
public:
    // The failure lasts as long as the object does, so a test bounds it with a block scope.
    FullDisk() { install(this); }
    ~FullDisk() override { install(nullptr); }
    bool replaceFile(const std::string& diskPath, const void* data, std::size_t size) override {
        ++refused;
        const std::string temp = diskPath + ".tmp";
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the remove below. diskPath itself is not touched.
        std::ofstream(temp, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size / 2));
        std::filesystem::remove(temp);
        return false;
    }
    int refused = 0;
};

class WriteFailures : public ::testing::Test {
protected:
    void SetUp() override { save.addListener("save", &block); }
    std::string inSaves(const std::string& name) const { return saves.path(name); }

    // Members are destroyed in reverse order: save goes before the block it was given a pointer
    // to, and the scratch folder goes last.
    ScratchDir dir;
    SaveFolder saves{dir};
    Block block;
    SaveData save;
};

TEST_F(WriteFailures, AFullDiskLeavesEverySavedFileAsItWas) {
    block.value = 1;
    ASSERT_EQ(save.saveFile("save_1.dat", nullptr, 0, "", false), 0);
    BinProperty sys(inSaves("sys.dat"));
    // With auto save on, each setInt writes the file at once. That puts the first versions on disk
    // here and makes the setters below count as writes.
    sys.setAutoSave(true);
    sys.setInt(7, 1);
    TextProperty config(inSaves("config.ini"));
    config.setAutoSave(true);
    config.setInt("window", "fps", 1);
    const std::string oldSave = readWholeFile(inSaves("save_1.dat"));
    const std::string oldSys = readWholeFile(inSaves("sys.dat"));
    const std::string oldConfig = readWholeFile(inSaves("config.ini"));

    {
        FullDisk disk;
        block.value = 2;
        EXPECT_EQ(save.saveFile("save_1.dat", nullptr, 0, "", false), -1);  // reported to the caller
        sys.setInt(7, 2);                                                   // logged, the game goes on
        config.setInt("window", "fps", 2);
        EXPECT_EQ(config.save(inSaves("config.ini")), -1);
        // One refusal each for saveFile, sys.setInt, config.setInt and config.save makes 4. A
        // smaller count would mean a write that bypassed the installed writer or was not tried.
        EXPECT_EQ(disk.refused, 4);
    }
    EXPECT_EQ(readWholeFile(inSaves("save_1.dat")), oldSave);
    EXPECT_EQ(readWholeFile(inSaves("sys.dat")), oldSys);
    EXPECT_EQ(readWholeFile(inSaves("config.ini")), oldConfig);
    // block.value is still 2 in memory, so loading 1 shows that the bytes came from the old file.
    EXPECT_EQ(save.loadFile("save_1.dat", nullptr, nullptr), 0);
    EXPECT_EQ(block.loaded, 1);
    EXPECT_EQ(BinProperty(inSaves("sys.dat")).getInt(7, 0), 1);
    EXPECT_EQ(TextProperty(inSaves("config.ini")).getInt("window", "fps", 0), 1);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "savedata"))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    // Once the disk has room again, the next save goes through.
    block.value = 3;
    EXPECT_EQ(save.saveFile("save_1.dat", nullptr, 0, "", false), 0);
    EXPECT_EQ(save.loadFile("save_1.dat", nullptr, nullptr), 0);
    EXPECT_EQ(block.loaded, 3);
}

TEST_F(WriteFailures, AFolderThatBecameAFileIsReportedAndNothingCrashes) {
    const std::filesystem::path folder = dir.path() / "savedata";
    std::filesystem::remove_all(folder);
    // The folder has to be gone first, as a stream cannot open a directory for writing. Paths such
    // as savedata/sys.dat now have a plain file as their parent.
    std::ofstream(folder) << "not a folder";
    EXPECT_EQ(save.saveFile("save_1.dat", nullptr, 0, "", false), -1);
    BinProperty sys(inSaves("sys.dat"));
    sys.setAutoSave(true);
    sys.setInt(7, 1);
    TextProperty config;
    EXPECT_EQ(config.save(inSaves("config.ini")), -1);
    EXPECT_EQ(readWholeFile(folder.string()), "not a folder");
}

TEST(FileReplace, SaysWhichStepFailedAndLeavesNoTemporaryFile) {
    ScratchDir dir;
    const std::string target = dir.file("file.bin");
    std::string error;
    ASSERT_TRUE(platform::replaceFile(target, "new", 3, &error)) << error;
    EXPECT_EQ(readWholeFile(target), "new");
    // A directory with something in it stands at the target, so the temporary file can be written
    // but the final rename cannot replace it.
    std::filesystem::create_directories(dir.path() / "folder" / "inside");
    EXPECT_FALSE(platform::replaceFile(dir.file("folder"), "x", 1, &error));
    // rfind with position 0 looks at the start only, so this tests a prefix: the message begins
    // with the step that failed.
    EXPECT_EQ(error.rfind("rename ", 0), 0u) << error;
    EXPECT_FALSE(platform::replaceFile(dir.file("missing/file.bin"), "x", 1, &error));
    EXPECT_EQ(error.rfind("open ", 0), 0u) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.file("folder.tmp")));
    EXPECT_EQ(readWholeFile(target), "new");
}

}  // namespace
