// DirectGraphic over the recording device: fit modes, device choice, shadows,
// resets, lost presents and the geometry of the drawing operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/Globals.h"
#include "graphics/D3DFont.h"
#include "platform/Encoding.h"
#include "platform/MessageBox.h"
#include "support/media/graphics_env.h"

using namespace gfx;
using testsupport::GraphicsEnv;

namespace {

// Copies the recorded vertex bytes out with memcpy, so the byte buffer's alignment doesn't matter.
// The count is a whole-number division, so bytes left over after the last full vertex are dropped.
// The result has meaning only for draws recorded in the ScreenVertex layout.
std::vector<ScreenVertex> verticesOf(const RecordedDraw& d) {
    std::vector<ScreenVertex> v(d.vertices.size() / sizeof(ScreenVertex));
    std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof(ScreenVertex));
    return v;
}

// EXPECT_EXIT matches its text against the child process's stderr, so a message box has to be
// written there to be seen. Caption and text are joined as "caption|text" after conversion from
// Shift-JIS, and answering Close keeps the run from waiting for a person. Call it inside the death
// statement, so that the hook is set in the child only.
void echoBoxesToStderr() {
    platform::setMessageBoxHook([](std::string_view text, std::string_view caption) {
        std::fputs((platform::sjisToUtf8(caption) + "|" + platform::sjisToUtf8(text) + "\n").c_str(), stderr);
        return platform::MessageBoxButton::Close;
    });
}

// Exact powers stay as they are (128 gives 128) and one more goes to the next (129 gives 256).
// 4096 is the largest side returned; from 4097 on the result is 0, which callers must treat as "no
// such size".
TEST(DirectGraphicSizes, RoundUpPow2) {
    const std::pair<int, int> cases[] = {{1, 1},       {3, 4},       {100, 128},   {127, 128}, {128, 128}, {129, 256},
                                         {1000, 1024}, {1280, 2048}, {4096, 4096}, {4097, 0},  {5000, 0}};
    for (auto [n, side] : cases) EXPECT_EQ(DirectGraphic::roundUpPow2(n), side) << n;
}

// One display and ini setting with the full screen layout expected from it. The ini text is
// appended to a [window] section that already holds large=0, so it carries only further keys of
// that section.
struct FitCase {
    const char* name;
    DisplayMode desktop;
    std::vector<DisplayMode> modes;
    const char* ini;
    // Size of the full screen, then offset and size of the picture in it. The offset is negative
    // when the picture is wider than the screen: fitting 768 lines gives a width of 768 * 16 / 9 =
    // 1365, and (1024 - 1365) / 2 cut towards zero is -170.
    int fullW, fullH, x, y, pictureW, pictureH;
    // The quad is larger than the picture because the texture is larger than the 1280 x 720 drawn
    // into it. The expected numbers follow a side of 2048: a picture 1920 wide gives 1920 * 2048 /
    // 1280 = 3072, and one 1080 high gives 1080 * 2048 / 720 = 3072.
    float quadX, quadY, quadW, quadH;  // the composition quad of the frame texture
};

class FitModes : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitModes, FullScreenSizeOffsetsAndComposition) {
    const FitCase& c = GetParam();
    GraphicsEnv env(std::string("[window]\nlarge=0\n") + c.ini);
    // Desktop and mode list are replaced before start(), so that both the first device and the
    // later switch to full screen see them.
    env.recordingSystem()->desktop = c.desktop;
    env.recordingSystem()->modes32 = c.modes;
    // -1 is a size no case expects, so the test also fails if the hook is never called.
    int pictureW = -1, pictureH = -1;
    env.window().setPictureSize = [&](int w, int h) { pictureW = w, pictureH = h; };
    ASSERT_TRUE(env.start());
    DirectGraphic& g = env.graphics();
    ASSERT_TRUE(g.reset(false));  // full screen
    EXPECT_EQ(g.getFullWidth(), c.fullW);
    EXPECT_EQ(g.getFullHeight(), c.fullH);
    EXPECT_EQ(g.getPictureX(), c.x);
    EXPECT_EQ(g.getPictureY(), c.y);
    EXPECT_EQ(pictureW, c.pictureW);
    EXPECT_EQ(pictureH, c.pictureH);
    EXPECT_EQ(g.getPresentParameters().backBufferWidth, uint32_t(c.fullW));

