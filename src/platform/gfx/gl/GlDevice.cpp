/*
 * Implements a render device with stage states, transforms and vertex format codes on top of
 * OpenGL 3.3 core. The setters only record state; a draw hands it to OpenGL through applyState and
 * setupAttributes, which skip much of what is already in place by comparing with remembered
 * values. Two kinds of work are put off: depth clears, held by m_depthClear, and a full copy to
 * the back buffer, held in m_heldCopy until present shows it or other work needs it made.
 * initialise must succeed first, and code that changes OpenGL bindings directly must reset the
 * remembered ones.
 */
#include "platform/gfx/gl/GlDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlCommon.h"
#include "platform/gfx/gl/GlEffect.h"
#include "platform/gfx/gl/GlRenderbufferSurface.h"
#include "platform/gfx/gl/GlTexture.h"
#include "platform/gfx/gl/GlVertexBuffer.h"

namespace gfx {

namespace {

// Follows a "#version" line and a TEXCOORDS definition: the number of texture
// coordinates passed on, all eight for effects, one for the stage programs, which
// read only the first (each one passed on is interpolated over every pixel).
const char* const kVertexShaderBody = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTex[8];
uniform int uPretransformed;
uniform vec4 uViewport;
uniform mat4 uWvp;
out vec4 vColor;
out vec2 vTex[TEXCOORDS];
void main() {
  if (uPretransformed != 0) {
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 p = (aPos.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
    gl_Position = vec4(p * w, (aPos.z * 2.0 - 1.0) * w, w);
  } else {
    vec4 c = uWvp * vec4(aPos.xyz, 1.0);
    gl_Position = vec4(c.x + c.w / uViewport.z, -c.y + c.w / uViewport.w, 2.0 * c.z - c.w, c.w);
  }
  vColor = aColor;
  for (int i = 0; i < TEXCOORDS; ++i) vTex[i] = aTex[i];
}
)";

// The #version line has to come first in GLSL, so the definition goes between it and the body.
// Pretransformed positions are pixels: with a viewport 640 wide at 0, x = 0 becomes 0.5 / 640 * 2
// - 1, the centre of the first column, and multiplying by w undoes the later division. Other
// positions get the same half-pixel shift, have y negated so that the top row lands at y = 0, and
// have depth moved from 0..1 to -1..1.
std::string vertexShader(int texCoords) {
    return "#version 330 core\n#define TEXCOORDS " + std::to_string(texCoords) + "\n" + kVertexShaderBody;
}

// An operation of 2 takes the first argument, 3 the second and 4 their product; other values give
// the vertex colour. An argument whose low four bits equal 2 is the texture, otherwise the vertex
// colour. Without a texture t is white, so a product leaves the colour unchanged. The size of vTex
// must match TEXCOORDS in the vertex shader, here 8.
const char* const kFixedFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTex[8];
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform ivec3 uColorOp;
uniform ivec3 uAlphaOp;
out vec4 fragColor;
vec4 arg(int a, vec4 t) { return (a & 15) == 2 ? t : vColor; }
vec4 op(ivec3 o, vec4 t) {
  if (o.x == 2) return arg(o.y, t);
  if (o.x == 3) return arg(o.z, t);
  if (o.x == 4) return arg(o.y, t) * arg(o.z, t);
  return vColor;
}
void main() {
  vec4 t = uHasTexture != 0 ? texture(uTexture, vTex[0]) : vec4(1.0);
  vec4 c = op(uColorOp, t);
  float a = (uColorOp.x == 1 || uAlphaOp.x == 1) ? vColor.a : op(uAlphaOp, t).a;
  fragColor = vec4(c.rgb, a);
}
)";
}  // namespace

// Only stores its arguments; initialise does the OpenGL work. The device takes over the context,
// which the destructor deletes, but not the window.
GlDevice::GlDevice(SDL_Window* window, SDL_GLContext context, const PresentParameters& params, DeviceType type)
    : m_window(window), m_context(context), m_params(params) {
    m_caps.deviceType = type;
}

