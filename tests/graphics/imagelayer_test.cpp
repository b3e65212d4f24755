// The image registry over the recording device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Globals.h"
#include "platform/Encoding.h"
#include "platform/MessageBox.h"
#include "support/media/graphics_env.h"

using namespace gfx;
using testsupport::GraphicsEnv;

namespace {

// Runs the image registry through its public calls over a recording device, so that numbers,
// shared textures, drawing order and save blocks can be checked without a screen. SetUp writes
// small pictures of differing sizes, starts the environment and borrows its layer. A test then
// adds planes by file name, gets a number for each, and uses that number to show, change, draw or
// remove them. Each test has its own environment, so numbering starts again at 1, which the save
// test relies on.
class ImageLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.writePng("image", "bg01.png", testsupport::solid(64, 32, 0xFF112233), 64, 32);
        // The stem is that of the picture above but the size differs, so a width of 8 or 64 tells
        // which file was loaded.
        env.writePng("image", "bg01.jpg", testsupport::solid(8, 8, 0xFF445566), 8, 8);
        env.writePng("image", "chara.png", testsupport::solid(100, 200, 0xFF778899), 100, 200);
        // The two screen pictures differ in texture height, 1024 against 512, and that decides how
        // drawImages cuts them up.
        env.writePng("image", "screen.png", testsupport::solid(1024, 1024, 0xFF000000), 1024, 1024);
        env.writePng("image", "small.png", testsupport::solid(1024, 512, 0xFF000000), 1024, 512);
        env.writePng("sprite", "icon.png", testsupport::solid(16, 16, 0xFFFFFFFF), 16, 16);
        // A fatal failure here keeps the test body from running, so no test meets a null layer.
        ASSERT_TRUE(env.start());
        layer = &env.layer();
    }
    GraphicsEnv env{"[window]\nlarge=0\n"};
    ImageLayer* layer = nullptr;
};

TEST_F(ImageLayerTest, NamesGetPngWhenTheyHaveNoExtension) {
    const int a = layer->addImage("bg01", 0, 0, nullptr, 0);
    const int b = layer->addImage("bg01.jpg", 0, 0, nullptr, 0);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    // The stored name carries the added extension, and later lookups such as findTextureByName
    // need that full form.
    EXPECT_EQ(layer->getImage(a)->name, "bg01.png");
    EXPECT_EQ(layer->getImage(b)->name, "bg01.jpg");
    EXPECT_EQ(layer->getImageWidth(b), 8);
    EXPECT_EQ(layer->addImage("", 0, 0, nullptr, 0), -1);  // no file of an empty name
}

// The texture lives as long as a plane uses it: each add raises the count, each removal lowers it,
// and the last removal drops the entry from the registry.
TEST_F(ImageLayerTest, PlanesOfOneFileShareATextureCountedByReference) {
    const size_t before = env.graphics().getTextureCount();
    const int a = layer->addImage("chara", 10, 20, nullptr, 0);
    const int b = layer->addImage("chara", 30, 40, nullptr, 0);
    // This pointer may be read only while a plane still holds the texture. After the second
    // removal the test goes by name instead.
    TextureEntry* t = layer->getImageTexture(a);
    EXPECT_EQ(layer->getImageTexture(b), t);
    EXPECT_EQ(t->refCount, 2);
    EXPECT_EQ(env.graphics().getTextureCount(), before + 1);
    const ImageLayer::ImagePlane* p = layer->getImage(a);
    EXPECT_EQ(p->x, 10);
    EXPECT_EQ(p->startY, 20);
    // The 100 x 200 picture lies in a 128 x 256 texture, so both coordinates end at 0.78125 rather
    // than 1.
    EXPECT_FLOAT_EQ(p->u1, 100.0f / 128);
    EXPECT_FLOAT_EQ(p->v1, 200.0f / 256);
    EXPECT_EQ(p->color, 0xFFFFFFFFu);

    EXPECT_EQ(layer->removeImage(a), 0);
    EXPECT_EQ(t->refCount, 1);
    EXPECT_EQ(layer->findTextureByName("chara.png"), t);
    EXPECT_EQ(layer->removeImage(b), 0);
    EXPECT_EQ(layer->findTextureByName("chara.png"), nullptr);
    EXPECT_EQ(env.graphics().getTextureCount(), before);
    // Removing a number twice, or removing -1, is answered with -1 and does not end the program as
    // getImageWidth does for an unknown number.
    EXPECT_EQ(layer->removeImage(b), -1);
    EXPECT_EQ(layer->removeImage(-1), -1);
}