    RecordingDevice* d = env.recordingDevice();
    g.startDrawTexture();
    // Cleared between the two calls, so that the single draw checked below can only come from
    // endDrawTexture().
    d->clearLog();
    g.endDrawTexture();
    ASSERT_EQ(d->draws.size(), 1u);
    const auto v = verticesOf(d->draws[0]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, c.quadX);
    EXPECT_FLOAT_EQ(v[0].y, c.quadY);
    // Vertex 0 is the top left corner and vertex 3 the bottom right one, so their difference is
    // the size. The tolerance of one pixel covers table values without their fraction: 768 * 2048
    // / 720 is 2184.53, listed as 2184.
    EXPECT_NEAR(v[3].x - v[0].x, c.quadW, 1.0);
    EXPECT_NEAR(v[3].y - v[0].y, c.quadH, 1.0);
    EXPECT_EQ(d->draws[0].texture, g.getFrameTarget()->texture);
}

// Holds both 4:3 and 16:9 sizes, and 1280 x 720 in particular, which the sameAspectSearch case
// must end up with. 3840 x 2160 has to stay out of the list, or that case would no longer be about
// a missing desktop mode.
const std::vector<DisplayMode> kModes = {{800, 600, 60, FMT_X8R8G8B8},   {1024, 768, 60, FMT_X8R8G8B8},
                                         {1280, 720, 60, FMT_X8R8G8B8},  {1366, 768, 60, FMT_X8R8G8B8},
                                         {1600, 1200, 60, FMT_X8R8G8B8}, {1920, 1080, 60, FMT_X8R8G8B8}};

// Without a fitMode the height is fitted. fitMode=1 keeps 1280 x 720 and centres it: (1920 - 1280)
// / 2 = 320 and (1080 - 720) / 2 = 180. fitMode=2 fits the width: 1600 * 9 / 16 = 900 lines,
// starting at (1200 - 900) / 2 = 150. fitMode=3 fills both directions, so only there do the two
// scales differ: 1200 * 2048 / 720 = 3413.33. The lambda turns each name into part of the test's
// name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    DirectGraphic, FitModes,
    ::testing::Values(
        FitCase{"fitHeight1080",
                {1920, 1080, 60, FMT_X8R8G8B8},
                kModes,
                "",
                1920,
                1080,
                0,
                0,
                1920,
                1080,
                0,
                0,
                3072,
                3072},
        FitCase{
            "fitHeight1366", {1366, 768, 60, FMT_X8R8G8B8}, kModes, "", 1366, 768, 0, 0, 1365, 768, 0, 0, 2184, 2184},
        FitCase{"fitHeight1024",
                {1024, 768, 60, FMT_X8R8G8B8},
                kModes,
                "",
                1024,
                768,
                -170,
                0,
                1365,
                768,
                -170,
                0,
                2184,
                2184},
        FitCase{"oneToOne",
                {1920, 1080, 60, FMT_X8R8G8B8},
                kModes,
                "fitMode=1\n",
                1920,
                1080,
                320,
                180,
                1280,
                720,
                320,
                180,
                2048,
                2048},
        FitCase{"fitWidth",
                {1600, 1200, 60, FMT_X8R8G8B8},
                kModes,
                "fitMode=2\n",
                1600,
                1200,
                0,
                150,
                1600,
                900,
                0,
                150,
                2560,
                2560},
        FitCase{"stretch",
                {1600, 1200, 60, FMT_X8R8G8B8},
                kModes,
                "fitMode=3\n",
                1600,
                1200,
                0,
                0,
                1600,
                1200,
                0,
                0,
                2560,
                3413.33f},
        // No exact mode: the smallest of the desktop's aspect that holds 1280 x 720.
        FitCase{"sameAspectSearch",
                {3840, 2160, 60, FMT_X8R8G8B8},
                kModes,
                "",
                1280,
                720,
                0,
                0,
                1280,
                720,
                0,
                0,
                2048,
                2048},
        // Neither the wanted size nor the desktop's aspect among the modes: the desktop size.
        FitCase{"noCandidate",
                {1920, 1080, 60, FMT_X8R8G8B8},
                {{800, 600, 60, FMT_X8R8G8B8}, {1024, 768, 60, FMT_X8R8G8B8}},
                "",
                1920,
                1080,
                0,
                0,
                1920,
                1080,
                0,
                0,
                3072,
                3072}),
    [](const auto& info) { return std::string(info.param.name); });