// The context must already be current, since OpenGL is queried before reset makes it so. If the
// final reset fails, error gets no text.
bool GlDevice::initialise(std::string* error) {
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 core is not available";
        return false;
    }
    m_anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                   epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    m_s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    GLint maxTex = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    m_caps.maxTextureWidth = m_caps.maxTextureHeight = uint32_t(maxTex);
    m_caps.maxTextureRepeat = 8192;
    m_caps.textureCaps = PTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE;
    m_caps.textureFilterCaps =
        PTFILTERCAPS_MINFPOINT | PTFILTERCAPS_MINFLINEAR | PTFILTERCAPS_MAGFPOINT | PTFILTERCAPS_MAGFLINEAR;
    m_caps.maxAnisotropy = 1;
    if (m_anisotropy) {
        GLfloat maxAniso = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
        m_caps.maxAnisotropy = uint32_t(maxAniso);
        m_caps.textureFilterCaps |= PTFILTERCAPS_MINFANISOTROPIC | PTFILTERCAPS_MAGFANISOTROPIC;
    }
    m_caps.maxPrimitiveCount = 0xFFFFF;
    m_caps.maxVertexIndex = 0xFFFFFF;
    m_caps.vertexShaderVersion = vertexShaderVersion(3, 0);
    m_caps.pixelShaderVersion = pixelShaderVersion(3, 0);

    std::string log;
    // This shader outlives the function, as createEffect links it with the fragment shaders of
    // effects. The length of 0 means the text ends at its NUL.
    m_vertexShader = compileShader(GL_VERTEX_SHADER, vertexShader(8).c_str(), 0, &log);
    GLuint fs = m_vertexShader ? compileShader(GL_FRAGMENT_SHADER, kFixedFragmentShader, 0, &log) : 0;
    m_fixed.program = fs ? linkProgram(m_vertexShader, fs, &log) : 0;
    if (fs) glDeleteShader(fs);
    if (!m_fixed.program) {
        if (error) *error = "device shader: " + log;
        return false;
    }
    m_fixed.locate();
    if (!m_presentCopy.initialise(error)) return false;
    m_stageVertexSource = vertexShader(1);
    glGenVertexArrays(1, &m_vao);
    // A core context cannot draw without a vertex array bound. This one stays bound between draws,
    // and present binds it again after its own copy.
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_streamVbo);
    // Rows are packed without padding. At the default alignment of 4, a row of three 16-bit texels
    // would be taken as 8 bytes instead of 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glFrontFace(GL_CCW);

    // Starts at 1 by 1 because reset, called next, resizes an existing back buffer to the real
    // size.
    m_backBuffer = new GlRenderbufferSurface(this, 1, 1, FMT_X8R8G8B8, false);
    return succeeded(reset(m_params));
}

// The context is made current first because the deletions are OpenGL calls, and it is deleted
// last, after the back buffer, the remaining objects and the device's own programs and buffers.
GlDevice::~GlDevice() {
    SDL_GL_MakeCurrent(m_window, m_context);
    delete m_backBuffer;
    m_backBuffer = nullptr;
    // Walks a copy, so an object that leaves m_objects while being orphaned does not upset the
    // loop.
    for (GlObject* o : std::vector<GlObject*>(m_objects.begin(), m_objects.end())) o->orphan();
    m_stagePrograms.release();
    m_presentCopy.release();
    m_depthClear.release();
    if (m_fixed.program) glDeleteProgram(m_fixed.program);
    if (m_vertexShader) glDeleteShader(m_vertexShader);
    if (m_streamVbo) glDeleteBuffers(1, &m_streamVbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
}

void GlDevice::forget(GlTexture* t) {
    // A held copy still has to be read from this texture, so forget must run while its framebuffer
    // exists.
    if (t->target() && m_heldCopy.source.fbo == t->target()->fbo) resolveHeldCopy();
    if (m_texture == t) m_texture = nullptr;
    if (m_renderTarget && m_renderTarget->target() == t->target() && t->target()) m_renderTarget = m_backBuffer;
    // The value ~0U stands for an unknown binding, so the next bind goes through. OpenGL may give
    // the freed name to a new texture, and a stale record would then skip binding it.
    if (m_boundTexture == t->name()) m_boundTexture = ~0U;
}

void GlDevice::forget(GlRenderbufferSurface* s) {
    if (s == m_backBuffer) m_heldCopy = {};
    if (s->target() && m_boundTexture == s->target()->texture) m_boundTexture = ~0U;
    if (s->depthRenderbuffer()) m_depthClear.forget(s->depthRenderbuffer());
    if (m_depth == s) m_depth = nullptr;
    if (m_renderTarget == s) m_renderTarget = m_backBuffer;
    m_boundFbo = ~0U;
}

void GlDevice::forget(GlVertexBuffer* b) {
    if (m_stream == b) m_stream = nullptr;
    if (m_boundArray == b->name()) m_boundArray = ~0U;
    // The vertex array still refers to the old buffer. If a new buffer got the same name, an equal
    // key would leave the old pointers in use.
    if (m_attribKey.vbo == b->name()) m_attribKey = {};
}

void GlDevice::applyWindowMode(const PresentParameters& p) {
    if (!p.windowed) {
        SDL_DisplayMode mode{};
        mode.w = int(p.backBufferWidth);
        mode.h = int(p.backBufferHeight);
        mode.refresh_rate = int(p.fullScreenRefreshRateInHz);
        SDL_SetWindowDisplayMode(m_window, &mode);
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN);
    } else if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(m_window, 0);
    }
}