TEST_F(ImageLayerTest, AMissingFileUsesUpItsNumber) {
    const int a = layer->addImage("bg01", 0, 0, nullptr, 0);
    EXPECT_EQ(layer->addImage("missing", 0, 0, nullptr, 0), -1);
    // The counter moves on even when loading fails: if the first plane is 1, the failed one takes
    // 2 and this one gets 3.
    EXPECT_EQ(layer->addImage("bg01", 0, 0, nullptr, 0), a + 2);
    // A number chosen by the caller also moves the counter, so the next plane gets 41 and cannot
    // collide with it.
    EXPECT_EQ(layer->addImageAs(40, "bg01", 0, 0, nullptr, 0), 40);
    EXPECT_EQ(layer->addImage("bg01", 0, 0, nullptr, 0), 41);
}

TEST_F(ImageLayerTest, FlagsChooseTheCategoryAndFormat) {
    EXPECT_EQ(layer->addImage("icon", 0, 0, nullptr, 0), -1);  // not in "image"
    const int n = layer->addImage("icon", 0, 0, nullptr, IMAGE_CATEGORY_SPRITE | IMAGE_FORMAT_R5G6B5);
    ASSERT_NE(n, -1);
    // The format flag has to reach the texture itself, not only the choice of folder.
    EXPECT_EQ(layer->getImageTexture(n)->texture->getLevelDesc(0).format, FMT_R5G6B5);
    // Battle and mapimage are given together with the sprite flag and win over it. With no flag
    // the category is "image".
    struct Case {
        int flags;
        const char* category;
    } cases[] = {{0, "image"},
                 {IMAGE_CATEGORY_SPRITE | IMAGE_CATEGORY_BATTLE, "battle"},
                 {IMAGE_CATEGORY_SPRITE | IMAGE_CATEGORY_MAPIMAGE, "mapimage"},
                 {IMAGE_CATEGORY_SPRITE, "sprite"}};
    for (const auto& c : cases) EXPECT_STREQ(ImageLayer::categoryOf(c.flags), c.category);
}

TEST_F(ImageLayerTest, VisibilityMakesTheDrawingOrder) {
    const int a = layer->addImage("bg01", 0, 0, nullptr, 0);
    const int b = layer->addImage("chara", 0, 0, nullptr, 0);
    layer->setVisible(a, true);
    // Showing a plane that is already visible must not list it twice.
    layer->setVisible(a, true);
    layer->setVisible(b, true);
    ASSERT_EQ(layer->getVisibleList().size(), 2u);
    // Hiding and showing again moves a plane to the end: the list goes from a, b to b and then to
    // b, a.
    layer->setVisible(a, false);
    layer->setVisible(a, true);
    EXPECT_EQ(layer->getVisibleList()[0]->number, b);
    EXPECT_EQ(layer->getVisibleList()[1]->number, a);
    layer->setVisible(999, true);  // unknown: nothing
}

