// The recording device: resets, lost devices and state defaults.
#include <gtest/gtest.h>

#include "platform/gfx/RecordingDevice.h"
#include "support/platform/gfx_support.h"

using namespace gfx;

namespace {

// Each test gets its own windowed 1280x720 device. SetUp takes ownership of the raw pointer from
// createDevice, and since system is declared before device, the device is destroyed first.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = testsupport::windowedParameters(1280, 720);
        Device* out = nullptr;
        ASSERT_EQ(system.createDevice(0, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, p, &out), OK);
        // The downcast is unchecked, so it relies on RecordingSystem handing out a
        // RecordingDevice.
        device.reset(static_cast<RecordingDevice*>(out));
    }
    RecordingSystem system;
    std::unique_ptr<RecordingDevice> device;
};

// Two default-pool objects and one managed buffer are live, and reset is tried again after each
// default-pool release.
TEST_F(RecordingDeviceTest, ResetIsRefusedWhileDefaultPoolObjectsLive) {
    Texture* rt = nullptr;
    VertexBuffer* dyn = nullptr;
    VertexBuffer* managed = nullptr;
    ASSERT_EQ(device->createTexture(64, 64, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &rt), OK);
    ASSERT_EQ(device->createVertexBuffer(280, USAGE_DYNAMIC | USAGE_WRITEONLY, FVF_SCREENVERTEX, POOL_DEFAULT, &dyn),
              OK);
    ASSERT_EQ(device->createVertexBuffer(280, 0, FVF_SCREENVERTEX, POOL_MANAGED, &managed), OK);
    const auto params = testsupport::windowedParameters(1280, 720);
    EXPECT_EQ(device->reset(params), ERR_INVALIDCALL);
    rt->release();
    // The dynamic vertex buffer alone is enough to keep the reset refused.
    EXPECT_EQ(device->reset(params), ERR_INVALIDCALL);
    dyn->release();
    EXPECT_EQ(device->reset(params), OK);  // managed objects may stay
    managed->release();
    EXPECT_EQ(device->liveObjects(), 0);
}

// Walks through both stages of a loss: first the device cannot be reset at all, then it waits for
// a reset, which brings it back.
TEST_F(RecordingDeviceTest, LostDeviceAnswersUntilResetAfterItCanBeReset) {
    device->setLost(ERR_DEVICELOST);
    EXPECT_EQ(device->present(), ERR_DEVICELOST);
    EXPECT_EQ(device->testCooperativeLevel(), ERR_DEVICELOST);
    EXPECT_EQ(device->reset(testsupport::windowedParameters(1280, 720)), ERR_DEVICELOST);
    device->setLost(ERR_DEVICENOTRESET);
    // Even when a reset is possible, present still answers ERR_DEVICELOST, not ERR_DEVICENOTRESET.
    EXPECT_EQ(device->present(), ERR_DEVICELOST);
    EXPECT_EQ(device->reset(testsupport::windowedParameters(1280, 720)), OK);
    EXPECT_EQ(device->testCooperativeLevel(), OK);
    EXPECT_EQ(device->present(), OK);
    // Results put in presentResults are handed out by present in place of OK, so a test can script
    // a failure on a working device.
    device->presentResults = {ERR_DRIVERINTERNALERROR};
    EXPECT_EQ(device->present(), ERR_DRIVERINTERNALERROR);
    // Of the four present calls above, one returned OK, and calls that fail are not counted.
    EXPECT_EQ(device->presents, 1);
}

TEST_F(RecordingDeviceTest, ResetRestoresDirect3DDefaults) {
    // Each state is first moved off its default, so the checks after the reset cannot pass on
    // untouched values.
    device->setRenderState(RS_CULLMODE, CULL_NONE);
    device->setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->setSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
    ASSERT_EQ(device->reset(testsupport::windowedParameters(800, 600)), OK);
    uint32_t v = 0;
    device->getRenderState(RS_CULLMODE, &v);
    EXPECT_EQ(v, uint32_t(CULL_CCW));
    device->getTextureStageState(0, TSS_COLOROP, &v);
    EXPECT_EQ(v, uint32_t(TOP_MODULATE));
    // Stage 1 was not changed here. It shows that the COLOROP default depends on the stage:
    // modulate for stage 0, disabled for stage 1.
    device->getTextureStageState(1, TSS_COLOROP, &v);
    EXPECT_EQ(v, uint32_t(TOP_DISABLE));
    device->getSamplerState(0, SAMP_MAGFILTER, &v);
    EXPECT_EQ(v, uint32_t(TEXF_POINT));
    Viewport vp;
    device->getViewport(vp);
    // The viewport follows the parameters of the reset, 800 wide, not the 1280 the device was
    // created with.
    EXPECT_EQ(vp.width, 800u);
}

