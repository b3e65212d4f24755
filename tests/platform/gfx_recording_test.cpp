// The recording device: resets, lost devices and state defaults.
#include <gtest/gtest.h>

#include "platform/gfx/RecordingDevice.h"
#include "support/platform/gfx_support.h"

using namespace gfx;

namespace {

class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = testsupport::windowedParameters(1280, 720);
        Device* out = nullptr;
        ASSERT_EQ(system.createDevice(0, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, p, &out), OK);
        device.reset(static_cast<RecordingDevice*>(out));
    }
    RecordingSystem system;
    std::unique_ptr<RecordingDevice> device;
};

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
    EXPECT_EQ(device->reset(params), ERR_INVALIDCALL);
    dyn->release();
    EXPECT_EQ(device->reset(params), OK);  // managed objects may stay
    managed->release();
    EXPECT_EQ(device->liveObjects(), 0);
}

TEST_F(RecordingDeviceTest, LostDeviceAnswersUntilResetAfterItCanBeReset) {
    device->setLost(ERR_DEVICELOST);
    EXPECT_EQ(device->present(), ERR_DEVICELOST);
    EXPECT_EQ(device->testCooperativeLevel(), ERR_DEVICELOST);
    EXPECT_EQ(device->reset(testsupport::windowedParameters(1280, 720)), ERR_DEVICELOST);
    device->setLost(ERR_DEVICENOTRESET);
    EXPECT_EQ(device->present(), ERR_DEVICELOST);
    EXPECT_EQ(device->reset(testsupport::windowedParameters(1280, 720)), OK);
    EXPECT_EQ(device->testCooperativeLevel(), OK);
    EXPECT_EQ(device->present(), OK);
    device->presentResults = {ERR_DRIVERINTERNALERROR};
    EXPECT_EQ(device->present(), ERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->presents, 1);
}

TEST_F(RecordingDeviceTest, ResetRestoresDirect3DDefaults) {
    device->setRenderState(RS_CULLMODE, CULL_NONE);
    device->setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->setSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
    ASSERT_EQ(device->reset(testsupport::windowedParameters(800, 600)), OK);
    uint32_t v = 0;
    device->getRenderState(RS_CULLMODE, &v);
    EXPECT_EQ(v, uint32_t(CULL_CCW));
    device->getTextureStageState(0, TSS_COLOROP, &v);
    EXPECT_EQ(v, uint32_t(TOP_MODULATE));
    device->getTextureStageState(1, TSS_COLOROP, &v);
    EXPECT_EQ(v, uint32_t(TOP_DISABLE));
    device->getSamplerState(0, SAMP_MAGFILTER, &v);
    EXPECT_EQ(v, uint32_t(TEXF_POINT));
    Viewport vp;
    device->getViewport(vp);
    EXPECT_EQ(vp.width, 800u);
}

TEST_F(RecordingDeviceTest, DrawsAreKeptWithTheirVertices) {
    device->setFVF(FVF_SCREENVERTEX);
    const ScreenVertex v[2] = {{1, 2, 0, 1, 0xFF00FF00, 0, 0}, {3, 4, 0, 1, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(device->drawPrimitiveUP(PT_LINESTRIP, 1, v, sizeof v[0]), OK);
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].vertices.size(), sizeof v);
    EXPECT_EQ(device->countCalls("drawPrimitiveUP"), 1u);
    // A released texture is no longer bound.
    Texture* t = nullptr;
    device->createTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t);
    device->setTexture(0, t);
    t->release();
    device->drawPrimitiveUP(PT_LINESTRIP, 1, v, sizeof v[0]);
    EXPECT_EQ(device->draws.back().texture, nullptr);
}

}  // namespace