// Two ways to bring the frame to the back buffer: with large=0 one stretchRect between equal 1280
// x 720 rectangles and no draw, with large=1 one textured quad and no such copy. Exactly one of
// them may happen in a frame.
TEST(DirectGraphicFrame, AnUnscaledPointSampledFrameIsCopiedAndOnlyItsScreenCleared) {
    struct Case {
        const char* ini;
        bool copied;
    } cases[] = {{"[window]\nlarge=0\n", true}, {"[window]\nlarge=1\n", false}};
    for (const Case& c : cases) {
        GraphicsEnv env(c.ini);
        ASSERT_TRUE(env.start());
        DirectGraphic& g = env.graphics();
        RecordingDevice* d = env.recordingDevice();
        // Drops the calls made by start(), since the clears below are counted for one frame only.
        d->clearLog();
        g.startDrawTexture();
        g.endDrawTexture();
        EXPECT_EQ(d->countCalls("stretchRect 0 0 1280 720 0 0 1280 720 1"), c.copied ? 1u : 0u) << c.ini;
        EXPECT_EQ(d->draws.size(), c.copied ? 0u : 1u) << c.ini;
        // The back buffer and the whole frame target, then the logical screen.
        EXPECT_EQ(d->countCalls("clear"), c.copied ? 1u : 3u) << c.ini;
        // Read from the device and not from the shadow: whichever way the frame was composed, the
        // source blend has to be SRCALPHA afterwards, or the drawing that follows would blend
        // differently.
        uint32_t blend = 0;
        d->getRenderState(RS_SRCBLEND, &blend);
        EXPECT_EQ(blend, uint32_t(BLEND_SRCALPHA)) << c.ini;
    }
}

// The depth surface is made by the setRenderState() call that first makes it matter, judged from
// all the states together. Writing alone is enough in the first case but not after ZENABLE 0 in
// the fifth; in the last, turning ZENABLE on again makes the surface, because the earlier
// ZWRITEENABLE is remembered.
TEST(DirectGraphicFrame, TheFrameDepthIsMadeWhenDepthFirstMattersAndStartsCleared) {
    struct Case {
        std::vector<std::pair<RenderState, uint32_t>> states;
        bool made;
    } cases[] = {{{{RS_ZWRITEENABLE, 1}}, true},
                 {{{RS_ZFUNC, CMP_GREATER}}, true},
                 {{{RS_STENCILENABLE, 1}}, true},
                 {{{RS_ZFUNC, CMP_ALWAYS}}, false},
                 {{{RS_ZENABLE, 0}, {RS_ZWRITEENABLE, 1}}, false},
                 {{{RS_ZENABLE, 0}, {RS_ZWRITEENABLE, 1}, {RS_ZENABLE, 1}}, true}};
    for (const Case& c : cases) {
        // The index is the distance from the start of the array, which works only because c is a
        // reference into it; a copy would break the subtraction.
        const std::string name = "case " + std::to_string(&c - cases);
        GraphicsEnv env("[window]\nlarge=0\n");
        ASSERT_TRUE(env.start());
        DirectGraphic& g = env.graphics();
        RecordingDevice* d = env.recordingDevice();
        // Drawn in 2D, depth is tested against its cleared value and never written.
        EXPECT_EQ(d->countCalls("createDepthStencilSurface"), 0u) << name;
        g.startDrawTexture();
        // No depth exists yet, so the frame's start clears colour alone. 4278190080 is 0xFF000000,
        // opaque black.
        EXPECT_EQ(d->countCalls("clear 1 4278190080 1 0"), 1u) << name;
        d->clearLog();
        for (auto [state, value] : c.states) g.setRenderState(state, value);
        // Made in the middle of a frame, it holds what the frame's start would have given it.
        EXPECT_EQ(d->countCalls("createDepthStencilSurface"), c.made ? 1u : 0u) << name;
        EXPECT_EQ(d->countCalls("clear 6 0 1 0"), c.made ? 1u : 0u) << name;
        g.endDrawTexture();
        // A second frame: with the depth in place, its start clears everything in a single call,
        // whose flags 7 combine the 1 and the 6 seen before. For the cases without depth there
        // must be no such call.
        d->clearLog();
        g.startDrawTexture();
        EXPECT_EQ(d->countCalls("clear 7 4278190080 1 0"), c.made ? 1u : 0u) << name;
        g.endDrawTexture();
        // A reset makes it again while the states still ask for it.
        d->clearLog();
        // The render states outlive the reset in the shadow, so the same decision is taken again
        // for the new device state, with no setRenderState() from the caller.
        ASSERT_TRUE(g.reset(true));
        EXPECT_EQ(d->countCalls("createDepthStencilSurface"), c.made ? 1u : 0u) << name;
    }
}