TEST_F(RecordingDeviceTest, DrawsAreKeptWithTheirVertices) {
    device->setFVF(FVF_SCREENVERTEX);
    const ScreenVertex v[2] = {{1, 2, 0, 1, 0xFF00FF00, 0, 0}, {3, 4, 0, 1, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(device->drawPrimitiveUP(PT_LINESTRIP, 1, v, sizeof v[0]), OK);
    ASSERT_EQ(device->draws.size(), 1u);
    // The log keeps a copy of the vertex data in bytes. A strip of one line uses 1 + 1 = 2
    // vertices, which is all of v.
    EXPECT_EQ(device->draws[0].vertices.size(), sizeof v);
    EXPECT_EQ(device->countCalls("drawPrimitiveUP"), 1u);
    // A released texture is no longer bound.
    Texture* t = nullptr;
    device->createTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t);
    device->setTexture(0, t);
    // The texture is released while still bound to stage 0, so the next draw must record a null
    // texture and not a stale pointer.
    t->release();
    device->drawPrimitiveUP(PT_LINESTRIP, 1, v, sizeof v[0]);
    EXPECT_EQ(device->draws.back().texture, nullptr);
}

}  // namespace

namespace {

TEST_F(RecordingDeviceTest, StretchRectChecksItsRectanglesAndCopiesNearestPixels) {
    Texture *a = nullptr, *b = nullptr, *plain = nullptr;
    ASSERT_EQ(device->createTexture(4, 2, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &a), OK);
    ASSERT_EQ(device->createTexture(8, 4, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &b), OK);
    ASSERT_EQ(device->createTexture(4, 2, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &plain), OK);
    Surface *from = nullptr, *to = nullptr, *notTarget = nullptr;
    a->getSurfaceLevel(0, &from);
    b->getSurfaceLevel(0, &to);
    plain->getSurfaceLevel(0, &notTarget);
    auto* pixels = reinterpret_cast<uint32_t*>(static_cast<MemorySurface*>(from)->data());
    // The low bits hold the pixel's index and the top byte varies with it, so pixel 3 is
    // 0x30000003.
    for (uint32_t i = 0; i < 8; ++i) pixels[i] = 0x10000000U * i + i;  // translucent, one value a pixel

    // Against the 4x2 source, past is one pixel too wide, flat has no height (top and bottom are
    // both 1) and negative starts left of the surface.
    const Rect whole{0, 0, 4, 2}, past{0, 0, 5, 2}, flat{0, 1, 4, 1}, negative{-1, 0, 3, 2};
    // As a destination, past fits inside the 8x4 surface. That case differs by widening 4 pixels
    // to 5 with TEXF_NONE. The last three cases use a surface that is no render target, on either
    // side, and a null source.
    struct Case {
        Surface *source, *dest;
        const Rect *sourceRect, *destRect;
        TextureFilter filter;
    } refused[] = {
        {from, to, &past, nullptr, TEXF_POINT},        {from, to, &flat, nullptr, TEXF_POINT},
        {from, to, &negative, nullptr, TEXF_POINT},    {from, to, &whole, &past, TEXF_NONE},
        {notTarget, to, nullptr, nullptr, TEXF_POINT}, {from, notTarget, nullptr, nullptr, TEXF_POINT},
        {nullptr, to, nullptr, nullptr, TEXF_POINT},
    };
    for (const Case& c : refused)
        EXPECT_EQ(device->stretchRect(c.source, c.sourceRect, c.dest, c.destRect, c.filter), ERR_INVALIDCALL);

    // The log is compared as a whole below, so entries from the set-up and the refused calls must
    // go first.
    device->clearLog();
    ASSERT_EQ(device->stretchRect(from, nullptr, to, nullptr, TEXF_LINEAR), OK);  // 2x in each direction
    // Null rectangles are logged as the full surfaces, source 0 0 4 2 and destination 0 0 8 4,
    // followed by the filter.
    EXPECT_EQ(device->calls, std::vector<std::string>{"stretchRect 0 0 4 2 0 0 8 4 2"});
    const auto* out = reinterpret_cast<const uint32_t*>(static_cast<MemorySurface*>(to)->data());
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            // Each source pixel covers a 2x2 block, even though linear filtering was asked for. At
            // x = 5, y = 3 the index is 3 / 2 * 4 + 5 / 2 = 6.
            const uint32_t i = y / 2 * 4 + x / 2;
            // The mask leaves the top byte out, as the destination format has no alpha.
            EXPECT_EQ(out[y * 8 + x] & 0xFFFFFF, i) << x << "," << y;
        }
    a->release();
    b->release();
    plain->release();
}

}  // namespace
