#pragma once
// A device that draws nothing: it keeps the state it is given, records every
// call as a line of text and every draw with its vertices, and can act out a lost
// device. Surfaces and textures live in memory, so locks, copies and image loading
// work as with the real device.
#include <deque>
#include <string>
#include <vector>

#include "platform/gfx/DeviceCommon.h"

namespace gfx {

class RecordingDevice;

struct RecordedDraw {
    PrimitiveType type;
    uint32_t primitives;
    uint32_t fvf;
    uint32_t stride;
    std::vector<uint8_t> vertices;
    const Texture* texture;
    const Surface* target;
    uint32_t colorOp;  // stage 0
};

class RecordingSystem : public System {
public:
    RecordingSystem();

    // What the adapter shows; tests change these before use.
    DisplayMode desktop{1920, 1080, 60, FMT_X8R8G8B8};
    int desktopBits = 32;
    std::vector<DisplayMode> modes32, modes16;
    Caps caps;
    uint32_t multiSampleQuality = 0;  // 0: not available
    bool depth24 = true, depth16 = true;
    // Vertex-processing flags whose device creation fails.
    uint32_t failingCreateFlags = 0;
    std::vector<uint32_t> createAttempts;   // flags of every createDevice call
    RecordingDevice* lastDevice = nullptr;  // owned by whoever took it

    uint32_t getAdapterCount() const override { return 1; }
    Result getAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const override;
    uint32_t getAdapterModeCount(uint32_t adapter, Format format) const override;
    Result enumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode& out) const override;
    Result getAdapterIdentifier(uint32_t adapter, AdapterIdentifier& out) const override;
    Result getDeviceCaps(uint32_t adapter, DeviceType type, Caps& out) const override;
    Result checkDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage,
                             ResourceType rtype, Format check) const override;
    Result checkDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat, Format targetFormat,
                                  Format depthFormat) const override;
    Result checkDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool windowed, MultiSample ms,
                                      uint32_t* quality) const override;
    int getDesktopBitsPerPixel(uint32_t) const override { return desktopBits; }
    bool getMonitor(uint32_t adapter, std::string& name, Rect& bounds) const override;
    Result createDevice(uint32_t adapter, DeviceType type, NativeWindow* window, uint32_t flags,
                        PresentParameters& params, Device** out) override;
};

class RecordingDevice : public Device {
public:
    RecordingDevice(const PresentParameters& params, const Caps& caps);
    ~RecordingDevice() override;

    // ----- what tests look at and steer
    std::vector<std::string> calls;  // one line per call, e.g. "setRenderState 27 1"
    std::vector<RecordedDraw> draws;
    int presents = 0, resets = 0;
    // Lost device: present answers ERR_DEVICELOST and testCooperativeLevel this
    // code (ERR_DEVICELOST while it cannot be reset, ERR_DEVICENOTRESET once it can).
    // A successful reset ends the loss.
    void setLost(Result cooperativeLevel) { m_lost = cooperativeLevel; }
    // Results for the next presents, used before anything else.
    std::deque<Result> presentResults;
    const PresentParameters& presentParameters() const { return m_params; }
    int defaultPoolObjects() const { return m_defaultPool.count(); }
    int liveObjects() const { return m_live; }
    size_t countCalls(const std::string& prefix) const;
    void clearLog() {
        calls.clear();
        draws.clear();
    }

    // ----- Device
    Result testCooperativeLevel() override;
    Result reset(const PresentParameters& params) override;
    Result present() override;
    Result beginScene() override;
    Result endScene() override;
    Result getDeviceCaps(Caps& out) const override {
        out = m_caps;
        return OK;
    }
    Result evictManagedResources() override;

    Result createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         Texture** out) override;
    Result createOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                       Surface** out) override;
    Result createDepthStencilSurface(uint32_t width, uint32_t height, Format format, MultiSample ms, uint32_t quality,
                                     bool discard, Surface** out) override;
    Result createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) override;
    Result createEffect(const char* text, size_t length, Effect** out, std::string* errors) override;

    Result getBackBuffer(uint32_t swapChain, uint32_t index, BackBufferType type, Surface** out) override;
    Result getRenderTarget(uint32_t index, Surface** out) override;
    Result setRenderTarget(uint32_t index, Surface* target) override;
    Result getDepthStencilSurface(Surface** out) override;
    Result setDepthStencilSurface(Surface* depth) override;
    Result getRenderTargetData(Surface* target, Surface* dest) override;
    Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                       TextureFilter filter) override;

    Result clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    Result setViewport(const Viewport& viewport) override;
    Result getViewport(Viewport& out) const override {
        out = m_state.viewport;
        return OK;
    }

    Result setRenderState(RenderState s, uint32_t value) override;
    Result getRenderState(RenderState s, uint32_t* value) const override;
    Result setTextureStageState(uint32_t stage, TextureStageState t, uint32_t value) override;
    Result getTextureStageState(uint32_t stage, TextureStageState t, uint32_t* value) const override;
    Result setSamplerState(uint32_t sampler, SamplerState t, uint32_t value) override;
    Result getSamplerState(uint32_t sampler, SamplerState t, uint32_t* value) const override;
    Result setTexture(uint32_t stage, Texture* texture) override;
    Result setTransform(TransformType t, const Matrix& m) override;
    Result getTransform(TransformType t, Matrix& out) const override;
    Result setFVF(uint32_t fvf) override;
    Result setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    Result drawPrimitive(PrimitiveType type, uint32_t start, uint32_t count) override;
    Result drawPrimitiveUP(PrimitiveType type, uint32_t count, const void* data, uint32_t stride) override;

    // Used by the recorded objects.
    void objectMade(Pool pool);
    void objectGone(Pool pool);
    // An object is going away: the device stops pointing at it.
    void forget(const void* object);

private:
    void log(const std::string& line) { calls.push_back(line); }
    Result record(PrimitiveType type, uint32_t count, const uint8_t* data, uint32_t stride);

    PresentParameters m_params;
    Caps m_caps;
    StateBlock m_state;
    DefaultPoolCounter m_defaultPool;
    int m_live = 0;
    Result m_lost = OK;
    bool m_inScene = false;
    MemorySurface* m_backBuffer;
    Surface* m_renderTarget;
    Surface* m_depth = nullptr;
    Texture* m_texture = nullptr;
    VertexBuffer* m_stream = nullptr;
    uint32_t m_streamOffset = 0, m_streamStride = 0;
};

}  // namespace gfx