// Displays that offer only their own mode (no 1280 x 720): full screen from the
// start takes that mode and fits the frame into it.
TEST(DirectGraphicFullScreenStart, ADisplayWithOnlyItsOwnModeIsUsedAndFitted) {
    // Both desktops are 16:9, so a frame fitted by height fills them completely: 1440 * 16 / 9 =
    // 2560.
    struct Case {
        DisplayMode desktop;
        int pictureW, pictureH;
    } cases[] = {{{1920, 1080, 60, FMT_X8R8G8B8}, 1920, 1080}, {{2560, 1440, 60, FMT_X8R8G8B8}, 2560, 1440}};
    for (const Case& c : cases) {
        // windowMode=0 makes the very first device a full screen one, unlike the other tests,
        // which start in a window and switch with reset(false).
        GraphicsEnv env("[window]\nlarge=0\nwindowMode=0\n");
        env.recordingSystem()->desktop = c.desktop;
        env.recordingSystem()->modes32 = {c.desktop};
        // With no 16-bit modes left, the desktop's own 32-bit mode is the only one on offer, which
        // is why the back buffer format can be checked exactly below.
        env.recordingSystem()->modes16.clear();
        int pictureW = -1, pictureH = -1;
        env.window().setPictureSize = [&](int w, int h) { pictureW = w, pictureH = h; };
        ASSERT_TRUE(env.start(nullptr, false));
        DirectGraphic& g = env.graphics();
        EXPECT_EQ(g.getFullWidth(), int(c.desktop.width));
        EXPECT_EQ(g.getFullHeight(), int(c.desktop.height));
        EXPECT_EQ(g.getPresentParameters().backBufferFormat, FMT_X8R8G8B8);
        EXPECT_EQ(g.getPresentParameters().backBufferWidth, c.desktop.width);
        EXPECT_EQ(pictureW, c.pictureW);
        EXPECT_EQ(pictureH, c.pictureH);
    }
}