TEST_F(ImageLayerTest, ScreenPlanesDrawFirstAndPackedByTheirTextureHeight) {
    const int chara = layer->addImage("chara", 5, 6, nullptr, 0);
    const int big = layer->addImage("screen", 0, 0, nullptr, IMAGE_SCREEN);
    const int small = layer->addImage("small", 0, 0, nullptr, IMAGE_SCREEN);
    // The ordinary plane is shown first on purpose, so only its kind, not its place in the list,
    // can put it last in the drawing.
    for (int n : {chara, big, small}) layer->setVisible(n, true);
    EXPECT_EQ(layer->findScreenImage(), big);
    RecordingDevice* d = env.recordingDevice();
    d->clearLog();
    layer->drawImages();
    // The 1280 x 720 picture in two pieces and its last row, the 800 x 600 in three
    // pieces, then the plane at its image size.
    ASSERT_EQ(d->draws.size(), 4u);
    // At two triangles a rectangle, 4 is the two pieces, 2 the last row and 6 the three pieces.
    // The 1280 x 720 picture has 921600 pixels, which fit a 1024 x 1024 texture but not a 1024 x
    // 512 one.
    EXPECT_EQ(d->draws[0].primitives, 4u);
    EXPECT_EQ(d->draws[1].primitives, 2u);
    EXPECT_EQ(d->draws[2].primitives, 6u);
    EXPECT_EQ(d->draws[3].texture, layer->getImageTexture(chara)->texture);

    // Screen planes survive this call although they are visible too; they go only with
    // removeScreenImages.
    layer->removeVisibleImages();
    EXPECT_EQ(layer->findImage(chara), nullptr);
    EXPECT_NE(layer->findImage(big), nullptr);
    layer->setBackgroundNumber(chara);
    layer->removeScreenImages();
    EXPECT_EQ(layer->findImage(big), nullptr);
    EXPECT_EQ(layer->getBackgroundNumber(), -1);
}

TEST_F(ImageLayerTest, SaveBlockRoundTripRenumbersPlanesAndLinks) {
    layer->addImage("bg01", 0, 0, nullptr, 0);  // numbers 1..
    // Position follows number, x = i and y = 2i, so a plane can still be recognised after it has
    // been renumbered.
    for (int i = 2; i <= 12; ++i) layer->addImage(i % 2 ? "chara" : "bg01", i, 2 * i, nullptr, 0);
    for (int n : {7, 9, 12}) layer->setVisible(n, true);
    // The link points at plane 9, so loading has to rewrite it to that plane's new number.
    layer->getLinkTable()[1] = 9;
    layer->setBackgroundNumber(12);
    std::vector<char> block;
    ASSERT_EQ(layer->saveData(block, nullptr), 0);

    const int hiddenStays = 3;
    // The temporary reader lives until the end of the whole expression, so it outlasts the call
    // that reads from it.
    ASSERT_EQ(layer->loadData(*std::make_unique<BinaryReader>(block.data(), int(block.size())), 1, nullptr), 0);
    // The three visible planes come back after the current next number, in order.
    ASSERT_EQ(layer->getVisibleList().size(), 3u);
    // Twelve planes were added, so the next number is 13, and 7, 9 and 12 become 13, 14 and 15.
    EXPECT_EQ(layer->getVisibleList()[0]->number, 13);
    EXPECT_EQ(layer->getVisibleList()[1]->number, 14);
    EXPECT_EQ(layer->getVisibleList()[2]->number, 15);
    EXPECT_EQ(layer->getVisibleList()[1]->x, 9);
    EXPECT_EQ(layer->getVisibleList()[1]->y, 18);
    EXPECT_EQ(layer->getLinkTable().at(1), 14);
    // The background number is not carried over: plane 12 comes back as 15, yet the number reads
    // -1.
    EXPECT_EQ(layer->getBackgroundNumber(), -1);
    EXPECT_NE(layer->findImage(hiddenStays), nullptr);  // invisible planes stay
    EXPECT_EQ(layer->findImage(7), nullptr);
}

TEST_F(ImageLayerTest, DamagedSaveBlocksAreRefusedWithoutHarm) {
    std::vector<char> huge;
    // The block ends right after this huge value, so loading must refuse it with -1.
    writeInt32(0x7FFFFFFF, huge);
    BinaryReader r1(huge.data(), int(huge.size()));
    EXPECT_EQ(layer->loadData(r1, 1, nullptr), -1);
    std::vector<char> cut;
    writeInt32(1, cut);
    writeInt32(5, cut);
    // None of the 17 bytes is zero, so the search for the end of the name has to stop at the end
    // of the block.
    cut.resize(cut.size() + 17, 'x');  // a name without its NUL
    BinaryReader r2(cut.data(), int(cut.size()));
    EXPECT_EQ(layer->loadData(r2, 1, nullptr), -1);
}

