// The save and load screen over real save files: slot states, paging, the
// last save's page and marker, the overwrite and load questions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/SaveData.h"
#include "core/TextProperty.h"
#include "scene_world.h"
#include "scenes/SavePart.h"

namespace {

using platform::DIK_NEXT;
using platform::DIK_PRIOR;
using platform::DIK_RETURN;
using platform::DIK_UP;

// Drives a SavePart against save files in a savedata folder under the test environment's root.
// SetUp registers that folder, points g_infoTable at the fixture's own dialog table, and makes the
// part the listener for the "save" block. A test then calls open and either taps keys, with an
// update for each, or calls saveOrLoad directly. A test that opens the screen again calls dispose
// first, so that init reads the files and the last save's number afresh.
class SavePartTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        useContent();
        saveFolder = env.root() / "savedata";
        std::filesystem::create_directories(saveFolder);
        g_fileManager.addCategory("savedata", saveFolder.string(), false, true, false);
        oldInfo = g_infoTable;
        g_infoTable = &info;
        part = std::make_unique<SavePart>(env.graphics(), &scene, input.get(), &saveData);
        saveData.addListener("save", part.get());
        env.graphics().storeScreen();
    }
    void TearDown() override {
        // The listeners go first: saveData was given the bare pointer from part.get(), which
        // part.reset() leaves dangling. The old info table comes back before the fixture's own one
        // is destroyed.
        saveData.clearListeners();
        part.reset();
        g_infoTable = oldInfo;
        SceneWorld::TearDown();
    }
    void open(bool saveMode) {
        part->setSaveMode(saveMode);
        part->init();
    }
    std::string infoText =
        "[SaveDialog]\nbgImage=dialog.png\nyesButton=yes.dds\nyesPop=red_yes-p.dds\nyesPush=red_yes-r.dds\n"
        "noButton=no.dds\nnoPop=red_no-p.dds\nnoPush=red_no-r.dds\n";
    // Built from infoText's buffer, so infoText has to stay declared above it: members are
    // initialised in the order of their declaration.
    TextProperty info{infoText.data(), infoText.size()};
    TextProperty* oldInfo = nullptr;
    std::filesystem::path saveFolder;
    SaveData saveData;
    std::unique_ptr<SavePart> part;
};

TEST_F(SavePartTest, WithoutSavesEverySlotIsUnusedAndLoadingDoesNothing) {
    open(false);
    for (int i = 0; i < SavePart::kSlotCount; ++i) {
        EXPECT_EQ(part->getSlot(i).state, SaveSlotState::Empty);
        EXPECT_EQ(part->getSlot(i).image, -1);
    }
    // Return on an empty slot raises neither a question nor an information box, and the screen
    // stays drawable.
    tapKey(DIK_RETURN);
    EXPECT_EQ(part->update(), -1);
    EXPECT_FALSE(part->isAsking());
    EXPECT_FALSE(part->isShowingInfo());
    EXPECT_TRUE(part->draw());
}

TEST_F(SavePartTest, TheLastSaveChoosesThePageAndIsClamped) {
    // Eight slots make a page, so save 13 is page 13 / 8 = 1, slot 13 % 8 = 5. Numbers outside the
    // range are clamped: 5000 lands on the last page, 8, and -77 on page 0.
    sysData->setInt(2, 13);
    open(true);
    EXPECT_EQ(part->getPage(), 1);
    EXPECT_EQ(part->getCursor(), 5);
    EXPECT_NE(part->getNewMarker(), -1);
    part->dispose();
    sysData->setInt(2, 5000);
    open(true);
    EXPECT_EQ(part->getPage(), 8);
    part->dispose();
    sysData->setInt(2, -77);
    open(true);
    EXPECT_EQ(part->getPage(), 0);
}

TEST_F(SavePartTest, SavingWritesTheNumberedFileAndRefreshesTheSlot) {
    open(true);
    // Page up moves towards higher pages, one for each tap and update, here from page 0 to page 3.
    for (int i = 0; i < 3; ++i) {
        tapKey(DIK_PRIOR);
        part->update();
    }
    EXPECT_EQ(part->getPage(), 3);
    // Slot 3 of page 3 is number 3 * 8 + 3 = 27. That number names the file and is also kept as
    // system value 2, from which the screen picks its page when it opens.
    ASSERT_TRUE(part->saveOrLoad(true, 3, ""));
    EXPECT_TRUE(std::filesystem::exists(saveFolder / "save_27.dat"));
    EXPECT_EQ(sysData->getInt(2, -1), 27);
    part->loadNowPage();
    EXPECT_EQ(part->getSlot(3).state, SaveSlotState::Readable);
    EXPECT_NE(part->getSlot(3).image, -1);
    EXPECT_FALSE(part->getSlot(3).dateText.empty());
    EXPECT_EQ(part->getCursor(), 3);
}

TEST_F(SavePartTest, AUsedSlotAsksBeforeOverwritingAndLoading) {
    open(true);
    ASSERT_TRUE(part->saveOrLoad(true, 0, ""));
    part->loadNowPage();
    tapKey(DIK_UP);  // the cursor stays on slot 0
    part->update();
    tapKey(DIK_RETURN);
    EXPECT_EQ(part->update(), -1);
    EXPECT_TRUE(part->isAsking());
    part->dispose();
    // The save to slot 0 was recorded as the last one, so the load screen opens with its cursor on
    // that used slot and Return asks at once.
    open(false);
    tapKey(DIK_RETURN);
    part->update();
    EXPECT_TRUE(part->isAsking());
}