// drawtexture=1 runs without a frame target. startDrawTexture() and endDrawTexture() may still be
// called in pairs, but they neither switch the render target nor draw a composition quad.
TEST(DirectGraphicLowMemory, NoFrameTargetAndDrawingGoesStraightToTheBackBuffer) {
    GraphicsEnv env("[window]\ndrawtexture=1\nlarge=0\n");
    ASSERT_TRUE(env.start());
    EXPECT_EQ(env.graphics().getFrameTarget(), nullptr);
    ASSERT_TRUE(env.graphics().reset(false));
    EXPECT_EQ(env.graphics().getFullWidth(), 1280);  // full screen keeps the logical size
    EXPECT_EQ(env.graphics().getFullHeight(), 720);
    RecordingDevice* d = env.recordingDevice();
    // Drops what start() and reset() did, so the checks below see the start and end of one frame
    // only.
    d->clearLog();
    env.graphics().startDrawTexture();
    env.graphics().endDrawTexture();
    EXPECT_EQ(d->countCalls("setRenderTarget"), 0u);
    EXPECT_TRUE(d->draws.empty());
}

// attempts lists the flags of each device creation in order. By default hardware processing is
// tried first and mixed only after it fails; vertex=2 goes to software directly, and the value 5
// acts like no setting at all.
TEST(DirectGraphicDevice, VertexProcessingChoiceAndFallback) {
    struct Case {
        const char* ini;
        uint32_t failing;
        std::vector<uint32_t> attempts;
    } cases[] = {
        {"", 0, {CREATE_HARDWARE_VERTEXPROCESSING}},
        {"", CREATE_HARDWARE_VERTEXPROCESSING, {CREATE_HARDWARE_VERTEXPROCESSING, CREATE_MIXED_VERTEXPROCESSING}},
        {"vertex=2\n", 0, {CREATE_SOFTWARE_VERTEXPROCESSING}},
        {"vertex=5\n", 0, {CREATE_HARDWARE_VERTEXPROCESSING}},
    };
    for (const auto& c : cases) {
        GraphicsEnv env(std::string("[window]\n") + c.ini);
        RecordingSystem* sys = env.recordingSystem();
        // Set before start(), because the device is created there; a creation with these flags
        // then fails and the next choice is tried.
        sys->failingCreateFlags = c.failing;
        ASSERT_TRUE(env.start());
        EXPECT_EQ(sys->createAttempts, c.attempts) << c.ini;
    }
}

TEST(DirectGraphicDevice, DesktopDepthsOtherThan16Or32AreRefused) {
    // The whole environment is built inside the statement, so it lives and ends in the child
    // process. The exit code and the text in the message box are both part of what is checked.
    EXPECT_EXIT(
        {
            echoBoxesToStderr();
            GraphicsEnv env;
            env.recordingSystem()->desktopBits = 24;
            env.start();
        },
        testing::ExitedWithCode(1), testing::HasSubstr("(DirectX, ERROR0172)"));
}

// The graphics object keeps a copy of each state it sets. The copy serves twice: an equal value is
// not sent to the device again, and after a reset the device is filled from it.
TEST(DirectGraphicShadows, UnchangedValuesAreNotSentAndAResetReplaysThem) {
    GraphicsEnv env("[window]\nlarge=0\n");
    ASSERT_TRUE(env.start());
    DirectGraphic& g = env.graphics();
    RecordingDevice* d = env.recordingDevice();
    d->clearLog();
    g.setRenderState(RS_CULLMODE, CULL_NONE);
    g.setRenderState(RS_CULLMODE, CULL_NONE);
    g.setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    g.setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    g.setSamplerState(1, SAMP_ADDRESSU, TADDRESS_MIRROR);
    g.setSamplerState(1, SAMP_ADDRESSU, TADDRESS_MIRROR);
    // The strings stop before the value, so a call with any value would count. One call for two
    // equal settings means that the second was held back.
    EXPECT_EQ(d->countCalls("setRenderState 22"), 1u);
    EXPECT_EQ(d->countCalls("setTextureStageState 0 1"), 1u);
    EXPECT_EQ(d->countCalls("setSamplerState 1 1"), 1u);

    ASSERT_TRUE(g.reset(true));
    // The device started over from its defaults; every shadowed value is back.
    uint32_t v = 0;
    d->getRenderState(RS_CULLMODE, &v);
    EXPECT_EQ(v, uint32_t(CULL_NONE));
    d->getRenderState(RS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 1u);
    d->getTextureStageState(0, TSS_COLOROP, &v);
    EXPECT_EQ(v, uint32_t(TOP_SELECTARG2));
    // Stage 3 and sampler 0 were not touched by this test. Their values come from initialisation,
    // so the reset has to replay these too and not only what was set later.
    d->getTextureStageState(3, TSS_COLORARG2, &v);
    EXPECT_EQ(v, uint32_t(TA_DIFFUSE));
    d->getSamplerState(1, SAMP_ADDRESSU, &v);
    EXPECT_EQ(v, uint32_t(TADDRESS_MIRROR));
    d->getSamplerState(0, SAMP_ADDRESSU, &v);
    EXPECT_EQ(v, uint32_t(TADDRESS_CLAMP));
}

