#pragma once
// The device over OpenGL 3.3 core.
//
// Conventions kept from the device the game was written for:
// - Every surface stores row 0 at the top: render targets are drawn with the y axis
//   flipped, so a render-target texture samples like any uploaded picture and
//   read-backs need no flip. Only the final blit to the window turns it over.
// - Pre-transformed vertices use pixel centres at integer coordinates (the game's
//   -0.5 offsets line texels up with pixels); 3D vertices use row-vector matrices
//   and a depth range of 0 to 1.
// - Texture stage 0 is a small fixed-function shader (DISABLE, SELECTARG1,
//   SELECTARG2, MODULATE of TEXTURE and DIFFUSE), one lean program per combination
//   used; no texture samples as white.
#include <SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/gfx/DeviceCommon.h"
#include "platform/gfx/gl/DeferredDepthClear.h"
#include "platform/gfx/gl/GlSurfaceBase.h"
#include "platform/gfx/gl/PresentCopy.h"
#include "platform/gfx/gl/ProgramInfo.h"
#include "platform/gfx/gl/StagePrograms.h"

namespace gfx {

class GlEffect;
class GlObject;
class GlRenderbufferSurface;
class GlSurfaceBase;
class GlTexture;
class GlVertexBuffer;

class GlDevice : public Device {
public:
    GlDevice(SDL_Window* window, SDL_GLContext context, const PresentParameters& params, DeviceType type);
    ~GlDevice() override;
    bool initialise(std::string* error);

    Result testCooperativeLevel() override { return OK; }
    Result reset(const PresentParameters& params) override;
    Result present() override;
    Result beginScene() override;
    Result endScene() override;
    Result getDeviceCaps(Caps& out) const override {
        out = m_caps;
        return OK;
    }
    Result evictManagedResources() override { return OK; }

    Result createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         Texture** out) override;
    Result createOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                       Surface** out) override;
    Result createDepthStencilSurface(uint32_t width, uint32_t height, Format format, MultiSample, uint32_t, bool,
                                     Surface** out) override;
    Result createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) override;
    Result createEffect(const char* text, size_t length, Effect** out, std::string* errors) override;

    Result getBackBuffer(uint32_t, uint32_t index, BackBufferType, Surface** out) override;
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

    // Book-keeping for the objects.
    void track(GlObject* o) { m_objects.insert(o); }
    void untrack(GlObject* o) { m_objects.erase(o); }
    DefaultPoolCounter& defaultPool() { return m_defaultPool; }
    void forget(GlTexture* texture);
    void forget(GlRenderbufferSurface* surface);
    void forget(GlVertexBuffer* buffer);
    void setEffect(GlEffect* effect) { m_effect = effect; }
    void effectGone(GlEffect* effect) {
        if (m_effect == effect) m_effect = nullptr;
    }
    void invalidateBindings() {
        m_boundFbo = ~0U;
        m_boundTexture = ~0U;
        m_boundArray = ~0U;
        m_usedProgram = ~0U;
        m_attribKey = {};
    }
    bool anisotropySupported() const { return m_anisotropy; }
    // One staging buffer for texture locks, handed from lock to lock: pictures
    // are loaded one after another, and memory written before is much cheaper
    // to write again than fresh pages. A second lock open at the same time
    // gets a buffer of its own.
    std::vector<uint8_t> takeStaging() { return std::move(m_staging); }
    void giveStaging(std::vector<uint8_t>&& staging) {
        if (staging.capacity() >= m_staging.capacity()) m_staging = std::move(staging);
    }
    void bindFramebuffer(GLuint fbo) {
        if (m_boundFbo != fbo) glBindFramebuffer(GL_FRAMEBUFFER, m_boundFbo = fbo);
    }
    void bindTexture(GLuint tex) {
        if (m_boundTexture != tex) glBindTexture(GL_TEXTURE_2D, m_boundTexture = tex);
    }
    void bindArrayBuffer(GLuint vbo) {
        if (m_boundArray != vbo) glBindBuffer(GL_ARRAY_BUFFER, m_boundArray = vbo);
    }

private:
    void applyWindowMode(const PresentParameters& params);
    GlTarget* currentTarget();
    void bindTarget();
    void applyState(bool pretransformed);
    void applyDepth();
    // Makes the held copy onto the back buffer.
    void resolveHeldCopy();
    // The stage program for the current stage 0 state, or the general one.
    ProgramInfo& stageProgram();
    void setupAttributes(GLuint vbo, uint32_t fvf, uint32_t stride, uintptr_t offset);
    Result draw(PrimitiveType type, uint32_t count, GLuint vbo, uint32_t stride, uintptr_t offset, uint32_t first);

    SDL_Window* m_window;
    SDL_GLContext m_context;
    PresentParameters m_params;
    Caps m_caps;
    StateBlock m_state;
    bool m_anisotropy = false, m_s3tc = false;
    DefaultPoolCounter m_defaultPool;
    std::unordered_set<GlObject*> m_objects;
    std::vector<uint8_t> m_staging;

    GlRenderbufferSurface* m_backBuffer = nullptr;
    GlSurfaceBase* m_renderTarget = nullptr;
    GlSurfaceBase* m_depth = nullptr;
    GlTexture* m_texture = nullptr;
    GlVertexBuffer* m_stream = nullptr;
    uint32_t m_streamOffset = 0, m_streamStride = 0;
    GlEffect* m_effect = nullptr;
    bool m_inScene = false;
    DeferredDepthClear m_depthClear{*this};
    // A copy of a whole frame onto the whole back buffer, not made yet: present
    // draws its source to the window directly, one full-screen pass fewer. Made
    // before anything else draws, reads or copies; the back buffer is discarded
    // by the present.
    struct HeldCopy {
        GlTarget source;  // none while its fbo is 0
        Rect from;
    } m_heldCopy;
    PresentCopy m_presentCopy;

    GLuint m_vao = 0, m_streamVbo = 0, m_vertexShader = 0;
    size_t m_streamCapacity = 0;
    // The general stage program, which branches on the stage state: used when a
    // lean one does not build.
    ProgramInfo m_fixed;
    StagePrograms m_stagePrograms;
    std::string m_stageVertexSource;

    // Bindings and pipeline state as last sent to OpenGL.
    GLuint m_boundFbo = ~0U, m_boundTexture = ~0U, m_boundArray = ~0U, m_usedProgram = ~0U;
    struct AttribKey {
        GLuint vbo = ~0U;
        uint32_t fvf = 0, stride = 0;
        uintptr_t offset = 0;
        bool operator==(const AttribKey&) const = default;
    } m_attribKey;
};

}  // namespace gfx
