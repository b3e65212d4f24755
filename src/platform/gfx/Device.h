#pragma once
// The device interfaces: a system that knows the display adapters and makes
// devices, and a device with Direct3D 9's shape. Two implementations exist: one
// that draws with OpenGL 3.3 core (GlDevice.h) and one that records the calls and
// draws nothing (RecordingDevice.h).
//
// Ownership follows the device this replaces: every object handed out by a create
// or get call is given back with release(). Objects that the device owns (the back
// buffer, the level surfaces of a texture, the current render target) ignore the
// release; objects made for the caller are destroyed by it.
#include <memory>
#include <string>

#include "platform/gfx/Types.h"

namespace gfx {

class Resource {
public:
    virtual ~Resource() = default;
    virtual void release() = 0;
};

class Surface : public Resource {
public:
    virtual SurfaceDesc getDesc() const = 0;
    // Rows are top first; pixels of 32-bit formats are 0xAARRGGBB, 16-bit formats
    // their packed words, compressed formats their 4 x 4 blocks (pitch per block row).
    virtual Result lockRect(LockedRect& out, const Rect* area, uint32_t flags) = 0;
    virtual Result unlockRect() = 0;
};

class Texture : public Resource {
public:
    virtual SurfaceDesc getLevelDesc(uint32_t level) const = 0;
    virtual uint32_t getLevelCount() const = 0;
    // The level surface stays owned by the texture; release() on it does nothing.
    virtual Result getSurfaceLevel(uint32_t level, Surface** out) = 0;
    virtual Result lockRect(uint32_t level, LockedRect& out, const Rect* area, uint32_t flags) = 0;
    virtual Result unlockRect(uint32_t level) = 0;
};

class VertexBuffer : public Resource {
public:
    virtual uint32_t getLength() const = 0;
    virtual uint32_t getFVF() const = 0;
    virtual Pool getPool() const = 0;
    virtual Result lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
    virtual Result unlock() = 0;
};

// A compiled frame filter: a fragment stage in GLSL 3.30 that the device pairs with
// its own pre-transformed vertex stage. See content/data/hlsl.fx for the contract.
class Effect : public Resource {
public:
    virtual Result setTechnique(const char* name) = 0;
    virtual Result setVector(const char* name, const Vector4& value) = 0;
    virtual Result begin(uint32_t* passes, uint32_t flags) = 0;
    virtual Result beginPass(uint32_t pass) = 0;
    virtual Result endPass() = 0;
    virtual Result end() = 0;
    virtual Result onLostDevice() = 0;
    virtual Result onResetDevice() = 0;
};

class Device {
public:
    virtual ~Device() = default;

    virtual Result testCooperativeLevel() = 0;
    virtual Result reset(const PresentParameters& params) = 0;
    virtual Result present() = 0;
    virtual Result beginScene() = 0;
    virtual Result endScene() = 0;
    virtual Result getDeviceCaps(Caps& out) const = 0;
    virtual Result evictManagedResources() = 0;

    virtual Result createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                 Pool pool, Texture** out) = 0;
    virtual Result createOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                               Surface** out) = 0;
    virtual Result createDepthStencilSurface(uint32_t width, uint32_t height, Format format, MultiSample multiSample,
                                             uint32_t quality, bool discard, Surface** out) = 0;
    virtual Result createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) = 0;
    // On failure `errors` receives the compiler's log.
    virtual Result createEffect(const char* text, size_t length, Effect** out, std::string* errors) = 0;

    virtual Result getBackBuffer(uint32_t swapChain, uint32_t index, BackBufferType type, Surface** out) = 0;
    virtual Result getRenderTarget(uint32_t index, Surface** out) = 0;
    virtual Result setRenderTarget(uint32_t index, Surface* target) = 0;
    virtual Result getDepthStencilSurface(Surface** out) = 0;
    virtual Result setDepthStencilSurface(Surface* depth) = 0;
    // Copies a render target (default pool) into a system-memory surface of the same
    // size and format.
    virtual Result getRenderTargetData(Surface* target, Surface* dest) = 0;
    // Copies a rectangle of one render-target surface onto a rectangle of another,
    // converting the format and scaling with the filter (TEXF_POINT or TEXF_LINEAR); a null
    // rectangle is the whole surface. Ignores the render states and the viewport.
    virtual Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                               TextureFilter filter) = 0;

    virtual Result clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    virtual Result setViewport(const Viewport& viewport) = 0;
    virtual Result getViewport(Viewport& out) const = 0;

    virtual Result setRenderState(RenderState state, uint32_t value) = 0;
    virtual Result getRenderState(RenderState state, uint32_t* value) const = 0;
    virtual Result setTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) = 0;
    virtual Result getTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) const = 0;
    virtual Result setSamplerState(uint32_t sampler, SamplerState type, uint32_t value) = 0;
    virtual Result getSamplerState(uint32_t sampler, SamplerState type, uint32_t* value) const = 0;
    virtual Result setTexture(uint32_t stage, Texture* texture) = 0;
    virtual Result setTransform(TransformType type, const Matrix& matrix) = 0;
    virtual Result getTransform(TransformType type, Matrix& out) const = 0;
    virtual Result setFVF(uint32_t fvf) = 0;
    virtual Result setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;

    virtual Result drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) = 0;
    virtual Result drawPrimitiveUP(PrimitiveType type, uint32_t count, const void* vertices, uint32_t stride) = 0;
};

class System {
public:
    virtual ~System() = default;

    virtual uint32_t getAdapterCount() const = 0;
    virtual Result getAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const = 0;
    virtual uint32_t getAdapterModeCount(uint32_t adapter, Format format) const = 0;
    virtual Result enumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode& out) const = 0;
    virtual Result getAdapterIdentifier(uint32_t adapter, AdapterIdentifier& out) const = 0;
    virtual Result getDeviceCaps(uint32_t adapter, DeviceType type, Caps& out) const = 0;
    virtual Result checkDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage,
                                     ResourceType rtype, Format check) const = 0;
    virtual Result checkDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat, Format targetFormat,
                                          Format depthFormat) const = 0;
    virtual Result checkDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool windowed,
                                              MultiSample type2, uint32_t* qualityLevels) const = 0;
    // Bits per pixel of the desktop the adapter shows.
    virtual int getDesktopBitsPerPixel(uint32_t adapter) const = 0;
    // Monitor name and rectangle for the device report.
    virtual bool getMonitor(uint32_t adapter, std::string& name, Rect& bounds) const = 0;

    virtual Result createDevice(uint32_t adapter, DeviceType type, NativeWindow* window, uint32_t flags,
                                PresentParameters& params, Device** out) = 0;
};

// Bytes of one vertex of the given layout.
uint32_t fvfStride(uint32_t fvf);
// Vertices needed for count primitives of the given type.
uint32_t primitiveVertexCount(PrimitiveType type, uint32_t count);

}  // namespace gfx