// A reset treats the kinds of objects differently: textures leave the registry whatever their
// pool, static vertex buffers stay the same objects, and dynamic ones are made anew with the same
// id and length. After a reset, keep using buffer ids; a pointer to a dynamic buffer or a texture
// may be stale.
TEST(DirectGraphicReset, DefaultPoolIsReleasedAndDynamicBuffersComeBackUnderTheirIds) {
    GraphicsEnv env("[window]\nlarge=0\n");
    ASSERT_TRUE(env.start());
    DirectGraphic& g = env.graphics();
    TextureEntry* managed = g.createTexture("pic", 100, 50, 1, FMT_A8R8G8B8, POOL_MANAGED, 0);
    ASSERT_NE(managed, nullptr);
    // The last argument makes the buffer dynamic; apart from it the two buffers are alike, so any
    // difference after the reset is due to this flag.
    const int dynamicId = g.createVertexBuffer(280, FVF_SCREENVERTEX, nullptr, true);
    const int staticId = g.createVertexBuffer(280, FVF_SCREENVERTEX, nullptr, false);
    VertexBuffer* staticBuffer = g.getVertexBuffer(staticId);
    EXPECT_EQ(g.getTextureCount(), 2u);  // the frame target and the picture

    ASSERT_TRUE(g.reset(true));          // refused by the device while default-pool objects live
    EXPECT_EQ(g.getTextureCount(), 1u);  // only the new frame target
    EXPECT_NE(g.getFrameTarget(), nullptr);
    EXPECT_NE(g.getVertexBuffer(dynamicId), nullptr);
    EXPECT_EQ(g.getVertexBuffer(staticId), staticBuffer);
    EXPECT_EQ(g.getVertexBuffer(dynamicId)->getLength(), 280u);
    g.releaseTexture(12345);  // unknown ids do nothing
}

// A font is made at the first request for its size and antialias setting and shared by later
// requests for the same pair. Since a reset empties the store, even of the font made by init, ask
// getFont() again instead of keeping the pointer across one.
TEST(DirectGraphicFonts, MadeOncePerSizeAndAntialiasAndDroppedAtAReset) {
    GraphicsEnv env("[window]\nlarge=0\n");
    ASSERT_TRUE(env.start());
    DirectGraphic& g = env.graphics();
    EXPECT_EQ(g.getFontCount(), 1u);  // key 0, made by init
    D3DFont* f = g.getFont(18, 1);
    EXPECT_EQ(g.getFont(18, 1), f);
    EXPECT_NE(g.getFont(18, 0), f);
    EXPECT_EQ(f->getSize(), 18);
    EXPECT_TRUE(f->isAntialias());
    g.drawFontText(10, 20, "abc", 0, 18, 0xFF0000FF, 0);
    EXPECT_EQ(f->pendingTexts(), 0u);  // drawn at once, nothing left queued
    ASSERT_TRUE(g.reset(true));
    EXPECT_EQ(g.getFontCount(), 0u);
}