// Refuses while default-pool resources exist, an automatic depth buffer is asked for or a scene is
// open. Success restores the default state and drops the depth surface, texture, stream and
// effect, so callers must set them again.
Result GlDevice::reset(const PresentParameters& params) {
    if (m_defaultPool.count() > 0 || params.enableAutoDepthStencil || m_inScene) return ERR_INVALIDCALL;
    SDL_GL_MakeCurrent(m_window, m_context);
    m_params = params;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(m_window, &ww, &wh);
    // Zero means the window's drawable size, taken before the mode changes; max keeps an empty
    // drawable from giving an empty buffer.
    if (m_params.backBufferWidth == 0) m_params.backBufferWidth = uint32_t(std::max(ww, 1));
    if (m_params.backBufferHeight == 0) m_params.backBufferHeight = uint32_t(std::max(wh, 1));
    if (m_params.backBufferFormat == FMT_UNKNOWN) m_params.backBufferFormat = FMT_X8R8G8B8;
    applyWindowMode(m_params);
    SDL_GL_SetSwapInterval(m_params.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    invalidateBindings();
    m_heldCopy = {};
    m_backBuffer->resize(m_params.backBufferWidth, m_params.backBufferHeight);
    m_state.setDefaults(false);
    m_state.viewport = {0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0.0f, 1.0f};
    m_renderTarget = m_backBuffer;
    m_depth = nullptr;
    m_texture = nullptr;
    m_stream = nullptr;
    m_effect = nullptr;
    return OK;
}

Result GlDevice::present() {
    if (m_inScene) return ERR_INVALIDCALL;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    // A held copy is drawn to the window straight from its source, which spares the copy into the
    // back buffer. Otherwise the whole back buffer is shown.
    const GlTarget& source = m_heldCopy.source.fbo ? m_heldCopy.source : *m_backBuffer->target();
    const Rect from = m_heldCopy.source.fbo
                          ? m_heldCopy.from
                          : Rect{0, 0, int32_t(m_params.backBufferWidth), int32_t(m_params.backBufferHeight)};
    m_presentCopy.draw(source.texture, source.width, source.height, from, dw, dh);
    // The present copy makes its own bindings, so the remembered ones no longer hold.
    invalidateBindings();
    glBindVertexArray(m_vao);
    m_heldCopy = {};
    SDL_GL_SwapWindow(m_window);
    return OK;
}

// The flag keeps scenes from nesting and blocks present and reset; draws and clears do not check
// it.
Result GlDevice::beginScene() {
    if (m_inScene) return ERR_INVALIDCALL;
    m_inScene = true;
    return OK;
}

Result GlDevice::endScene() {
    if (!m_inScene) return ERR_INVALIDCALL;
    m_inScene = false;
    return OK;
}

Result GlDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                               Pool pool, Texture** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight ||
        !isKnownColorFormat(format) || pool == POOL_SCRATCH) {
        return ERR_INVALIDCALL;
    }
    if ((usage & USAGE_RENDERTARGET) && (pool != POOL_DEFAULT || isCompressed(format))) return ERR_INVALIDCALL;
    // Empties the error queue, so the check after construction sees only what creating the texture
    // raised.
    while (glGetError() != GL_NO_ERROR) {}
    *out = new GlTexture(this, width, height, levels, usage, format, pool, m_s3tc);
    return glGetError() == GL_OUT_OF_MEMORY ? (delete *out, *out = nullptr, ERR_OUTOFVIDEOMEMORY) : OK;
}

Result GlDevice::createOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool, Surface** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || !isKnownColorFormat(format) || pool != POOL_SYSTEMMEM) return ERR_INVALIDCALL;
    *out = new MemorySurface(width, height, format, pool, 0, RTYPE_SURFACE, true);
    return OK;
}

Result GlDevice::createDepthStencilSurface(uint32_t width, uint32_t height, Format format, MultiSample, uint32_t, bool,
                                           Surface** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || (format != FMT_D24S8 && format != FMT_D16)) return ERR_INVALIDCALL;
    *out = new GlRenderbufferSurface(this, width, height, format, true);
    return OK;
}

Result GlDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (length == 0 || pool == POOL_SCRATCH) return ERR_INVALIDCALL;
    *out = new GlVertexBuffer(this, length, usage, fvf, pool);
    return OK;
}

