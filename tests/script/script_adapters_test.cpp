/*
 * Checks the adapters that carry script requests to the image layer, the file names, the stored
 * values and the logical screen. The image tests share a fixture that writes two pictures, starts
 * the graphics environment and builds the adapter on its layer. They then compare sizes and
 * positions held by the layer, or the corners of the quad that the recording device logged. The
 * other tests need no graphics and build their adapter on the spot.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/BinProperty.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "graphics/ChangePart.h"
#include "graphics/TextureEntry.h"
#include "script/ImpleFile.h"
#include "script/ImpleImage.h"
#include "script/ImpleSystem.h"
#include "script/ImpleValue.h"
#include "support/media/graphics_env.h"

using namespace testsupport;

namespace {

class ImageAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        env.writePng("image", "chara.png", testsupport::solid(100, 300, 0xFF778899), 100, 300);
        env.writePng("image", "room.png", testsupport::solid(1024, 1024, 0xFF223344), 1024, 1024);  // packed 1280 x 720
        // A fatal failure here keeps the test body from running, so no test meets an adapter that
        // was not created.
        ASSERT_TRUE(env.start());
        adapter = std::make_unique<ImpleImage>(env.layer(), env.graphics(), nullptr);
    }
    // The quad of the last draw: its top left, bottom right and right u.
    std::vector<float> lastQuad() {
        // At least one draw must have been recorded, since back() on an empty list is undefined.
        const gfx::RecordedDraw& draw = env.recordingDevice()->draws.back();
        gfx::ScreenVertex v[4];
        std::memcpy(v, draw.vertices.data(), sizeof v);
        // Adding 0.5 undoes the half pixel taken off the far corner: a picture 100 wide drawn at x
        // 5 has its right edge at 104.5 in the vertex and 105 here.
        return {v[0].x, v[0].y, v[3].x + 0.5f, v[3].y + 0.5f, v[3].u, v[3].v};
    }
    GraphicsEnv env{"[window]\nlarge=0\n"};
    std::unique_ptr<ImpleImage> adapter;
};

TEST_F(ImageAdapter, AddingAndSizes) {
    // Values other than zero, so the check below proves that an unknown image number writes both
    // sizes.
    int w = 7, h = 7;
    adapter->getImageSize(-1, &w, &h);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(adapter->addImage(0, 0, "missing"), -1);
    const int a = adapter->addImage(10, 20, "chara");
    const int b = adapter->addImage(0, 0, "chara");
    adapter->getImageSize(a, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 300);
    // Both planes share the entry: a new size is the size of both.
    adapter->setImageSize(a, 50, 150);
    adapter->getImageSize(b, &w, &h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 150);
    // The texture sides are the next powers of two: 50 fits in 64 and 150 in 256.
    EXPECT_EQ(env.layer().getImageTexture(b)->textureWidth, 64);
    EXPECT_EQ(env.layer().getImageTexture(b)->textureHeight, 256);
    int x = 0, y = 0;
    adapter->getPosition(a, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(ImageAdapter, ScaledPicturesDrawTheirOwnPartAtTheScaledSize) {
    const int a = adapter->addImage(0, 0, "chara");
    env.recordingDevice()->clearLog();
    adapter->drawImage(a, 5, 6, 0xFFFFFFFF, 100, 300);
    std::vector<float> unscaled = lastQuad();
    EXPECT_FLOAT_EQ(unscaled[2], 105);
    EXPECT_FLOAT_EQ(unscaled[3], 306);
    // 100 of 128 texels across and 300 of 512 down, because the texture sides are rounded up to
    // powers of two.
    EXPECT_FLOAT_EQ(unscaled[4], 100.0f / 128);
    EXPECT_FLOAT_EQ(unscaled[5], 300.0f / 512);
    adapter->setImageSize(a, 50, 150);
    adapter->drawImage(a, 5, 6, 0xFFFFFFFF, 50, 150);
    std::vector<float> scaled = lastQuad();
    EXPECT_FLOAT_EQ(scaled[2], 55);
    EXPECT_FLOAT_EQ(scaled[3], 156);
    EXPECT_FLOAT_EQ(scaled[4], 100.0f / 128);  // the whole picture, not a corner of it
}

TEST_F(ImageAdapter, BackgroundsReplaceEachOtherAndScaleAroundTheirShift) {
    adapter->setBg("room");
    const int first = env.layer().getBackgroundNumber();
    ASSERT_NE(first, -1);
    EXPECT_TRUE(env.layer().getImage(first)->visible);
    adapter->setBgScaled("room", 25, 50, 150);
    const int second = env.layer().getBackgroundNumber();
    EXPECT_EQ(env.layer().findImage(first), nullptr);
    int w = 0, h = 0;
    adapter->getImageSize(second, &w, &h);
    // 150 percent of the 1280 x 720 picture is 1920 x 1080.
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    // The shift works as a percentage of the scaled size: 25 percent of 1920 is 480 and 50 percent
    // of 1080 is 540, both taken to the left and upwards.
    EXPECT_EQ(env.layer().getImage(second)->x, -480);
    EXPECT_EQ(env.layer().getImage(second)->y, -540);
    adapter->deleteBg();
    EXPECT_TRUE(env.layer().getVisibleList().empty());
}

TEST(FileAdapter, FileNameIsThePartAfterTheLastBackslash) {
    ImpleFile files(g_fileManager);
    EXPECT_EQ(files.getFileName("a\\b\\c.scr"), "c.scr");
    EXPECT_EQ(files.getFileName("plain.scr"), "plain.scr");
    EXPECT_EQ(files.getFileName("dir\\"), "");
}

TEST(ValueAdapter, FlagsValuesAndSystemTexts) {
    FlagValue flags;
    BinProperty sysData("");
    ImpleValue values(flags, sysData);
    // A negative number must be harmless to set and still read as false afterwards.
    values.setFlag(-3, true);
    values.setFlag(120, true);
    EXPECT_TRUE(values.getFlag(120));
    EXPECT_FALSE(values.getFlag(100000));
    EXPECT_FALSE(values.getFlag(-3));
    EXPECT_EQ(values.getValue("missing"), "");
    values.setValue("route", "1");
    EXPECT_EQ(values.getValue("route"), "1");
    values.setSystemValue("cg01", "1");
    EXPECT_EQ(values.getSystemValue("cg01"), "1");
}

TEST(SystemAdapter, TheLogicalScreen) {
    // The size has to be known even with a null scene.
    ImpleSystem system(nullptr);
    int w = 0, h = 0;
    system.getScreenSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    system.goTitle();  // without a scene: nothing
}

}  // namespace
