// The save and load screen over real save files: slot states, paging, the
// last save's page and marker, the overwrite and load questions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/SaveData.h"
#include "core/TextProperty.h"
#include "scene_world.h"
#include "scenes/SavePart.h"

namespace {

using platform::DIK_NEXT;
using platform::DIK_PRIOR;
using platform::DIK_RETURN;
using platform::DIK_UP;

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
    tapKey(DIK_RETURN);
    EXPECT_EQ(part->update(), -1);
    EXPECT_FALSE(part->isAsking());
    EXPECT_FALSE(part->isShowingInfo());
    EXPECT_TRUE(part->draw());
}

TEST_F(SavePartTest, TheLastSaveChoosesThePageAndIsClamped) {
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
    for (int i = 0; i < 3; ++i) {
        tapKey(DIK_PRIOR);
        part->update();
    }
    EXPECT_EQ(part->getPage(), 3);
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
    EXPECT_FALSE(part->saveOrLoad(false, 1, ""));
    EXPECT_FALSE(part->getMessage().empty());
    EXPECT_FALSE(part->isLoaded());
}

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