// Builds one program from the whole text and hands the effect its technique names. Text that names
// no technique is refused before compiling.
Result GlDevice::createEffect(const char* text, size_t length, Effect** out, std::string* errors) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (!text || length == 0) {
        if (errors) *errors = "empty effect";
        return ERR_INVALIDDATA;
    }
    const std::string source(text, length);
    // Techniques are named by "#pragma technique(NAME)" lines.
    std::vector<std::string> techniques;
    for (size_t pos = source.find("#pragma technique("); pos != std::string::npos;
         pos = source.find("#pragma technique(", pos + 1)) {
        const size_t start = pos + 18, end = source.find(')', start);
        if (end != std::string::npos) techniques.push_back(source.substr(start, end - start));
    }
    if (techniques.empty()) {
        if (errors) *errors = "no \"#pragma technique(NAME)\" line";
        return ERR_INVALIDDATA;
    }
    std::string log;
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, source.data(), GLint(source.size()), &log);
    // The effect is linked with the vertex shader that passes eight texture coordinates, so a vTex
    // input must be declared to match.
    GLuint program = fs ? linkProgram(m_vertexShader, fs, &log) : 0;
    if (fs) glDeleteShader(fs);
    // Forgets the current program, so the next applyState calls glUseProgram whatever was in use.
    m_usedProgram = ~0U;
    if (!program) {
        if (errors) *errors = log;
        return ERR_INVALIDDATA;
    }
    *out = new GlEffect(this, program, std::move(techniques));
    m_usedProgram = ~0U;
    return OK;
}

Result GlDevice::getBackBuffer(uint32_t, uint32_t index, BackBufferType, Surface** out) {
    if (!out || index != 0) return ERR_INVALIDCALL;
    *out = m_backBuffer;
    return OK;
}

Result GlDevice::getRenderTarget(uint32_t index, Surface** out) {
    if (!out || index != 0) return ERR_INVALIDCALL;
    *out = m_renderTarget;
    return m_renderTarget ? OK : ERR_NOTFOUND;
}

Result GlDevice::setRenderTarget(uint32_t index, Surface* target) {
    auto* s = dynamic_cast<GlSurfaceBase*>(target);
    if (index != 0 || !s || !s->target()) return ERR_INVALIDCALL;
    m_renderTarget = s;
    const GlTarget* t = s->target();
    // The viewport goes back to the whole new target, so a smaller one must be set after this
    // call, not before.
    m_state.viewport = {0, 0, t->width, t->height, 0.0f, 1.0f};
    return OK;
}

Result GlDevice::getDepthStencilSurface(Surface** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = m_depth;
    return m_depth ? OK : ERR_NOTFOUND;
}

Result GlDevice::setDepthStencilSurface(Surface* depth) {
    if (!depth) {
        m_depth = nullptr;
        return OK;
    }
    auto* s = dynamic_cast<GlSurfaceBase*>(depth);
    if (!s || !s->depthRenderbuffer()) return ERR_INVALIDCALL;
    m_depth = s;
    return OK;
}

Result GlDevice::getRenderTargetData(Surface* target, Surface* dest) {
    auto* src = dynamic_cast<GlSurfaceBase*>(target);
    auto* dst = dynamic_cast<MemorySurface*>(dest);
    if (!src || !src->target() || !dst) return ERR_INVALIDCALL;
    const SurfaceDesc sd = src->getDesc(), dd = dst->getDesc();
    if (sd.width != dd.width || sd.height != dd.height || bytesPerPixel(dd.format) == 0) return ERR_INVALIDCALL;
    // The source may be the back buffer, whose newest picture may still be a held copy.
    resolveHeldCopy();
    const GlPixel px = glPixelOf(dd.format);
    bindFramebuffer(src->target()->fbo);
    // The row length is in pixels, not bytes: a pitch of 2560 at 4 bytes a pixel gives 640. It
    // goes back to 0 afterwards, which means rows as wide as the image.
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(dst->pitch() / bytesPerPixel(dd.format)));
    glReadPixels(0, 0, GLsizei(dd.width), GLsizei(dd.height), px.format, px.type, dst->data());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The unused byte may come back holding the target's alpha, so it is set to 255 to make the
    // pixels opaque. 16-bit formats stay as read.
    if (px.alphaOne && bytesPerPixel(dd.format) == 4) {
        for (uint32_t y = 0; y < dd.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(dst->data() + size_t(y) * dst->pitch());
            for (uint32_t x = 0; x < dd.width; ++x) row[x] |= 0xFF000000U;
        }
    }
    return OK;
}