TEST_F(ImageLayerTest, ResetReloadsNumbersPositionsColoursAndStacking) {
    const int a = layer->addImage("chara", 1, 2, nullptr, 0);
    const int b = layer->addImage("bg01", 3, 4, nullptr, 0);
    const int hidden = layer->addImage("bg01.jpg", 5, 6, nullptr, 0);
    // b is shown before a, against their number order, so the check below tells stacking order
    // from number order.
    layer->setVisible(b, true);
    layer->setVisible(a, true);
    // Colour and x are changed after the plane was added, so a reload that merely repeated
    // addImage's arguments would be caught.
    layer->getImage(a)->color = 0x80FFFFFF;
    layer->getImage(a)->x = 100;
    // The device is reset first and the layer second, because the layer loads its textures again
    // on the renewed device.
    ASSERT_TRUE(env.graphics().reset(true));
    layer->reset();
    ASSERT_EQ(layer->getVisibleList().size(), 2u);
    EXPECT_EQ(layer->getVisibleList()[0]->number, b);
    EXPECT_EQ(layer->getVisibleList()[1]->number, a);
    EXPECT_EQ(layer->getImage(a)->x, 100);
    EXPECT_EQ(layer->getImage(a)->color, 0x80FFFFFFu);
    EXPECT_FALSE(layer->getImage(hidden)->visible);
    EXPECT_NE(layer->getImageTexture(a)->texture, nullptr);
    // Reloading must not count the plane a second time, nor use up numbers, as the last line
    // checks.
    EXPECT_EQ(layer->getImageTexture(b)->refCount, 1);
    EXPECT_EQ(layer->addImage("bg01", 0, 0, nullptr, 0), hidden + 1);
}

TEST_F(ImageLayerTest, ThePoolGrowsPastItsFirstFiveHundred) {
    std::vector<int> numbers;
    for (int i = 0; i < 501; ++i) numbers.push_back(layer->addImage("bg01", 0, 0, nullptr, 0));
    // The top counts the planes lying free. It is 0 with 501 in use, and becomes 501 once all are
    // given back, in room for 1000.
    EXPECT_EQ(layer->getPool().getTop(), 0);
    EXPECT_EQ(layer->getImageTexture(numbers.back())->refCount, 501);
    for (int n : numbers) layer->removeImage(n);
    EXPECT_EQ(layer->getPool().getTop(), 501);
    EXPECT_EQ(layer->getPool().getCapacity(), 1000);
}

class Loader : public ImageListener {
public:
    // Every name gets the same 4 x 4 picture. The caller takes ownership of the buffer and learns
    // its length through size.
    std::unique_ptr<char[]> loadImageData(const std::string& name, int* size) override {
        names.push_back(name);
        const auto png = testsupport::makePng(testsupport::solid(4, 4, 0xFF0000FF), 4, 4);
        auto bytes = std::make_unique<char[]>(png.size());
        std::memcpy(bytes.get(), png.data(), png.size());
        *size = int(png.size());
        return bytes;
    }
    std::vector<std::string> names;
};

TEST_F(ImageLayerTest, ALoaderGivesTheBytes) {
    Loader loader;
    const int n = layer->addImage("thumb/save01", 0, 0, &loader, 0);
    ASSERT_NE(n, -1);
    // The loader is asked once, and with the extension already added. No such file was written, so
    // the picture can only come from the loader.
    EXPECT_EQ(loader.names, std::vector<std::string>{"thumb/save01.png"});
    EXPECT_EQ(layer->getImageWidth(n), 4);
}

TEST_F(ImageLayerTest, UnknownNumbersEndTheProgramNamingThem) {
    // -1 stands for no image and gets an empty answer; any other unknown number is fatal.
    EXPECT_EQ(layer->getImageWidth(-1), 0);
    EXPECT_EQ(layer->getImageTexture(-1), nullptr);
    // The block runs in a child process, so neither the exit nor the hook touches the other tests.
    EXPECT_EXIT(
        {
            platform::setMessageBoxHook([](std::string_view text, std::string_view) {
                // The matcher reads the child's standard error, so the message box text is sent
                // there, turned from Shift-JIS into UTF-8.
                std::fputs((platform::sjisToUtf8(text) + "\n").c_str(), stderr);
                // Answering at once lets the program go on to its exit without waiting for a user.
                return platform::MessageBoxButton::Close;
            });
            layer->getImageWidth(77);
        },
        testing::ExitedWithCode(1), testing::HasSubstr("no image number 77"));
}

}  // namespace