// Walks through the loss of the device in order: counting, recovery by a reset, a restart at the
// twentieth failure, and an inactive window. Each step relies on the count left by the one before,
// so the order matters.
TEST(DirectGraphicPresent, LostPresentsRestartAfterTwentyWhileActive) {
    GraphicsEnv env("[window]\nlarge=0\n");
    int restarts = 0;
    bool active = true;
    env.window().restartDirect = [&] { ++restarts; };
    env.window().isActive = [&] { return active; };
    ASSERT_TRUE(env.start());
    DirectGraphic& g = env.graphics();
    RecordingDevice* d = env.recordingDevice();
    d->setLost(ERR_DEVICELOST);
    // Nineteen is one short of the limit: every present fails and is counted, but nothing is
    // restarted yet.
    for (int i = 0; i < 19; ++i) EXPECT_FALSE(g.present());
    EXPECT_EQ(g.getLostPresentCount(), 19);
    EXPECT_EQ(restarts, 0);
    // Then the device can be reset: the window mode is applied again and presents work.
    d->setLost(ERR_DEVICENOTRESET);
    int modeSwitches = 0;
    // Replaces the complete set of hooks, so restart and activity have to be given again beside
    // the new window mode hook. That hook does the reset itself, because present() only asks for
    // the mode to be applied; it captures g and so can only be set once the graphics exist.
    g.setWindow({nullptr, nullptr, [&](bool w) { ++modeSwitches, g.reset(w); }, [] { return true; },
                 [&] { ++restarts; }, [&] { return active; }});
    EXPECT_FALSE(g.present());  // reset done; the device works again
    EXPECT_EQ(modeSwitches, 1);
    // The count must be back at 0 after recovery. If the 19 were kept, the restart would come at
    // the first of the 20 failures below and 19 would be counted at the end instead of 0.
    EXPECT_TRUE(g.present());
    EXPECT_EQ(g.getLostPresentCount(), 0);
    EXPECT_EQ(restarts, 0);

    d->setLost(ERR_DEVICELOST);
    // The twentieth failure in a row calls the restart hook and zeroes the count, so a device that
    // stays lost gets a restart every twenty presents and not at each one.
    for (int i = 0; i < 20; ++i) g.present();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(g.getLostPresentCount(), 0);
    // An inactive window does not count.
    active = false;
    // One more than the limit, so a restart would certainly show if these failures were counted.
    for (int i = 0; i < 21; ++i) g.present();
    EXPECT_EQ(restarts, 1);
    d->setLost(OK);
}

// Unlike a lost device, a driver error is not waited out: present() shows a message box naming the
// result and ends the process with code 1.
TEST(DirectGraphicPresent, FatalResults) {
    EXPECT_EXIT(
        {
            echoBoxesToStderr();
            GraphicsEnv env("[window]\nlarge=0\n");
            env.start();
            env.recordingDevice()->presentResults = {ERR_DRIVERINTERNALERROR};
            env.graphics().present();
        },
        testing::ExitedWithCode(1), testing::HasSubstr("DirectGraphic::present D3DERR_DRIVERINTERNALERROR"));
}

// A fresh environment for each test, in a window and with the log emptied after start-up, so the
// tests can count from zero. They draw without startDrawTexture(), and what they check is the
// vertices and calls that reach the device.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.start());
        d = env.recordingDevice();
        d->clearLog();
    }
    GraphicsEnv env{"[window]\nlarge=0\n"};
    RecordingDevice* d = nullptr;
};

// The outline runs through the last pixel inside the rectangle: 5 + 10 - 1 = 14, not 15. A line
// strip does not close itself, so the first corner is repeated as the fifth vertex.
TEST_F(Drawing, RectOutlinePassesThroughItsCorners) {
    env.graphics().drawRect(5, 5, 10, 10, 0xFFFFFFFF, false);
    ASSERT_EQ(d->draws.size(), 1u);
    EXPECT_EQ(d->draws[0].type, PT_LINESTRIP);
    const auto v = verticesOf(d->draws[0]);
    const float expect[5][2] = {{5, 5}, {14, 5}, {14, 14}, {5, 14}, {5, 5}};
    ASSERT_EQ(v.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(v[i].x, expect[i][0]);
        EXPECT_EQ(v[i].y, expect[i][1]);
    }
}