Result GlDevice::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                             TextureFilter filter) {
    auto* src = dynamic_cast<GlSurfaceBase*>(source);
    auto* dst = dynamic_cast<GlSurfaceBase*>(dest);
    if (!src || !dst || src == dst || !src->target() || !dst->target()) return ERR_INVALIDCALL;
    Rect from, to;
    if (failed(checkStretch(src->getDesc(), sourceRect, dst->getDesc(), destRect, filter, from, to)))
        return ERR_INVALIDCALL;
    const SurfaceDesc bb = m_backBuffer->getDesc();
    // An unscaled copy that covers the whole back buffer, such as 640x480 onto 640x480, is only
    // noted, so that present can draw from the source directly. It replaces an earlier held copy,
    // which it would have overwritten anyway.
    if (dst == m_backBuffer && to.left == 0 && to.top == 0 && to.right == int32_t(bb.width) &&
        to.bottom == int32_t(bb.height) && from.right - from.left == to.right && from.bottom - from.top == to.bottom) {
        m_heldCopy = {*src->target(), from};
        return OK;
    }
    // The held copy must land first: this one may read the back buffer, draw over part of it or
    // change the held source.
    resolveHeldCopy();
    // Every surface keeps row 0 at y = 0, so rows go across unflipped.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src->target()->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst->target()->fbo);
    // Read and draw now have different framebuffers, which one remembered name cannot express.
    m_boundFbo = ~0U;
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                      GL_COLOR_BUFFER_BIT, filter == TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    return OK;
}

// Makes the held copy for real, ahead of work that may change its source or use the back buffer. A
// zero framebuffer means that nothing is held.
void GlDevice::resolveHeldCopy() {
    if (!m_heldCopy.source.fbo) return;
    const Rect& f = m_heldCopy.from;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_heldCopy.source.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_backBuffer->target()->fbo);
    m_boundFbo = ~0U;
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(f.left, f.top, f.right, f.bottom, 0, 0, f.right - f.left, f.bottom - f.top, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    m_heldCopy = {};
}

GlTarget* GlDevice::currentTarget() { return m_renderTarget ? m_renderTarget->target() : nullptr; }

void GlDevice::bindTarget() {
    // Comes first because it binds framebuffers itself, and because the coming draw may change the
    // held source.
    resolveHeldCopy();
    GlTarget* t = currentTarget();
    bindFramebuffer(t->fbo);
    const GLuint depth = m_depth ? m_depth->depthRenderbuffer() : 0;
    const GLenum point = m_depth && m_depth->depthHasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    // A target remembers its depth attachment, so an unchanged pair costs no call. Going from a
    // depth-stencil buffer to a depth-only one changes the point too, so the old buffer is
    // detached from the point it was attached to.
    if (t->attachedDepth != depth || (depth && t->attachedDepthPoint != point)) {
        if (t->attachedDepth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, t->attachedDepthPoint, GL_RENDERBUFFER, 0);
        if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, depth);
        t->attachedDepth = depth;
        t->attachedDepthPoint = point;
    }
    const Viewport& v = m_state.viewport;
    glViewport(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
    glDepthRange(v.minZ, v.maxZ);
}

