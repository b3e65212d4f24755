// DirectGraphic and the image registry drawn on llvmpipe and read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/Application.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "platform/Encoding.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ScreenPack.h"
#include "support/media/graphics_env.h"

using namespace testsupport;

using namespace gfx;
using testsupport::GraphicsEnv;

namespace {

constexpr int kW = 1280, kH = 720;

// Rows lie one after another without padding. The width is a parameter because a full screen back
// buffer can be narrower than kW. There is no range check, so x must stay below the width and y
// below the height.
uint32_t at(const std::vector<uint32_t>& px, int width, int x, int y) { return px[size_t(y) * width + x]; }

// A picture where every pixel differs from its neighbours.
std::vector<uint32_t> pattern(uint32_t w, uint32_t h) {
    // Red is x * 7, green y * 5 and blue x + y, each modulo 256, with full alpha: (2, 1) gives
    // 0xFF0E0503. The colours repeat every 256 pixels in both directions, so a shift by exactly
    // that much would go unnoticed.
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            px[size_t(y) * w + x] = 0xFF000000U | ((x * 7) & 255) << 16 | ((y * 5) & 255) << 8 | ((x + y) & 255);
    return px;
}

// Runs on a real OpenGL device. Each test chooses its own ini text, so the environment is made in
// open() and not in SetUp(); g() may be used only after that.
class GraphicsGl : public ::testing::Test {
protected:
    void open(const std::string& ini) {
        env = std::make_unique<GraphicsEnv>(ini, GraphicsEnv::Kind::OpenGL);
        std::string error;
        ASSERT_TRUE(env->start(&error)) << error;
    }
    DirectGraphic& g() { return env->graphics(); }
    std::unique_ptr<GraphicsEnv> env;
};

// large=0 and large=2 both have to give a 1280 x 720 back buffer in which every pixel of the frame
// keeps its place and colour.
TEST_F(GraphicsGl, FrameIsComposedOneToOneInAWindow) {
    for (const char* large : {"0", "2"}) {
        open(std::string("[window]\nlarge=") + large + "\n");
        env->writePng("image", "p.png", pattern(64, 32), 64, 32);
        const int n = env->layer().addImage("p", 100, 200, nullptr, 0);
        g().startDrawTexture();
        g().drawRect(10, 20, 5, 3, 0xFFFF0000, true);
        env->layer().drawImageStretched(n, 100, 200, 0, 0);
        g().endDrawTexture();
        uint32_t w = 0, h = 0;
        const auto back = env->readBackBuffer(&w, &h);
        ASSERT_EQ(w, 1280u);
        ASSERT_EQ(h, 720u);
        // The area reaches two pixels beyond the rectangle on each side, so a shift or a wrong
        // size shows as well. Filled from (10, 20) with 5 x 3, its last pixel is (14, 22). Alpha
        // is masked out of the comparison.
        for (int y = 18; y < 25; ++y)
            for (int x = 8; x < 17; ++x)
                EXPECT_EQ(at(back, kW, x, y) & 0xFFFFFF, (x >= 10 && x < 15 && y >= 20 && y < 23) ? 0xFF0000u : 0u)
                    << "large " << large << " at " << x << "," << y;
        const auto pic = pattern(64, 32);
        // Mismatches are counted and reported once, instead of with one failure for each of the
        // 2048 pixels.
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                wrong += (at(back, kW, 100 + x, 200 + y) & 0xFFFFFF) != (pic[size_t(y) * 64 + x] & 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << "large " << large;
        // open() builds the new environment before its assignment destroys the old one. Dropping
        // it here keeps two of them from existing at the same time.
        env.reset();
    }
}

// Resets and effect changes each pass through set-up again, and the suffix must not pile up in the
// title while they do.
TEST_F(GraphicsGl, TheLowMemoryTitleIsAddedOnceWhateverTheSwitches) {
    open("[window]\ndrawtexture=1\nlarge=0\n");
    ASSERT_TRUE(g().reset(false));
    ASSERT_TRUE(g().reset(true));
    g().initDrawEffect(2);
    g().initDrawEffect(0);
    EXPECT_EQ(gfx::windowTitle(env->nativeWindow()), "graphics test LOWMEMORYMODE");
}

TEST_F(GraphicsGl, FitWidthLettersTheScaledPictureIntoTheFullScreen) {
    // The offscreen display is 1024 x 768: the picture is 1024 x 576 at y = 96.
    open("[window]\nlarge=1\nfitMode=2\n");
    ASSERT_TRUE(g().reset(false));
    ASSERT_EQ(g().getFullWidth(), 1024);
    ASSERT_EQ(g().getPictureY(), 96);
    g().startDrawTexture();
    g().drawRect(0, 0, 640, 360, 0xFF00FF00, true);  // top-left quarter green
    g().endDrawTexture();
    uint32_t w = 0, h = 0;
    const auto back = env->readBackBuffer(&w, &h);
    ASSERT_EQ(w, 1024u);
    ASSERT_EQ(h, 768u);
    // The samples keep their distance from the edges of the green area, which ends at x = 512 and
    // y = 96 + 288 = 384. Filtering may mix colours right at an edge; x = 500 and 530 or y = 376
    // and 396 are at least 8 pixels away.
    EXPECT_EQ(at(back, 1024, 100, 50) & 0xFFFFFF, 0u);  // band above
    EXPECT_EQ(at(back, 1024, 100, 96 + 100) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(at(back, 1024, 500, 96 + 280) & 0xFFFFFF, 0x00FF00u);  // 0.8 x (640, 360) = (512, 288)
    EXPECT_EQ(at(back, 1024, 530, 96 + 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(at(back, 1024, 100, 96 + 300) & 0xFFFFFF, 0u);
    EXPECT_EQ(at(back, 1024, 100, 700) & 0xFFFFFF, 0u);  // band below
}

// The packed forms fit a screen into textures with power-of-two sides: 1280 x 720 into 1024 x
// 1024, and 800 x 600 (480000 pixels) into 1024 x 512 (524288). Shown as screen pictures, they
// have to come out unpacked, pixel for pixel.
TEST_F(GraphicsGl, PackedScreenPicturesRoundTrip) {
    open("[window]\nlarge=0\n");
    const auto big = pattern(1280, 720);
    env->writePng("image", "big.png", packScreen1280x720(big.data(), 1280), 1024, 1024);
    const auto small = pattern(800, 600);
    env->writePng("image", "small.png", packScreen800x600(small.data(), 800), 1024, 512);
    for (const char* name : {"big", "small"}) {
        const int n = env->layer().addImage(name, 0, 0, nullptr, IMAGE_SCREEN);
        ASSERT_NE(n, -1);
        env->layer().setVisible(n, true);
        g().startDrawTexture();
        env->layer().drawImages();
        // Read between start and end, so this is the frame itself before it is composed into the
        // back buffer.
        const auto frame = env->readFrame();
        g().endDrawTexture();
        const bool isBig = std::string(name) == "big";
        const auto& pic = isBig ? big : small;
        // The large form has no room for its last row, so only 719 rows can be compared with the
        // source.
        const int w = isBig ? 1280 : 800, h = isBig ? 719 : 600;
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) wrong += at(frame, kW, x, y) != pic[size_t(y) * w + x];
        EXPECT_EQ(wrong, 0) << name;
        if (isBig) {
            EXPECT_EQ(at(frame, kW, 640, 719), 0xFFFFFFFFu);  // the last row takes the colour
        }
        // drawImages() draws whatever is visible, so the first picture has to go before the second
        // is shown.
        env->layer().removeImage(n);
    }
}

// Backgrounds come packed, event pictures plain at 1280 x 720: as screen planes
// both cover the whole screen with their own pixels.
TEST_F(GraphicsGl, PackedAndPlainScreenPicturesShowTheirSourcePixels) {
    open("[window]\nlarge=0\n");
    const auto source = pattern(1280, 720);
    env->writePng("image", "bg_packed.png", packScreen1280x720(source.data(), 1280), 1024, 1024);
    env->writePng("image", "cg_plain.png", source, 1280, 720);
    struct Case {
        const char* name;
        int rows;  // the packed picture's last row is not stored
    };
    for (const Case& c : {Case{"bg_packed", 719}, Case{"cg_plain", 720}}) {
        SCOPED_TRACE(c.name);
        const int n = env->layer().addImage(c.name, 0, 0, nullptr, IMAGE_SCREEN);
        ASSERT_NE(n, -1);
        env->layer().setVisible(n, true);
        g().startDrawTexture();
        // Both cases show the same source, so pixels left from the first could hide a gap in the
        // second. The black fill rules that out.
        g().drawRect(0, 0, kW, kH, 0xFF000000, true);
        env->layer().drawImages();
        const auto frame = env->readFrame();
        g().endDrawTexture();
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < kW; ++x)
                if (at(frame, kW, x, y) != source[size_t(y) * kW + x] && wrong++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
        env->layer().removeImage(n);
    }
}

TEST_F(GraphicsGl, DdsPicturesLoadThroughTheRegistry) {
    open("[window]\nlarge=0\n");
    // An uncompressed 2 x 2 DDS and a DXT1 block of one colour.
    std::vector<uint8_t> dds(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&dds[at], &v, 4); };
    std::memcpy(dds.data(), "DDS ", 4);
    put(4, 124);
    // Height at 12 and width at 16. From 76 on comes the pixel format: its own size, the flags for
    // RGB with alpha, 32 bits per pixel and the masks of red, green, blue and alpha.
    put(12, 2);
    put(16, 2);
    put(76, 32);
    put(80, 0x41);
    put(88, 32);
    put(92, 0xFF0000);
    put(96, 0xFF00);
    put(100, 0xFF);
    put(104, 0xFF000000);
    // Pixels follow the header row by row: the first colour belongs to (0, 0) and the fourth to
    // (1, 1), which are the two read back below. The buffer grows before each copy, so the last 4
    // bytes are always the new ones.
    for (uint32_t c : {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}) {
        dds.resize(dds.size() + 4);
        std::memcpy(&dds[dds.size() - 4], &c, 4);
    }
    env->writeFile("image", "tile.dds", dds);
    const int n = env->layer().addImage("tile.dds", 30, 40, nullptr, 0);
    ASSERT_NE(n, -1);
    g().startDrawTexture();
    env->layer().drawImageStretched(n, 30, 40, 0, 0);
    const auto frame = env->readFrame();
    g().endDrawTexture();
    EXPECT_EQ(at(frame, kW, 30, 40), 0xFF102030u);
    EXPECT_EQ(at(frame, kW, 31, 41), 0xFFA0B0C0u);
}

// The device reset empties the texture registry, and the layer's reset then loads its pictures
// again. It has to come second, and the image number n stays valid throughout.
TEST_F(GraphicsGl, AReloadAfterAResetKeepsThePicture) {
    open("[window]\nlarge=0\n");
    env->writePng("image", "p.png", pattern(40, 30), 40, 30);
    const int n = env->layer().addImage("p", 0, 0, nullptr, 0);
    auto draw = [&] {
        g().startDrawTexture();
        env->layer().drawImageStretched(n, 50, 60, 0, 0);
        auto frame = env->readFrame();
        g().endDrawTexture();
        return frame;
    };
    const auto before = draw();
    ASSERT_TRUE(g().reset(true));
    env->layer().reset();
    const auto after = draw();
    EXPECT_EQ(before, after);
    EXPECT_EQ(at(after, kW, 50, 60), pattern(40, 30)[0]);
}

TEST_F(GraphicsGl, ThumbnailIsAFifthOfTheStoredScreen) {
    open("[window]\nlarge=0\n");
    g().startDrawTexture();
    g().drawRect(0, 0, 640, 720, 0xFFFF0000, true);
    g().drawRect(640, 0, 640, 720, 0xFF0000FF, true);
    // 1280 x 720 divided by 5 is 256 x 144, so a block of 5 x 5 becomes exactly one thumbnail
    // pixel. The colour change at x = 640 falls between the thumbnail columns 127 and 128.
    g().drawRect(0, 0, 5, 5, 0xFFFFFFFF, true);  // one thumbnail pixel white
    // The screen is stored while the frame is still open; makeThumbnail() works from that copy
    // after the frame has ended.
    g().storeScreen();
    g().endDrawTexture();
    g().makeThumbnail();
    ASSERT_GT(g().getThumbnailSize(), 0);
    ASSERT_LE(g().getThumbnailSize(), int(DirectGraphic::kThumbnailBufferSize));
    DecodedImage img;
    ASSERT_EQ(decodePng(g().getThumbnail(), size_t(g().getThumbnailSize()), img, nullptr), OK);
    ASSERT_EQ(img.width, 256u);
    ASSERT_EQ(img.height, 144u);
    auto px = [&](int x, int y) {
        uint32_t v;
        // Rows are found by the pitch of the decoded image, which need not be four times its
        // width.
        std::memcpy(&v, img.data.data() + size_t(y) * img.pitch + size_t(x) * 4, 4);
        return v;
    };
    EXPECT_EQ(px(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(px(1, 0), 0xFFFF0000u);
    EXPECT_EQ(px(127, 100), 0xFFFF0000u);
    EXPECT_EQ(px(128, 100), 0xFF0000FFu);
}

TEST_F(GraphicsGl, CapturesTakeTheNextFreeNameInTheFolderWrittenTo) {
    open("[window]\nlarge=0\n");
    const auto capture = env->root() / "capture";
    // Takes the names 0000 to 0004. The content does not matter, as the search goes by names, and
    // the next capture must be 0005.
    for (int i = 0; i < 5; ++i) std::ofstream(capture / ("image000" + std::to_string(i) + ".png")) << "x";
    // The prefix is a request for one capture: it is served by the time the frame ends and then
    // emptied, so later frames are not written.
    g().setCapturePrefix("image");
    g().startDrawTexture();
    g().drawRect(100, 100, 10, 10, 0xFF00FF00, true);
    g().endDrawTexture();
    EXPECT_TRUE(g().getCapturePrefix().empty());
    uint32_t w = 0, h = 0;
    const auto px = testsupport::decodePngFile((capture / "image0005.png").string(), &w, &h);
    ASSERT_EQ(w, 1280u);
    ASSERT_EQ(h, 720u);
    EXPECT_EQ(at(px, kW, 105, 105), 0xFF00FF00u);
    EXPECT_EQ(at(px, kW, 99, 105), 0xFF000000u);

    // With the state in the user folder, names are looked for there.
    ScratchDir user;
    Application app;
    app.setUserFolder(user.path().string() + "/");
    app.setUserMode(true);
    Application* saved = g_application;
    // The global points to a local object for just this one call. It must be put back before app
    // goes out of scope, or it would be left dangling.
    g_application = &app;
    g().writeScreenImageToFile("image");
    g_application = saved;
    // The number starts at 0000 again because the user folder is the one searched; going by the
    // names in the other folder would have given 0006.
    EXPECT_TRUE(std::filesystem::exists(user.path() / "capture" / "image0000.png"));
    EXPECT_FALSE(std::filesystem::exists(capture / "image0006.png"));
}

TEST(GraphicsGlEffect, TheShippedEffectCompilesAndBrokenOnesAreReported) {
    // In this style the child is a new run of the program that repeats the test up to its death
    // statement, and not a mere fork of a process in which OpenGL has already been running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        GraphicsEnv env("[window]\nlarge=2\n", GraphicsEnv::Kind::OpenGL);
        ASSERT_TRUE(env.start());  // content/data/hlsl.fx
    }
    ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "bad");
    // The undeclared name oops makes the shader fail to compile, and the compiler's message
    // repeats it, so it can be looked for in the log.
    std::ofstream(dir.path() / "bad" / "hlsl.fx")
        << "#version 330 core\n#pragma technique(TShader)\nvoid main() { oops; }\n";
    // The death tests run in a fresh copy of this program: the log needs a name
    // both know.
    const std::string log = std::string(MIREVA_BINARY_DIR) + "/graphics_effect_error.log";
    std::filesystem::remove(log);
    // Runs in the child. The message box hook, the log and the data folder must all be in place
    // before start(), which loads the effect and ends the process when that fails.
    auto run = [&](const std::filesystem::path& data) {
        platform::setMessageBoxHook([](std::string_view text, std::string_view caption) {
            std::fputs((platform::sjisToUtf8(caption) + "|" + platform::sjisToUtf8(text) + "\n").c_str(), stderr);
            return platform::MessageBoxButton::Close;
        });
        g_mainLog.open(log);
        GraphicsEnv env("[window]\nlarge=2\n", GraphicsEnv::Kind::OpenGL);
        env.useDataFolder(data);
        env.start();
    };
    EXPECT_EXIT(run(dir.path() / "bad"), testing::ExitedWithCode(1), testing::HasSubstr("ERROR|hlsl effect error"));
    // Has to stand between the two death tests: the second child goes through the lines above
    // again and removes this log.
    EXPECT_THAT(readWholeFile(log), testing::HasSubstr("oops"));
    // The folder "empty" is never created, so the effect cannot even be read, which is reported
    // differently from one that does not compile.
    EXPECT_EXIT(run(dir.path() / "empty"), testing::ExitedWithCode(1), testing::HasSubstr("ERROR|hlsl read error"));
}

}  // namespace