TEST_F(SavePartTest, ADamagedSaveIsListedAsBrokenAndNotLoaded) {
    open(true);
    ASSERT_TRUE(part->saveOrLoad(true, 1, ""));
    const std::filesystem::path file = saveFolder / "save_1.dat";
    // The only block is "save": cut into it, so that it runs past the end of the file.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 8);
    part->dispose();
    open(false);
    EXPECT_EQ(part->getSlot(1).state, SaveSlotState::Broken);
    // A refused load has to leave a message for the player and must not mark the part as loaded.
    EXPECT_FALSE(part->saveOrLoad(false, 1, ""));
    EXPECT_FALSE(part->getMessage().empty());
    EXPECT_FALSE(part->isLoaded());
}

// Copies the four bytes with memcpy because the offset need not be aligned. The caller must make
// sure that offset + 4 stays within the bytes.
std::int32_t intAt(const std::string& bytes, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Where the body of the named block starts in a save file's bytes.
std::size_t bodyOf(const std::string& bytes, const std::string& name) {
    // The number at 8240 is the length of the data that starts at 8244. With a length of 1000, the
    // search for the description's end starts at 8244 + 1000 + 109 = 9353.
    std::size_t at = 8244 + std::size_t(intAt(bytes, 8240)) + 100 + 9;
    at = bytes.find('\0', at) + 1;  // past the description
    const int count = intAt(bytes, at);
    at += 4;
    for (int i = 0; i < count; ++i) {
        // Each block is a zero-terminated name, a four-byte size and the body. For "save" at 100
        // the zero is at 104, the size at 105 and the body at 109, which is end + 5.
        const std::size_t end = bytes.find('\0', at);
        const std::string blockName = bytes.substr(at, end - at);
        const int size = intAt(bytes, end + 1);
        at = end + 5;
        if (blockName == name) return at;
        at += std::size_t(size);
    }
    return std::string::npos;
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file damaged inside one block, its chain whole: listed as damaged, and a
// load of it fails with the load-failed text while the game goes on as it was.
TEST_F(SavePartTest, ASaveDamagedInsideABlockIsListedAsBrokenAndChangesNothing) {
    // Adds a second block to the file, so that damage to "image" can be tried while "save" stays
    // whole.
    saveData.addListener("image", &env.layer());
    flags->setInt(7, 42);
    open(true);
    ASSERT_TRUE(part->saveOrLoad(true, 2, ""));
    const std::filesystem::path file = saveFolder / "save_2.dat";
    const std::string good = readBytes(file);
    const std::size_t save = bodyOf(good, "save"), image = bodyOf(good, "image");
    ASSERT_NE(save, std::string::npos);
    ASSERT_NE(image, std::string::npos);
    // save block: value byte, play time, flag words, then the first numbered value's number and type
    const std::size_t firstType = save + 1 + 4 + 4 + 4 * std::size_t(intAt(good, save + 5)) + 4 + 4;
    // With two flag words the first type lies at save + 1 + 4 + 4 + 8 + 4 + 4 = save + 25. These
    // two checks prove that the offset really hits value 7, set above, before anything there is
    // overwritten.
    ASSERT_EQ(intAt(good, firstType - 4), 7);
    ASSERT_EQ(intAt(good, firstType), 3);
    const struct {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    } cases[] = {
        {"a numbered value of an unknown type", firstType, 9},
        {"an image count past the block", image, 0x7FFFFFFF},
        {"a negative image count", image, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the whole file, so the damages don't add up.
        std::string bytes = good;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the screen reads them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        // The file holds 42. Finding 43 after the load shows that nothing was applied, even in the
        // image cases, where the "save" block itself is sound.
        flags->setInt(7, 43);
        part->dispose();
        open(false);
        EXPECT_EQ(part->getSlot(2).state, SaveSlotState::Broken);
        EXPECT_FALSE(part->saveOrLoad(false, 2, ""));
        EXPECT_FALSE(part->isLoaded());
        EXPECT_EQ(saveData.loadFile("save_2.dat", nullptr, part.get()), SaveData::kReadError);
        EXPECT_EQ(flags->getInt(7), 43);
    }
    // The whole file loads again.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
    part->dispose();
    open(false);
    EXPECT_EQ(part->getSlot(2).state, SaveSlotState::Readable);
    EXPECT_EQ(saveData.loadFile("save_2.dat", nullptr, part.get()), SaveData::kLoaded);
    EXPECT_EQ(flags->getInt(7), 42);
}

// Page down from numbered page 0 leads on to the other two tabs, and page up walks the same way
// back. Each key needs its own update.
TEST_F(SavePartTest, PageDownOnTheLoadScreenReachesQuickThenAuto) {
    open(false);
    tapKey(DIK_NEXT);
    part->update();
    EXPECT_EQ(part->getTab(), SavePart::kQuick);
    tapKey(DIK_NEXT);
    part->update();
    EXPECT_EQ(part->getTab(), SavePart::kAuto);
    tapKey(DIK_PRIOR);
    part->update();
    tapKey(DIK_PRIOR);
    part->update();
    EXPECT_EQ(part->getTab(), SavePart::kNumbered);
    EXPECT_EQ(part->getPage(), 0);
}

// Unlike the load screen, the save screen does not go from page 0 to the quick and auto tabs.
TEST_F(SavePartTest, PageDownOnTheFirstPageOfTheSaveScreenStays) {
    open(true);
    tapKey(DIK_NEXT);
    part->update();
    EXPECT_EQ(part->getTab(), SavePart::kNumbered);
    EXPECT_EQ(part->getPage(), 0);
}

TEST_F(SavePartTest, DisposeTwiceIsHarmless) {
    open(true);
    part->dispose();
    part->dispose();
    open(false);
    EXPECT_TRUE(part->draw());
}

}  // namespace