Result GlDevice::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    if (!currentTarget() || (flags & ~7U) || !flags) return ERR_INVALIDCALL;
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !m_depth) return ERR_INVALIDCALL;
    if ((flags & CLEAR_STENCIL) && !m_depth->depthHasStencil()) return ERR_INVALIDCALL;
    const Viewport& v = m_state.viewport;
    // Depth and stencil clears are recorded here, not made; applyDepth has them made once a draw
    // needs the depth.
    if (flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) {
        const GLbitfield depthBits = ((flags & CLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0u) |
                                     ((flags & CLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0u);
        const GLenum point = m_depth->depthHasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        m_depthClear.clear(m_depth->depthRenderbuffer(), point, depthBits, z, GLint(stencil), v);
    }
    if (!(flags & CLEAR_TARGET)) return OK;
    bindTarget();
    // glClear ignores the viewport but obeys the scissor, which therefore limits the clear to the
    // viewport's area.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour is packed as ARGB: 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.
    glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                 (color >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return OK;
}

Result GlDevice::setViewport(const Viewport& v) {
    // A viewport reaching past the target is clipped by it (a full-screen back
    // buffer smaller than the logical screen).
    if (!currentTarget() || v.width == 0 || v.height == 0) return ERR_INVALIDCALL;
    m_state.viewport = v;
    return OK;
}

// Like the other state setters, this only records the value; applyState reads it at the next draw.
// A bad index is refused before it can reach outside the array.
Result GlDevice::setRenderState(RenderState s, uint32_t value) {
    if (!StateBlock::validRenderState(s)) return ERR_INVALIDCALL;
    m_state.render[s] = value;
    return OK;
}

Result GlDevice::getRenderState(RenderState s, uint32_t* value) const {
    if (!StateBlock::validRenderState(s) || !value) return ERR_INVALIDCALL;
    *value = m_state.render[s];
    return OK;
}

// Later stages are stored and can be read back, but drawing uses stage 0 alone.
Result GlDevice::setTextureStageState(uint32_t stage, TextureStageState t, uint32_t value) {
    if (stage >= STAGE_COUNT || t >= STAGE_STATE_COUNT) return ERR_INVALIDCALL;
    m_state.stage[stage][t] = value;
    return OK;
}

Result GlDevice::getTextureStageState(uint32_t stage, TextureStageState t, uint32_t* value) const {
    if (stage >= STAGE_COUNT || t >= STAGE_STATE_COUNT || !value) return ERR_INVALIDCALL;
    *value = m_state.stage[stage][t];
    return OK;
}

Result GlDevice::setSamplerState(uint32_t sampler, SamplerState t, uint32_t value) {
    if (sampler >= SAMPLER_COUNT || t >= SAMPLER_STATE_COUNT) return ERR_INVALIDCALL;
    m_state.sampler[sampler][t] = value;
    return OK;
}

Result GlDevice::getSamplerState(uint32_t sampler, SamplerState t, uint32_t* value) const {
    if (sampler >= SAMPLER_COUNT || t >= SAMPLER_STATE_COUNT || !value) return ERR_INVALIDCALL;
    *value = m_state.sampler[sampler][t];
    return OK;
}

Result GlDevice::setTexture(uint32_t stage, Texture* texture) {
    if (stage >= STAGE_COUNT) return ERR_INVALIDCALL;
    if (stage != 0) return OK;  // only stage 0 ever samples
    if (texture && !dynamic_cast<GlTexture*>(texture)) return ERR_INVALIDCALL;
    m_texture = static_cast<GlTexture*>(texture);
    return OK;
}

Result GlDevice::setTransform(TransformType t, const Matrix& m) {
    Matrix* slot = m_state.transform(t);
    if (!slot) return ERR_INVALIDCALL;
    *slot = m;
    return OK;
}

Result GlDevice::getTransform(TransformType t, Matrix& out) const {
    const Matrix* slot = m_state.transform(t);
    if (!slot) return ERR_INVALIDCALL;
    out = *slot;
    return OK;
}

Result GlDevice::setFVF(uint32_t fvf) {
    if (fvfStride(fvf) == 0) return ERR_INVALIDCALL;
    m_state.fvf = fvf;
    return OK;
}

Result GlDevice::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    if (stream != 0) return ERR_INVALIDCALL;
    if (buffer && !dynamic_cast<GlVertexBuffer*>(buffer)) return ERR_INVALIDCALL;
    m_stream = static_cast<GlVertexBuffer*>(buffer);
    m_streamOffset = offset;
    m_streamStride = stride;
    return OK;
}

// Describes the vertex layout by walking offsets through one vertex. With XYZRHW, a diffuse colour
// and one texture coordinate, the position is at 0, the colour at 16 and the coordinate at 20. An
// unchanged key needs no calls, as the vertex array keeps its settings.
void GlDevice::setupAttributes(GLuint vbo, uint32_t fvf, uint32_t stride, uintptr_t offset) {
    const AttribKey key{vbo, fvf, stride, offset};
    if (key == m_attribKey) return;
    m_attribKey = key;
    // glVertexAttribPointer ties an attribute to the buffer bound at that moment, so the binding
    // comes first.
    bindArrayBuffer(vbo);
    uintptr_t at = offset;
    const bool rhw = (fvf & FVF_POSITION_MASK) == FVF_XYZRHW;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(at));
    at += rhw ? 16 : 12;
    if (fvf & FVF_DIFFUSE) {
        glEnableVertexAttribArray(1);
        // GL_BGRA takes the bytes in the order blue, green, red, alpha, and normalising maps 255
        // to 1.0.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), reinterpret_cast<void*>(at));
        at += 4;
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1, 1, 1, 1);  // no colour: white
    }
    const uint32_t texCount = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    for (uint32_t i = 0; i < 8; ++i) {
        if (i < texCount) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(at));
            at += 8;
        } else {
            // An array left on from another layout would read wrong data, so unused coordinates
            // are switched off and read a constant 0, 0.
            glDisableVertexAttribArray(2 + i);
            glVertexAttrib4f(2 + i, 0, 0, 0, 1);
        }
    }
}

// Picks a program for the current stage 0 operations and for whether a texture is bound. If find
// gives none, the general program takes over and reads the operations from uniforms.
ProgramInfo& GlDevice::stageProgram() {
    const auto& st = m_state.stage[0];
    const uint32_t colorOp[3] = {st[TSS_COLOROP], st[TSS_COLORARG1], st[TSS_COLORARG2]};
    const uint32_t alphaOp[3] = {st[TSS_ALPHAOP], st[TSS_ALPHAARG1], st[TSS_ALPHAARG2]};
    ProgramInfo* p =
        m_stagePrograms.find(StagePrograms::keyOf(colorOp, alphaOp, m_texture != nullptr), m_stageVertexSource.c_str());
    return p ? *p : m_fixed;
}