// Without a texture the colour stage has to pass on the vertex colour alone, hence SELECTARG2
// during the draw. It must be MODULATE again afterwards, or the next textured draw would show its
// vertex colour in place of its picture.
TEST_F(Drawing, LinesAndGradientsShowTheVertexColourThenRestoreModulate) {
    env.graphics().drawLine(0, 0, 10, 0, 0xFF00FF00);
    // The four colours are just distinct numbers, which shows that they reach the vertices in the
    // order of the arguments.
    env.graphics().drawGradientRect(0, 0, 4, 4, 1, 2, 3, 4);
    ASSERT_EQ(d->draws.size(), 2u);
    EXPECT_EQ(d->draws[0].colorOp, uint32_t(TOP_SELECTARG2));
    EXPECT_EQ(d->draws[0].texture, nullptr);
    const auto g = verticesOf(d->draws[1]);
    EXPECT_EQ(g[0].color, 1u);
    EXPECT_EQ(g[3].color, 4u);
    uint32_t op = 0;
    d->getTextureStageState(0, TSS_COLOROP, &op);
    EXPECT_EQ(op, uint32_t(TOP_MODULATE));
}

TEST_F(Drawing, TexturedQuadEdges) {
    DirectGraphic& g = env.graphics();
    TextureEntry* one = g.createTexture("one", 1, 1, 1, FMT_A8R8G8B8, POOL_MANAGED, 0);
    g.drawTexture(one, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF);
    EXPECT_TRUE(d->draws.empty());  // right = 0

    TextureEntry* pic = g.createTexture("pic", 100, 50, 1, FMT_A8R8G8B8, POOL_MANAGED, 0);
    // With 0, 0 as size the picture's own 100 x 50 is used, and the texture coordinates span the
    // whole picture, not the 0.5 and 0.1 passed here. The sides are rounded up to 128 and 64 in
    // the texture, so the far corner is at 100 / 128 and 50 / 64.
    g.drawTextureRect(pic, 10, 20, 0xFFFFFFFF, 0, 0, 0.5f, 0.5f, 0.1f, 0.1f);
    ASSERT_EQ(d->draws.size(), 1u);
    const auto v = verticesOf(d->draws[0]);
    EXPECT_FLOAT_EQ(v[3].x, 10 + 100 - 0.5f);
    EXPECT_FLOAT_EQ(v[3].y, 20 + 50 - 0.5f);
    EXPECT_FLOAT_EQ(v[0].u, 0);
    EXPECT_FLOAT_EQ(v[3].u, 100.0f / 128);
    EXPECT_FLOAT_EQ(v[3].v, 50.0f / 64);
    // Starts at -200 and is 100 wide, so it ends at -100; the quad is dropped before it gets to
    // the device and the count stays at 1.
    g.drawTextureRect(pic, -200, 0, 0xFFFFFFFF, 100, 10, 0, 0, 1, 1);
    EXPECT_EQ(d->draws.size(), 1u);  // entirely left of the screen

    // A 3D buffer with nothing to draw changes no state.
    d->clearLog();
    g.drawVertexBuffer(g.createVertexBuffer(24 * 3, FVF_VERTEX3D, nullptr, false), 0, pic);
    EXPECT_EQ(d->countCalls("setTransform"), 0u);
    EXPECT_EQ(d->countCalls("setTexture"), 0u);
}

// Three draws with one texture bind it once. Releasing it must also unbind it at the device and in
// the shadow, or a later texture could be taken for one already bound.
TEST_F(Drawing, TextureBindingGoesThroughTheShadow) {
    DirectGraphic& g = env.graphics();
    TextureEntry* pic = g.createTexture("pic", 16, 16, 1, FMT_A8R8G8B8, POOL_MANAGED, 0);
    for (int i = 0; i < 3; ++i) g.drawTexture(pic, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF);
    EXPECT_EQ(d->countCalls("setTexture 0"), 1u);
    g.releaseTexture(pic->id);
    EXPECT_EQ(d->countCalls("setTexture 0 none"), 1u);  // released while bound
}

}  // namespace