// The depth test, left off where the depth holds only a cleared value every
// fragment passes and nothing writes it; a held clear is made once a draw does
// need the depth.
void GlDevice::applyDepth() {
    const auto& rs = m_state.render;
    const GLuint rb = m_depth ? m_depth->depthRenderbuffer() : 0;
    const bool writes = rs[RS_ZWRITEENABLE] != 0;
    if (rs[RS_ZENABLE] && m_depth && !m_depthClear.testIsMoot(rb, m_state.viewport, rs[RS_ZFUNC], writes)) {
        // May bind another framebuffer and change the depth mask, so it comes before the mask
        // below and before bindTarget in applyState.
        m_depthClear.beforeDepthDraw(rb, writes);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCmpOf(rs[RS_ZFUNC]));
        glDepthMask(writes ? GL_TRUE : GL_FALSE);
    } else {
        // With the test disabled OpenGL writes no depth either, so the remembered cleared value
        // stays true.
        glDisable(GL_DEPTH_TEST);
    }
}

void GlDevice::applyState(bool pretransformed) {
    // Must precede bindTarget: making a held depth clear binds a framebuffer of its own, and the
    // draw would otherwise go there.
    applyDepth();
    bindTarget();
    const auto& rs = m_state.render;

    if (rs[RS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        if (rs[RS_SEPARATEALPHABLENDENABLE]) {
            glBlendFuncSeparate(glBlendOf(rs[RS_SRCBLEND]), glBlendOf(rs[RS_DESTBLEND]),
                                glBlendOf(rs[RS_SRCBLENDALPHA]), glBlendOf(rs[RS_DESTBLENDALPHA]));
            glBlendEquationSeparate(glBlendOpOf(rs[RS_BLENDOP]), glBlendOpOf(rs[RS_BLENDOPALPHA]));
        } else {
            glBlendFunc(glBlendOf(rs[RS_SRCBLEND]), glBlendOf(rs[RS_DESTBLEND]));
            glBlendEquation(glBlendOpOf(rs[RS_BLENDOP]));
        }
    } else {
        glDisable(GL_BLEND);
    }

    // Rows are flipped into OpenGL's bottom-up order, which turns the winding over:
    // what this device calls clockwise arrives counter-clockwise.
    switch (rs[RS_CULLMODE]) {
        // This device's counter-clockwise faces arrive clockwise, which makes them back faces
        // under the GL_CCW front set in initialise.
        case CULL_CCW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        case CULL_CW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        default:
            glDisable(GL_CULL_FACE);
            break;
    }

    // An active effect takes the place of the stage program, but still gets its viewport and
    // matrix from here.
    ProgramInfo& p = m_effect ? m_effect->info() : stageProgram();
    if (m_usedProgram != p.program) glUseProgram(m_usedProgram = p.program);
    const int pre = pretransformed ? 1 : 0;
    // Uniform values belong to the program, so the last value sent is kept with the program and
    // not with the device.
    if (p.lastPretransformed != pre) glUniform1i(p.pretransformed, p.lastPretransformed = pre);
    const Viewport& v = m_state.viewport;
    const float vp[4] = {float(v.x), float(v.y), float(v.width), float(v.height)};
    if (std::memcmp(vp, p.lastViewport, sizeof vp) != 0) {
        std::memcpy(p.lastViewport, vp, sizeof vp);
        glUniform4fv(p.viewport, 1, vp);
    }
    if (!pretransformed) {
        const Matrix wvp = [&] {
            Matrix a;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    float s = 0;
                    for (int k = 0; k < 4; ++k) s += m_state.world.m[i][k] * m_state.view.m[k][j];
                    a.m[i][j] = s;
                }
            Matrix b;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    float s = 0;
                    for (int k = 0; k < 4; ++k) s += a.m[i][k] * m_state.projection.m[k][j];
                    b.m[i][j] = s;
                }
            return b;
        }();
        // The product is world, view, projection for row vectors, stored by rows. Sent without a
        // transpose, its rows are read as columns, so uWvp * position in the shader equals the row
        // vector times the matrix.
        glUniformMatrix4fv(p.wvp, 1, GL_FALSE, &wvp.m[0][0]);
    }
    const auto& st = m_state.stage[0];
    const int colorOp[3] = {int(st[TSS_COLOROP]), int(st[TSS_COLORARG1]), int(st[TSS_COLORARG2])};
    const int alphaOp[3] = {int(st[TSS_ALPHAOP]), int(st[TSS_ALPHAARG1]), int(st[TSS_ALPHAARG2])};
    if (p.colorOp >= 0 && std::memcmp(colorOp, p.lastColorOp, sizeof colorOp) != 0) {
        std::memcpy(p.lastColorOp, colorOp, sizeof colorOp);
        glUniform3iv(p.colorOp, 1, colorOp);
    }
    if (p.alphaOp >= 0 && std::memcmp(alphaOp, p.lastAlphaOp, sizeof alphaOp) != 0) {
        std::memcpy(p.lastAlphaOp, alphaOp, sizeof alphaOp);
        glUniform3iv(p.alphaOp, 1, alphaOp);
    }
    const int hasTexture = m_texture ? 1 : 0;
    if (p.hasTexture >= 0 && p.lastHasTexture != hasTexture) glUniform1i(p.hasTexture, p.lastHasTexture = hasTexture);

    if (m_texture) {
        bindTexture(m_texture->name());
        const auto& s = m_state.sampler[0];
        GlTexture& t = *m_texture;
        // Anisotropy counts only if a filter asks for it. A request for 16 where the limit is 8
        // gives 8, and a request for 0 gives 1.
        const uint32_t aniso =
            m_anisotropy && (s[SAMP_MAGFILTER] == TEXF_ANISOTROPIC || s[SAMP_MINFILTER] == TEXF_ANISOTROPIC)
                ? std::max(1u, std::min(s[SAMP_MAXANISOTROPY], m_caps.maxAnisotropy))
                : 1u;
        // Filter and wrap settings live in the texture object, so the applied values are
        // remembered with the texture and only changes are sent.
        if (t.appliedMag != s[SAMP_MAGFILTER])
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilterOf(t.appliedMag = s[SAMP_MAGFILTER]));
        if (t.appliedMin != s[SAMP_MINFILTER])
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilterOf(t.appliedMin = s[SAMP_MINFILTER]));
        if (t.appliedU != s[SAMP_ADDRESSU])
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glAddressOf(t.appliedU = s[SAMP_ADDRESSU]));
        if (t.appliedV != s[SAMP_ADDRESSV])
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glAddressOf(t.appliedV = s[SAMP_ADDRESSV]));
        if (m_anisotropy && t.appliedAniso != aniso)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(t.appliedAniso = aniso));
    }
}

Result GlDevice::draw(PrimitiveType type, uint32_t count, GLuint vbo, uint32_t stride, uintptr_t offset,
                      uint32_t first) {
    const uint32_t fvf = m_state.fvf;
    if (!fvf || !currentTarget()) return ERR_INVALIDCALL;
    const uint32_t vertices = primitiveVertexCount(type, count);
    if (vertices == 0) return OK;
    applyState((fvf & FVF_POSITION_MASK) == FVF_XYZRHW);
    setupAttributes(vbo, fvf, stride, offset);
    glDrawArrays(glPrimitiveOf(type), GLint(first), GLsizei(vertices));
    return OK;
}

Result GlDevice::drawPrimitive(PrimitiveType type, uint32_t start, uint32_t count) {
    if (!m_stream || !m_streamStride) return ERR_INVALIDCALL;
    // The end of the range in bytes: a list of two triangles from vertex 4 with a stride of 28
    // needs (4 + 6) * 28 = 280 bytes after the offset.
    const uint64_t end =
        uint64_t(m_streamOffset) + uint64_t(start + primitiveVertexCount(type, count)) * m_streamStride;
    if (end > m_stream->getLength()) return ERR_INVALIDCALL;
    return draw(type, count, m_stream->name(), m_streamStride, m_streamOffset, start);
}

// Draws from the caller's memory by copying it into the shared stream buffer, so the caller may
// reuse data once this returns.
Result GlDevice::drawPrimitiveUP(PrimitiveType type, uint32_t count, const void* data, uint32_t stride) {
    if (!data || stride == 0) return ERR_INVALIDCALL;
    const size_t bytes = size_t(primitiveVertexCount(type, count)) * stride;
    if (bytes == 0) return OK;
    bindArrayBuffer(m_streamVbo);
    // The buffer only grows: 1000 bytes at first give 65536, and a later 100000 give exactly
    // 100000.
    if (bytes > m_streamCapacity) {
        m_streamCapacity = std::max(bytes, size_t(64 * 1024));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_streamCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Asking for the same size again gives fresh storage, so OpenGL need not wait for earlier
        // draws that still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_streamCapacity), nullptr, GL_STREAM_DRAW);  // orphan
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
    // The stream buffer is reused: a new upload needs the attributes set again.
    m_attribKey = {};
    const Result r = draw(type, count, m_streamVbo, stride, 0, 0);
    return r;
}

}  // namespace gfx
