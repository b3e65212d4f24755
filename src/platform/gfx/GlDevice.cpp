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
//   SELECTARG2, MODULATE of TEXTURE and DIFFUSE); no texture samples as white.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/gfx/DeviceCommon.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PixelFormat.h"

namespace gfx {

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTex[8];
uniform int uPretransformed;
uniform vec4 uViewport;
uniform mat4 uWvp;
out vec4 vColor;
out vec2 vTex[8];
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
  for (int i = 0; i < 8; ++i) vTex[i] = aTex[i];
}
)";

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

struct GlPixel {
    GLenum format, type;
    bool alphaOne;
};

GlPixel glPixelOf(Format f) {
    switch (f) {
        case FMT_A8R8G8B8:
            return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
        case FMT_X8R8G8B8:
            return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true};
        case FMT_R5G6B5:
            return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
        case FMT_X1R5G5B5:
            return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true};
        case FMT_A1R5G5B5:
            return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
        case FMT_A4R4G4B4:
            return {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
        case FMT_X4R4G4B4:
            return {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true};
        default:
            return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    }
}

GLenum compressedInternal(Format f) {
    switch (f) {
        case FMT_DXT1:
            return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        case FMT_DXT2:
        case FMT_DXT3:
            return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        default:
            return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

GLenum glBlendOf(uint32_t b) {
    switch (b) {
        case BLEND_ZERO:
            return GL_ZERO;
        case BLEND_ONE:
            return GL_ONE;
        case BLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case BLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case BLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case BLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case BLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case BLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

GLenum glBlendOpOf(uint32_t op) {
    switch (op) {
        case BLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case BLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BLENDOP_MIN:
            return GL_MIN;
        case BLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum glCmpOf(uint32_t c) {
    switch (c) {
        case CMP_NEVER:
            return GL_NEVER;
        case CMP_LESS:
            return GL_LESS;
        case CMP_EQUAL:
            return GL_EQUAL;
        case CMP_LESSEQUAL:
            return GL_LEQUAL;
        case CMP_GREATER:
            return GL_GREATER;
        case CMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case CMP_GREATEREQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

GLenum glPrimitiveOf(PrimitiveType t) {
    switch (t) {
        case PT_POINTLIST:
            return GL_POINTS;
        case PT_LINELIST:
            return GL_LINES;
        case PT_LINESTRIP:
            return GL_LINE_STRIP;
        case PT_TRIANGLELIST:
            return GL_TRIANGLES;
        case PT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case PT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

GLint glFilterOf(uint32_t f) {
    // NONE leaves the choice to an effect, whose samples fall between texels.
    return f == TEXF_POINT ? GL_NEAREST : GL_LINEAR;
}

GLint glAddressOf(uint32_t a) {
    switch (a) {
        case TADDRESS_WRAP:
            return GL_REPEAT;
        case TADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case TADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

GLuint compileShader(GLenum kind, const char* text, GLint length, std::string* log) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, length > 0 ? &length : nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint n = 0;
            glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
            std::string text2(size_t(std::max(n, 1)), '\0');
            glGetShaderInfoLog(s, n, nullptr, text2.data());
            *log = text2.c_str();
        }
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(GLuint vs, GLuint fs, std::string* log) {
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    glDetachShader(p, vs);
    glDetachShader(p, fs);
    if (!ok) {
        if (log) {
            GLint n = 0;
            glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
            std::string text(size_t(std::max(n, 1)), '\0');
            glGetProgramInfoLog(p, n, nullptr, text.data());
            *log = text.c_str();
        }
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct ProgramInfo {
    GLuint program = 0;
    GLint pretransformed = -1, viewport = -1, wvp = -1, hasTexture = -1, colorOp = -1, alphaOp = -1;
    // Uniform values last sent, so unchanged ones are skipped.
    int lastPretransformed = -1, lastHasTexture = -1;
    int lastColorOp[3] = {-1, -1, -1}, lastAlphaOp[3] = {-1, -1, -1};
    float lastViewport[4] = {-1, -1, -1, -1};

    void locate() {
        pretransformed = glGetUniformLocation(program, "uPretransformed");
        viewport = glGetUniformLocation(program, "uViewport");
        wvp = glGetUniformLocation(program, "uWvp");
        hasTexture = glGetUniformLocation(program, "uHasTexture");
        colorOp = glGetUniformLocation(program, "uColorOp");
        alphaOp = glGetUniformLocation(program, "uAlphaOp");
        // Every sampler reads texture unit 0 (stage 0).
        glUseProgram(program);
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[256];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
            if (type == GL_SAMPLER_2D) glUniform1i(glGetUniformLocation(program, name), 0);
        }
    }
};

class GlDevice;

// Everything the device made; told when the device goes away first.
class GlObject {
public:
    explicit GlObject(GlDevice* device);
    virtual ~GlObject();
    virtual void orphan() { device_ = nullptr; }

protected:
    GlDevice* device_;
};

// A surface that can be a render target: its framebuffer and size.
struct GlTarget {
    GLuint fbo = 0;
    uint32_t width = 0, height = 0;
    GLuint attachedDepth = 0;
    GLenum attachedDepthPoint = 0;
};

class GlSurfaceBase : public Surface {
public:
    virtual GlTarget* target() { return nullptr; }
    virtual GLuint depthRenderbuffer() const { return 0; }
    virtual bool depthHasStencil() const { return false; }
};

class GlTexture;

class GlLevelSurface : public GlSurfaceBase {
public:
    GlLevelSurface(GlTexture* texture, uint32_t level) : texture_(texture), level_(level) {}
    void release() override {}
    SurfaceDesc getDesc() const override;
    Result lockRect(LockedRect& out, const Rect* area, uint32_t flags) override;
    Result unlockRect() override;
    GlTarget* target() override;

private:
    GlTexture* texture_;
    uint32_t level_;
};

class GlTexture : public Texture, public GlObject {
public:
    GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
              Pool pool, bool s3tc);
    ~GlTexture() override;
    void orphan() override;
    void release() override;
    SurfaceDesc getLevelDesc(uint32_t level) const override;
    uint32_t getLevelCount() const override { return uint32_t(levels_.size()); }
    Result getSurfaceLevel(uint32_t level, Surface** out) override;
    Result lockRect(uint32_t level, LockedRect& out, const Rect* area, uint32_t flags) override;
    Result unlockRect(uint32_t level) override;

    GLuint name() const { return tex_; }
    GlTarget* target() { return (usage_ & USAGE_RENDERTARGET) ? &target_ : nullptr; }
    // Sampler parameters last applied to this texture.
    uint32_t appliedMag = ~0U, appliedMin = ~0U, appliedU = ~0U, appliedV = ~0U, appliedAniso = ~0U;

private:
    struct Level {
        uint32_t width, height;
        std::vector<uint8_t> staging;  // while locked; compressed levels keep their blocks here
        bool locked = false;
        bool readOnly = false;
        Rect lockArea;
        std::unique_ptr<GlLevelSurface> surface;
    };
    void upload(uint32_t level, const Rect& area);

    GLuint tex_ = 0;
    Format format_;
    Pool pool_;
    uint32_t usage_;
    bool s3tc_;
    std::vector<Level> levels_;
    GlTarget target_;
};

class GlRenderbufferSurface : public GlSurfaceBase, public GlObject {
public:
    // A colour buffer (the back buffer, owned by the device) or a depth buffer.
    GlRenderbufferSurface(GlDevice* device, uint32_t width, uint32_t height, Format format, bool ownedByCaller);
    ~GlRenderbufferSurface() override;
    void orphan() override;
    void release() override {
        if (ownedByCaller_) delete this;
    }
    SurfaceDesc getDesc() const override { return desc_; }
    Result lockRect(LockedRect&, const Rect*, uint32_t) override { return ERR_INVALIDCALL; }
    Result unlockRect() override { return ERR_INVALIDCALL; }
    GlTarget* target() override { return isDepth() ? nullptr : &target_; }
    GLuint depthRenderbuffer() const override { return isDepth() ? rb_ : 0; }
    bool depthHasStencil() const override { return desc_.format == FMT_D24S8; }
    void resize(uint32_t width, uint32_t height);

private:
    bool isDepth() const { return desc_.format == FMT_D24S8 || desc_.format == FMT_D16; }
    void allocate();
    SurfaceDesc desc_;
    GLuint rb_ = 0;
    GlTarget target_;
    bool ownedByCaller_;
};

class GlVertexBuffer : public VertexBuffer, public GlObject {
public:
    GlVertexBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool);
    ~GlVertexBuffer() override;
    void orphan() override;
    void release() override { delete this; }
    uint32_t getLength() const override { return uint32_t(shadow_.size()); }
    uint32_t getFVF() const override { return fvf_; }
    Pool getPool() const override { return pool_; }
    Result lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override;
    Result unlock() override;
    GLuint name() const { return vbo_; }

private:
    GLuint vbo_ = 0;
    std::vector<uint8_t> shadow_;
    uint32_t fvf_;
    Pool pool_;
    bool locked_ = false;
    uint32_t lockOffset_ = 0, lockSize_ = 0;
    bool counted_;
};

class GlEffect : public Effect, public GlObject {
public:
    GlEffect(GlDevice* device, GLuint program, std::vector<std::string> techniques);
    ~GlEffect() override;
    void orphan() override;
    void release() override { delete this; }
    Result setTechnique(const char* name) override;
    Result setVector(const char* name, const Vector4& value) override;
    Result begin(uint32_t* passes, uint32_t flags) override;
    Result beginPass(uint32_t pass) override;
    Result endPass() override;
    Result end() override;
    Result onLostDevice() override { return OK; }
    Result onResetDevice() override { return OK; }
    ProgramInfo& info() { return info_; }

private:
    ProgramInfo info_;
    std::vector<std::string> techniques_;
    bool technique_ = false, begun_ = false, inPass_ = false;
};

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
        out = caps_;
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

    Result clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    Result setViewport(const Viewport& viewport) override;
    Result getViewport(Viewport& out) const override {
        out = state_.viewport;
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
    void track(GlObject* o) { objects_.insert(o); }
    void untrack(GlObject* o) { objects_.erase(o); }
    DefaultPoolCounter& defaultPool() { return defaultPool_; }
    void forget(GlTexture* texture);
    void forget(GlRenderbufferSurface* surface);
    void forget(GlVertexBuffer* buffer);
    void setEffect(GlEffect* effect) { effect_ = effect; }
    void effectGone(GlEffect* effect) {
        if (effect_ == effect) effect_ = nullptr;
    }
    void invalidateBindings() {
        boundFbo_ = ~0U;
        boundTexture_ = ~0U;
        boundArray_ = ~0U;
        usedProgram_ = ~0U;
        attribKey_ = {};
    }
    bool anisotropySupported() const { return anisotropy_; }
    void bindFramebuffer(GLuint fbo) {
        if (boundFbo_ != fbo) glBindFramebuffer(GL_FRAMEBUFFER, boundFbo_ = fbo);
    }
    void bindTexture(GLuint tex) {
        if (boundTexture_ != tex) glBindTexture(GL_TEXTURE_2D, boundTexture_ = tex);
    }
    void bindArrayBuffer(GLuint vbo) {
        if (boundArray_ != vbo) glBindBuffer(GL_ARRAY_BUFFER, boundArray_ = vbo);
    }

private:
    void applyWindowMode(const PresentParameters& params);
    GlTarget* currentTarget();
    void bindTarget();
    void applyState(bool pretransformed);
    void setupAttributes(GLuint vbo, uint32_t fvf, uint32_t stride, uintptr_t offset);
    Result draw(PrimitiveType type, uint32_t count, GLuint vbo, uint32_t stride, uintptr_t offset, uint32_t first);

    SDL_Window* window_;
    SDL_GLContext context_;
    PresentParameters params_;
    Caps caps_;
    StateBlock state_;
    bool anisotropy_ = false, s3tc_ = false;
    DefaultPoolCounter defaultPool_;
    std::unordered_set<GlObject*> objects_;

    GlRenderbufferSurface* backBuffer_ = nullptr;
    GlSurfaceBase* renderTarget_ = nullptr;
    GlSurfaceBase* depth_ = nullptr;
    GlTexture* texture_ = nullptr;
    GlVertexBuffer* stream_ = nullptr;
    uint32_t streamOffset_ = 0, streamStride_ = 0;
    GlEffect* effect_ = nullptr;
    bool inScene_ = false;

    GLuint vao_ = 0, streamVbo_ = 0, vertexShader_ = 0;
    size_t streamCapacity_ = 0;
    ProgramInfo fixed_;

    // Bindings and pipeline state as last sent to OpenGL.
    GLuint boundFbo_ = ~0U, boundTexture_ = ~0U, boundArray_ = ~0U, usedProgram_ = ~0U;
    struct AttribKey {
        GLuint vbo = ~0U;
        uint32_t fvf = 0, stride = 0;
        uintptr_t offset = 0;
        bool operator==(const AttribKey&) const = default;
    } attribKey_;
};

// ---------------------------------------------------------------------------

GlObject::GlObject(GlDevice* device) : device_(device) { device_->track(this); }
GlObject::~GlObject() {
    if (device_) device_->untrack(this);
}

// ----- textures -------------------------------------------------------------

GlTexture::GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                     Pool pool, bool s3tc)
    : GlObject(device), format_(format), pool_(pool), usage_(usage), s3tc_(s3tc) {
    if (levels == 0) {
        levels = 1;
        for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++levels;
    }
    glGenTextures(1, &tex_);
    device_->bindTexture(tex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const GlPixel px = glPixelOf(format);
    if (px.alphaOne) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    for (uint32_t i = 0; i < levels; ++i) {
        Level l;
        l.width = std::max(1u, width >> i);
        l.height = std::max(1u, height >> i);
        l.surface = std::make_unique<GlLevelSurface>(this, i);
        if (isCompressed(format)) {
            l.staging.assign(size_t(rowPitch(format, l.width)) * storageRows(format, l.height), 0);
            if (s3tc_) {
                glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), compressedInternal(format), GLsizei(l.width),
                                       GLsizei(l.height), 0, GLsizei(l.staging.size()), l.staging.data());
            } else {
                glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            }
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        }
        levels_.push_back(std::move(l));
    }
    if (!isCompressed(format) && !(usage & USAGE_RENDERTARGET)) {
        // New textures hold transparent black, as the device this replaces gives them.
        std::vector<uint32_t> zero(size_t(levels_[0].width) * levels_[0].height, 0);
        for (uint32_t i = 0; i < levels; ++i)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(levels_[i].width), GLsizei(levels_[i].height),
                            GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zero.data());
    }
    if (usage & USAGE_RENDERTARGET) {
        target_.width = width;
        target_.height = height;
        glGenFramebuffers(1, &target_.fbo);
        device_->bindFramebuffer(target_.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
        // Render targets start cleared to transparent black.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (pool == POOL_DEFAULT) device_->defaultPool().add();
}

GlTexture::~GlTexture() {
    if (device_) {
        device_->forget(this);
        if (pool_ == POOL_DEFAULT) device_->defaultPool().remove();
        if (target_.fbo) glDeleteFramebuffers(1, &target_.fbo);
        glDeleteTextures(1, &tex_);
    }
}

void GlTexture::orphan() { GlObject::orphan(); }
void GlTexture::release() { delete this; }

SurfaceDesc GlTexture::getLevelDesc(uint32_t level) const {
    SurfaceDesc d;
    if (level >= levels_.size()) return d;
    d.width = levels_[level].width;
    d.height = levels_[level].height;
    d.format = format_;
    d.pool = pool_;
    d.usage = usage_;
    d.type = RTYPE_TEXTURE;
    return d;
}

Result GlTexture::getSurfaceLevel(uint32_t level, Surface** out) {
    if (!out || level >= levels_.size()) return ERR_INVALIDCALL;
    *out = levels_[level].surface.get();
    return OK;
}

Result GlTexture::lockRect(uint32_t level, LockedRect& out, const Rect* area, uint32_t flags) {
    if (!device_ || level >= levels_.size() || (usage_ & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    Level& l = levels_[level];
    if (l.locked) return ERR_INVALIDCALL;
    const SurfaceDesc d = getLevelDesc(level);
    const uint32_t pitch = rowPitch(format_, l.width);
    size_t offset;
    if (Result r = lockOffset(d, pitch, area, offset); failed(r)) return r;
    if (!isCompressed(format_)) {
        l.staging.resize(size_t(pitch) * l.height);
        if (!(flags & LOCK_DISCARD)) {
            const GlPixel px = glPixelOf(format_);
            device_->bindTexture(tex_);
            glGetTexImage(GL_TEXTURE_2D, GLint(level), px.format, px.type, l.staging.data());
        }
    }
    l.locked = true;
    l.readOnly = (flags & LOCK_READONLY) != 0;
    l.lockArea = area ? *area : Rect{0, 0, int32_t(l.width), int32_t(l.height)};
    out.pitch = int32_t(pitch);
    out.bits = l.staging.data() + offset;
    return OK;
}

Result GlTexture::unlockRect(uint32_t level) {
    if (level >= levels_.size() || !levels_[level].locked) return ERR_INVALIDCALL;
    Level& l = levels_[level];
    l.locked = false;
    if (!l.readOnly && device_) upload(level, l.lockArea);
    if (!isCompressed(format_)) {
        l.staging.clear();
        l.staging.shrink_to_fit();
    }
    return OK;
}

void GlTexture::upload(uint32_t level, const Rect& area) {
    Level& l = levels_[level];
    device_->bindTexture(tex_);
    if (isCompressed(format_)) {
        if (s3tc_) {
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), compressedInternal(format_), GLsizei(l.width),
                                   GLsizei(l.height), 0, GLsizei(l.staging.size()), l.staging.data());
        } else {
            // No S3TC in the driver: decode in software.
            std::vector<uint32_t> px(size_t(l.width) * l.height);
            decodeBlocks(format_, l.staging.data(), l.width, l.height, px.data());
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        }
        return;
    }
    const GlPixel px = glPixelOf(format_);
    const uint32_t bpp = bytesPerPixel(format_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l.width));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), area.left, area.top, area.right - area.left, area.bottom - area.top,
                    px.format, px.type, l.staging.data() + size_t(area.top) * l.width * bpp + size_t(area.left) * bpp);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

SurfaceDesc GlLevelSurface::getDesc() const { return texture_->getLevelDesc(level_); }
Result GlLevelSurface::lockRect(LockedRect& out, const Rect* area, uint32_t flags) {
    return texture_->lockRect(level_, out, area, flags);
}
Result GlLevelSurface::unlockRect() { return texture_->unlockRect(level_); }
GlTarget* GlLevelSurface::target() { return level_ == 0 ? texture_->target() : nullptr; }

// ----- renderbuffers -------------------------------------------------------

GlRenderbufferSurface::GlRenderbufferSurface(GlDevice* device, uint32_t width, uint32_t height, Format format,
                                             bool ownedByCaller)
    : GlObject(device), ownedByCaller_(ownedByCaller) {
    desc_.width = width;
    desc_.height = height;
    desc_.format = format;
    desc_.pool = POOL_DEFAULT;
    desc_.usage = isDepth() ? USAGE_DEPTHSTENCIL : USAGE_RENDERTARGET;
    glGenRenderbuffers(1, &rb_);
    if (!isDepth()) glGenFramebuffers(1, &target_.fbo);
    allocate();
    if (ownedByCaller_) device_->defaultPool().add();
}

void GlRenderbufferSurface::allocate() {
    glBindRenderbuffer(GL_RENDERBUFFER, rb_);
    const GLenum internal = desc_.format == FMT_D24S8 ? GL_DEPTH24_STENCIL8
                            : desc_.format == FMT_D16 ? GL_DEPTH_COMPONENT16
                                                      : GL_RGBA8;
    glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(desc_.width), GLsizei(desc_.height));
    if (!isDepth()) {
        target_.width = desc_.width;
        target_.height = desc_.height;
        device_->bindFramebuffer(target_.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void GlRenderbufferSurface::resize(uint32_t width, uint32_t height) {
    desc_.width = width;
    desc_.height = height;
    allocate();
}

GlRenderbufferSurface::~GlRenderbufferSurface() {
    if (device_) {
        device_->forget(this);
        if (ownedByCaller_) device_->defaultPool().remove();
        if (target_.fbo) glDeleteFramebuffers(1, &target_.fbo);
        glDeleteRenderbuffers(1, &rb_);
    }
}

void GlRenderbufferSurface::orphan() { GlObject::orphan(); }

// ----- vertex buffers ------------------------------------------------------

GlVertexBuffer::GlVertexBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool)
    : GlObject(device), shadow_(length, 0), fvf_(fvf), pool_(pool), counted_(pool == POOL_DEFAULT) {
    glGenBuffers(1, &vbo_);
    device_->bindArrayBuffer(vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), shadow_.data(),
                 (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (counted_) device_->defaultPool().add();
}

GlVertexBuffer::~GlVertexBuffer() {
    if (device_) {
        device_->forget(this);
        if (counted_) device_->defaultPool().remove();
        glDeleteBuffers(1, &vbo_);
    }
}

void GlVertexBuffer::orphan() { GlObject::orphan(); }

Result GlVertexBuffer::lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
    if (!out || locked_ || offset > shadow_.size()) return ERR_INVALIDCALL;
    if (size == 0) size = uint32_t(shadow_.size()) - offset;
    if (size > shadow_.size() - offset) return ERR_INVALIDCALL;
    locked_ = true;
    lockOffset_ = offset;
    lockSize_ = (flags & LOCK_READONLY) ? 0 : size;
    *out = shadow_.data() + offset;
    return OK;
}

Result GlVertexBuffer::unlock() {
    if (!locked_) return ERR_INVALIDCALL;
    locked_ = false;
    if (device_ && lockSize_) {
        device_->bindArrayBuffer(vbo_);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(lockOffset_), GLsizeiptr(lockSize_), shadow_.data() + lockOffset_);
    }
    return OK;
}

// ----- effects ---------------------------------------------------------------

GlEffect::GlEffect(GlDevice* device, GLuint program, std::vector<std::string> techniques)
    : GlObject(device), techniques_(std::move(techniques)) {
    info_.program = program;
    info_.locate();
}

GlEffect::~GlEffect() {
    if (device_) {
        device_->effectGone(this);
        glDeleteProgram(info_.program);
        device_->invalidateBindings();
    }
}

void GlEffect::orphan() { GlObject::orphan(); }

Result GlEffect::setTechnique(const char* name) {
    if (!name || std::find(techniques_.begin(), techniques_.end(), name) == techniques_.end()) return ERR_INVALIDCALL;
    technique_ = true;
    return OK;
}

Result GlEffect::setVector(const char* name, const Vector4& v) {
    if (!device_ || !name) return ERR_INVALIDCALL;
    // A uniform that the compiler removed has no location: that is not an error.
    const GLint loc = glGetUniformLocation(info_.program, name);
    if (loc >= 0) {
        glUseProgram(info_.program);
        glUniform4f(loc, v.x, v.y, v.z, v.w);
        device_->invalidateBindings();
    }
    return OK;
}

Result GlEffect::begin(uint32_t* passes, uint32_t) {
    if (!technique_ || begun_) return ERR_INVALIDCALL;
    begun_ = true;
    if (passes) *passes = 1;
    return OK;
}

Result GlEffect::beginPass(uint32_t pass) {
    if (!begun_ || inPass_ || pass != 0 || !device_) return ERR_INVALIDCALL;
    inPass_ = true;
    device_->setEffect(this);
    return OK;
}

Result GlEffect::endPass() {
    if (!inPass_) return ERR_INVALIDCALL;
    inPass_ = false;
    if (device_) device_->setEffect(nullptr);
    return OK;
}

Result GlEffect::end() {
    if (!begun_ || inPass_) return ERR_INVALIDCALL;
    begun_ = false;
    return OK;
}

// ----- the device ------------------------------------------------------------

GlDevice::GlDevice(SDL_Window* window, SDL_GLContext context, const PresentParameters& params, DeviceType type)
    : window_(window), context_(context), params_(params) {
    caps_.deviceType = type;
}

bool GlDevice::initialise(std::string* error) {
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 core is not available";
        return false;
    }
    anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    s3tc_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    GLint maxTex = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    caps_.maxTextureWidth = caps_.maxTextureHeight = uint32_t(maxTex);
    caps_.maxTextureRepeat = 8192;
    caps_.textureCaps = PTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE;
    caps_.textureFilterCaps =
        PTFILTERCAPS_MINFPOINT | PTFILTERCAPS_MINFLINEAR | PTFILTERCAPS_MAGFPOINT | PTFILTERCAPS_MAGFLINEAR;
    caps_.maxAnisotropy = 1;
    if (anisotropy_) {
        GLfloat maxAniso = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
        caps_.maxAnisotropy = uint32_t(maxAniso);
        caps_.textureFilterCaps |= PTFILTERCAPS_MINFANISOTROPIC | PTFILTERCAPS_MAGFANISOTROPIC;
    }
    caps_.maxPrimitiveCount = 0xFFFFF;
    caps_.maxVertexIndex = 0xFFFFFF;
    caps_.vertexShaderVersion = vertexShaderVersion(3, 0);
    caps_.pixelShaderVersion = pixelShaderVersion(3, 0);

    std::string log;
    vertexShader_ = compileShader(GL_VERTEX_SHADER, kVertexShader, 0, &log);
    GLuint fs = vertexShader_ ? compileShader(GL_FRAGMENT_SHADER, kFixedFragmentShader, 0, &log) : 0;
    fixed_.program = fs ? linkProgram(vertexShader_, fs, &log) : 0;
    if (fs) glDeleteShader(fs);
    if (!fixed_.program) {
        if (error) *error = "device shader: " + log;
        return false;
    }
    fixed_.locate();
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &streamVbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glFrontFace(GL_CCW);

    backBuffer_ = new GlRenderbufferSurface(this, 1, 1, FMT_X8R8G8B8, false);
    return succeeded(reset(params_));
}

GlDevice::~GlDevice() {
    SDL_GL_MakeCurrent(window_, context_);
    delete backBuffer_;
    backBuffer_ = nullptr;
    for (GlObject* o : std::vector<GlObject*>(objects_.begin(), objects_.end())) o->orphan();
    if (fixed_.program) glDeleteProgram(fixed_.program);
    if (vertexShader_) glDeleteShader(vertexShader_);
    if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
}

void GlDevice::forget(GlTexture* t) {
    if (texture_ == t) texture_ = nullptr;
    if (renderTarget_ && renderTarget_->target() == t->target() && t->target()) renderTarget_ = backBuffer_;
    if (boundTexture_ == t->name()) boundTexture_ = ~0U;
}

void GlDevice::forget(GlRenderbufferSurface* s) {
    if (depth_ == s) depth_ = nullptr;
    if (renderTarget_ == s) renderTarget_ = backBuffer_;
    boundFbo_ = ~0U;
}

void GlDevice::forget(GlVertexBuffer* b) {
    if (stream_ == b) stream_ = nullptr;
    if (boundArray_ == b->name()) boundArray_ = ~0U;
    if (attribKey_.vbo == b->name()) attribKey_ = {};
}

void GlDevice::applyWindowMode(const PresentParameters& p) {
    if (!p.windowed) {
        SDL_DisplayMode mode{};
        mode.w = int(p.backBufferWidth);
        mode.h = int(p.backBufferHeight);
        mode.refresh_rate = int(p.fullScreenRefreshRateInHz);
        SDL_SetWindowDisplayMode(window_, &mode);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
    } else if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window_, 0);
    }
}

Result GlDevice::reset(const PresentParameters& params) {
    if (defaultPool_.count() > 0 || params.enableAutoDepthStencil || inScene_) return ERR_INVALIDCALL;
    SDL_GL_MakeCurrent(window_, context_);
    params_ = params;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &ww, &wh);
    if (params_.backBufferWidth == 0) params_.backBufferWidth = uint32_t(std::max(ww, 1));
    if (params_.backBufferHeight == 0) params_.backBufferHeight = uint32_t(std::max(wh, 1));
    if (params_.backBufferFormat == FMT_UNKNOWN) params_.backBufferFormat = FMT_X8R8G8B8;
    applyWindowMode(params_);
    SDL_GL_SetSwapInterval(params_.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    invalidateBindings();
    backBuffer_->resize(params_.backBufferWidth, params_.backBufferHeight);
    state_.setDefaults(false);
    state_.viewport = {0, 0, params_.backBufferWidth, params_.backBufferHeight, 0.0f, 1.0f};
    renderTarget_ = backBuffer_;
    depth_ = nullptr;
    texture_ = nullptr;
    stream_ = nullptr;
    effect_ = nullptr;
    return OK;
}

Result GlDevice::present() {
    if (inScene_) return ERR_INVALIDCALL;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_->target()->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, GLint(params_.backBufferWidth), GLint(params_.backBufferHeight), 0, dh, dw, 0,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    boundFbo_ = ~0U;
    SDL_GL_SwapWindow(window_);
    return OK;
}

Result GlDevice::beginScene() {
    if (inScene_) return ERR_INVALIDCALL;
    inScene_ = true;
    return OK;
}

Result GlDevice::endScene() {
    if (!inScene_) return ERR_INVALIDCALL;
    inScene_ = false;
    return OK;
}

Result GlDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                               Pool pool, Texture** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
        !isKnownColorFormat(format) || pool == POOL_SCRATCH) {
        return ERR_INVALIDCALL;
    }
    if ((usage & USAGE_RENDERTARGET) && (pool != POOL_DEFAULT || isCompressed(format))) return ERR_INVALIDCALL;
    while (glGetError() != GL_NO_ERROR) {}
    *out = new GlTexture(this, width, height, levels, usage, format, pool, s3tc_);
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
    GLuint program = fs ? linkProgram(vertexShader_, fs, &log) : 0;
    if (fs) glDeleteShader(fs);
    usedProgram_ = ~0U;
    if (!program) {
        if (errors) *errors = log;
        return ERR_INVALIDDATA;
    }
    *out = new GlEffect(this, program, std::move(techniques));
    usedProgram_ = ~0U;
    return OK;
}

Result GlDevice::getBackBuffer(uint32_t, uint32_t index, BackBufferType, Surface** out) {
    if (!out || index != 0) return ERR_INVALIDCALL;
    *out = backBuffer_;
    return OK;
}

Result GlDevice::getRenderTarget(uint32_t index, Surface** out) {
    if (!out || index != 0) return ERR_INVALIDCALL;
    *out = renderTarget_;
    return renderTarget_ ? OK : ERR_NOTFOUND;
}

Result GlDevice::setRenderTarget(uint32_t index, Surface* target) {
    auto* s = dynamic_cast<GlSurfaceBase*>(target);
    if (index != 0 || !s || !s->target()) return ERR_INVALIDCALL;
    renderTarget_ = s;
    const GlTarget* t = s->target();
    state_.viewport = {0, 0, t->width, t->height, 0.0f, 1.0f};
    return OK;
}

Result GlDevice::getDepthStencilSurface(Surface** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = depth_;
    return depth_ ? OK : ERR_NOTFOUND;
}

Result GlDevice::setDepthStencilSurface(Surface* depth) {
    if (!depth) {
        depth_ = nullptr;
        return OK;
    }
    auto* s = dynamic_cast<GlSurfaceBase*>(depth);
    if (!s || !s->depthRenderbuffer()) return ERR_INVALIDCALL;
    depth_ = s;
    return OK;
}

Result GlDevice::getRenderTargetData(Surface* target, Surface* dest) {
    auto* src = dynamic_cast<GlSurfaceBase*>(target);
    auto* dst = dynamic_cast<MemorySurface*>(dest);
    if (!src || !src->target() || !dst) return ERR_INVALIDCALL;
    const SurfaceDesc sd = src->getDesc(), dd = dst->getDesc();
    if (sd.width != dd.width || sd.height != dd.height || bytesPerPixel(dd.format) == 0) return ERR_INVALIDCALL;
    const GlPixel px = glPixelOf(dd.format);
    bindFramebuffer(src->target()->fbo);
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(dst->pitch() / bytesPerPixel(dd.format)));
    glReadPixels(0, 0, GLsizei(dd.width), GLsizei(dd.height), px.format, px.type, dst->data());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (px.alphaOne && bytesPerPixel(dd.format) == 4) {
        for (uint32_t y = 0; y < dd.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(dst->data() + size_t(y) * dst->pitch());
            for (uint32_t x = 0; x < dd.width; ++x) row[x] |= 0xFF000000U;
        }
    }
    return OK;
}

GlTarget* GlDevice::currentTarget() { return renderTarget_ ? renderTarget_->target() : nullptr; }

void GlDevice::bindTarget() {
    GlTarget* t = currentTarget();
    bindFramebuffer(t->fbo);
    const GLuint depth = depth_ ? depth_->depthRenderbuffer() : 0;
    const GLenum point = depth_ && depth_->depthHasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    if (t->attachedDepth != depth || (depth && t->attachedDepthPoint != point)) {
        if (t->attachedDepth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, t->attachedDepthPoint, GL_RENDERBUFFER, 0);
        if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, depth);
        t->attachedDepth = depth;
        t->attachedDepthPoint = point;
    }
    const Viewport& v = state_.viewport;
    glViewport(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
    glDepthRange(v.minZ, v.maxZ);
}

Result GlDevice::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    if (!currentTarget() || (flags & ~7U) || !flags) return ERR_INVALIDCALL;
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !depth_) return ERR_INVALIDCALL;
    if ((flags & CLEAR_STENCIL) && !depth_->depthHasStencil()) return ERR_INVALIDCALL;
    bindTarget();
    const Viewport& v = state_.viewport;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
    GLbitfield bits = 0;
    if (flags & CLEAR_TARGET) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                     (color >> 24) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & CLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & CLEAR_STENCIL) {
        glStencilMask(0xFF);
        glClearStencil(GLint(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    return OK;
}

Result GlDevice::setViewport(const Viewport& v) {
    // A viewport reaching past the target is clipped by it (a full-screen back
    // buffer smaller than the logical screen).
    if (!currentTarget() || v.width == 0 || v.height == 0) return ERR_INVALIDCALL;
    state_.viewport = v;
    return OK;
}

Result GlDevice::setRenderState(RenderState s, uint32_t value) {
    if (!StateBlock::validRenderState(s)) return ERR_INVALIDCALL;
    state_.render[s] = value;
    return OK;
}

Result GlDevice::getRenderState(RenderState s, uint32_t* value) const {
    if (!StateBlock::validRenderState(s) || !value) return ERR_INVALIDCALL;
    *value = state_.render[s];
    return OK;
}

Result GlDevice::setTextureStageState(uint32_t stage, TextureStageState t, uint32_t value) {
    if (stage >= STAGE_COUNT || t >= STAGE_STATE_COUNT) return ERR_INVALIDCALL;
    state_.stage[stage][t] = value;
    return OK;
}

Result GlDevice::getTextureStageState(uint32_t stage, TextureStageState t, uint32_t* value) const {
    if (stage >= STAGE_COUNT || t >= STAGE_STATE_COUNT || !value) return ERR_INVALIDCALL;
    *value = state_.stage[stage][t];
    return OK;
}

Result GlDevice::setSamplerState(uint32_t sampler, SamplerState t, uint32_t value) {
    if (sampler >= SAMPLER_COUNT || t >= SAMPLER_STATE_COUNT) return ERR_INVALIDCALL;
    state_.sampler[sampler][t] = value;
    return OK;
}

Result GlDevice::getSamplerState(uint32_t sampler, SamplerState t, uint32_t* value) const {
    if (sampler >= SAMPLER_COUNT || t >= SAMPLER_STATE_COUNT || !value) return ERR_INVALIDCALL;
    *value = state_.sampler[sampler][t];
    return OK;
}

Result GlDevice::setTexture(uint32_t stage, Texture* texture) {
    if (stage >= STAGE_COUNT) return ERR_INVALIDCALL;
    if (stage != 0) return OK;  // only stage 0 ever samples
    if (texture && !dynamic_cast<GlTexture*>(texture)) return ERR_INVALIDCALL;
    texture_ = static_cast<GlTexture*>(texture);
    return OK;
}

Result GlDevice::setTransform(TransformType t, const Matrix& m) {
    Matrix* slot = state_.transform(t);
    if (!slot) return ERR_INVALIDCALL;
    *slot = m;
    return OK;
}

Result GlDevice::getTransform(TransformType t, Matrix& out) const {
    const Matrix* slot = state_.transform(t);
    if (!slot) return ERR_INVALIDCALL;
    out = *slot;
    return OK;
}

Result GlDevice::setFVF(uint32_t fvf) {
    if (fvfStride(fvf) == 0) return ERR_INVALIDCALL;
    state_.fvf = fvf;
    return OK;
}

Result GlDevice::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    if (stream != 0) return ERR_INVALIDCALL;
    if (buffer && !dynamic_cast<GlVertexBuffer*>(buffer)) return ERR_INVALIDCALL;
    stream_ = static_cast<GlVertexBuffer*>(buffer);
    streamOffset_ = offset;
    streamStride_ = stride;
    return OK;
}

void GlDevice::setupAttributes(GLuint vbo, uint32_t fvf, uint32_t stride, uintptr_t offset) {
    const AttribKey key{vbo, fvf, stride, offset};
    if (key == attribKey_) return;
    attribKey_ = key;
    bindArrayBuffer(vbo);
    uintptr_t at = offset;
    const bool rhw = (fvf & FVF_POSITION_MASK) == FVF_XYZRHW;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(at));
    at += rhw ? 16 : 12;
    if (fvf & FVF_DIFFUSE) {
        glEnableVertexAttribArray(1);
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
            glDisableVertexAttribArray(2 + i);
            glVertexAttrib4f(2 + i, 0, 0, 0, 1);
        }
    }
}

void GlDevice::applyState(bool pretransformed) {
    bindTarget();
    const auto& rs = state_.render;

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

    if (rs[RS_ZENABLE] && depth_) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCmpOf(rs[RS_ZFUNC]));
        glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }

    // Rows are flipped into OpenGL's bottom-up order, which turns the winding over:
    // what this device calls clockwise arrives counter-clockwise.
    switch (rs[RS_CULLMODE]) {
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

    ProgramInfo& p = effect_ ? effect_->info() : fixed_;
    if (usedProgram_ != p.program) glUseProgram(usedProgram_ = p.program);
    const int pre = pretransformed ? 1 : 0;
    if (p.lastPretransformed != pre) glUniform1i(p.pretransformed, p.lastPretransformed = pre);
    const Viewport& v = state_.viewport;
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
                    for (int k = 0; k < 4; ++k) s += state_.world.m[i][k] * state_.view.m[k][j];
                    a.m[i][j] = s;
                }
            Matrix b;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    float s = 0;
                    for (int k = 0; k < 4; ++k) s += a.m[i][k] * state_.projection.m[k][j];
                    b.m[i][j] = s;
                }
            return b;
        }();
        glUniformMatrix4fv(p.wvp, 1, GL_FALSE, &wvp.m[0][0]);
    }
    const auto& st = state_.stage[0];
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
    const int hasTexture = texture_ ? 1 : 0;
    if (p.hasTexture >= 0 && p.lastHasTexture != hasTexture) glUniform1i(p.hasTexture, p.lastHasTexture = hasTexture);

    if (texture_) {
        bindTexture(texture_->name());
        const auto& s = state_.sampler[0];
        GlTexture& t = *texture_;
        const uint32_t aniso =
            anisotropy_ && (s[SAMP_MAGFILTER] == TEXF_ANISOTROPIC || s[SAMP_MINFILTER] == TEXF_ANISOTROPIC)
                ? std::max(1u, std::min(s[SAMP_MAXANISOTROPY], caps_.maxAnisotropy))
                : 1u;
        if (t.appliedMag != s[SAMP_MAGFILTER])
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilterOf(t.appliedMag = s[SAMP_MAGFILTER]));
        if (t.appliedMin != s[SAMP_MINFILTER])
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilterOf(t.appliedMin = s[SAMP_MINFILTER]));
        if (t.appliedU != s[SAMP_ADDRESSU])
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glAddressOf(t.appliedU = s[SAMP_ADDRESSU]));
        if (t.appliedV != s[SAMP_ADDRESSV])
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glAddressOf(t.appliedV = s[SAMP_ADDRESSV]));
        if (anisotropy_ && t.appliedAniso != aniso)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(t.appliedAniso = aniso));
    }
}

Result GlDevice::draw(PrimitiveType type, uint32_t count, GLuint vbo, uint32_t stride, uintptr_t offset,
                      uint32_t first) {
    const uint32_t fvf = state_.fvf;
    if (!fvf || !currentTarget()) return ERR_INVALIDCALL;
    const uint32_t vertices = primitiveVertexCount(type, count);
    if (vertices == 0) return OK;
    applyState((fvf & FVF_POSITION_MASK) == FVF_XYZRHW);
    setupAttributes(vbo, fvf, stride, offset);
    glDrawArrays(glPrimitiveOf(type), GLint(first), GLsizei(vertices));
    return OK;
}

Result GlDevice::drawPrimitive(PrimitiveType type, uint32_t start, uint32_t count) {
    if (!stream_ || !streamStride_) return ERR_INVALIDCALL;
    const uint64_t end = uint64_t(streamOffset_) + uint64_t(start + primitiveVertexCount(type, count)) * streamStride_;
    if (end > stream_->getLength()) return ERR_INVALIDCALL;
    return draw(type, count, stream_->name(), streamStride_, streamOffset_, start);
}

Result GlDevice::drawPrimitiveUP(PrimitiveType type, uint32_t count, const void* data, uint32_t stride) {
    if (!data || stride == 0) return ERR_INVALIDCALL;
    const size_t bytes = size_t(primitiveVertexCount(type, count)) * stride;
    if (bytes == 0) return OK;
    bindArrayBuffer(streamVbo_);
    if (bytes > streamCapacity_) {
        streamCapacity_ = std::max(bytes, size_t(64 * 1024));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamCapacity_), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
    // The stream buffer is reused: a new upload needs the attributes set again.
    attribKey_ = {};
    const Result r = draw(type, count, streamVbo_, stride, 0, 0);
    return r;
}

// ----- the system ------------------------------------------------------------

Format formatOfSdl(Uint32 f) {
    if (SDL_BYTESPERPIXEL(f) == 4) return FMT_X8R8G8B8;  // any four-byte format is 32-bit colour
    if (f == SDL_PIXELFORMAT_RGB565) return FMT_R5G6B5;
    return FMT_UNKNOWN;
}

class GlSystem : public System {
public:
    uint32_t getAdapterCount() const override {
        const int n = SDL_GetNumVideoDisplays();
        return n > 0 ? uint32_t(n) : 0;
    }

    Result getAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const override {
        SDL_DisplayMode m;
        if (adapter >= getAdapterCount() || SDL_GetDesktopDisplayMode(int(adapter), &m) != 0) return ERR_INVALIDCALL;
        out = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), formatOfSdl(m.format)};
        return OK;
    }

    std::vector<DisplayMode> modes(uint32_t adapter, Format format) const {
        std::vector<DisplayMode> list;
        if (adapter >= getAdapterCount()) return list;
        const int n = SDL_GetNumDisplayModes(int(adapter));
        for (int i = n - 1; i >= 0; --i) {  // smallest first
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(int(adapter), i, &m) != 0 || formatOfSdl(m.format) != format || m.w <= 0 ||
                m.h <= 0) {
                continue;
            }
            DisplayMode d{uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), format};
            if (std::none_of(list.begin(), list.end(), [&](const DisplayMode& e) {
                    return e.width == d.width && e.height == d.height && e.refreshRate == d.refreshRate;
                })) {
                list.push_back(d);
            }
        }
        // A display always shows its desktop mode, even when its driver lists none
        // (SDL's offscreen driver lists a single empty mode).
        SDL_DisplayMode desk;
        if (list.empty() && SDL_GetDesktopDisplayMode(int(adapter), &desk) == 0 && formatOfSdl(desk.format) == format &&
            desk.w > 0 && desk.h > 0) {
            list.push_back({uint32_t(desk.w), uint32_t(desk.h), uint32_t(desk.refresh_rate), format});
        }
        return list;
    }

    uint32_t getAdapterModeCount(uint32_t adapter, Format format) const override {
        return uint32_t(modes(adapter, format).size());
    }

    Result enumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode& out) const override {
        const auto list = modes(adapter, format);
        if (index >= list.size()) return ERR_INVALIDCALL;
        out = list[index];
        return OK;
    }

    Result getAdapterIdentifier(uint32_t adapter, AdapterIdentifier& out) const override {
        if (adapter >= getAdapterCount()) return ERR_INVALIDCALL;
        out = AdapterIdentifier{};
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* name = SDL_GetDisplayName(int(adapter));
        std::snprintf(out.driver, sizeof out.driver, "SDL %s / OpenGL 3.3 core", driver ? driver : "?");
        std::snprintf(out.description, sizeof out.description, "%s", name ? name : "display");
        std::snprintf(out.deviceName, sizeof out.deviceName, "display%u", adapter);
        return OK;
    }

    Result getDeviceCaps(uint32_t adapter, DeviceType type, Caps& out) const override {
        if (adapter >= getAdapterCount() || (type != DEVTYPE_HAL && type != DEVTYPE_REF)) return ERR_INVALIDCALL;
        // Before a context exists the limits are those OpenGL 3.3 guarantees; the
        // device reports its own once made.
        out = Caps{};
        out.deviceType = type;
        out.adapterOrdinal = adapter;
        out.textureCaps = PTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE;
        out.textureFilterCaps =
            PTFILTERCAPS_MINFPOINT | PTFILTERCAPS_MINFLINEAR | PTFILTERCAPS_MAGFPOINT | PTFILTERCAPS_MAGFLINEAR;
        out.maxTextureWidth = out.maxTextureHeight = 2048;
        out.maxTextureRepeat = 8192;
        out.maxAnisotropy = 1;
        out.maxPrimitiveCount = 0xFFFFF;
        out.vertexShaderVersion = vertexShaderVersion(3, 0);
        out.pixelShaderVersion = pixelShaderVersion(3, 0);
        return OK;
    }

    Result checkDeviceFormat(uint32_t adapter, DeviceType, Format adapterFormat, uint32_t usage, ResourceType rtype,
                             Format check) const override {
        if (adapter >= getAdapterCount()) return ERR_INVALIDCALL;
        if (adapterFormat != FMT_X8R8G8B8 && adapterFormat != FMT_R5G6B5) return ERR_NOTAVAILABLE;
        if (usage & USAGE_DEPTHSTENCIL) return (check == FMT_D24S8 || check == FMT_D16) ? OK : ERR_NOTAVAILABLE;
        if (usage & USAGE_RENDERTARGET) return bytesPerPixel(check) != 0 ? OK : ERR_NOTAVAILABLE;
        return isKnownColorFormat(check) ? OK : ERR_NOTAVAILABLE;
    }

    Result checkDepthStencilMatch(uint32_t adapter, DeviceType, Format, Format, Format depth) const override {
        if (adapter >= getAdapterCount()) return ERR_INVALIDCALL;
        return (depth == FMT_D24S8 || depth == FMT_D16) ? OK : ERR_NOTAVAILABLE;
    }

    Result checkDeviceMultiSampleType(uint32_t, DeviceType, Format, bool, MultiSample,
                                      uint32_t* quality) const override {
        if (quality) *quality = 0;
        return ERR_NOTAVAILABLE;
    }

    int getDesktopBitsPerPixel(uint32_t adapter) const override {
        SDL_DisplayMode m;
        if (adapter >= getAdapterCount() || SDL_GetDesktopDisplayMode(int(adapter), &m) != 0) return 0;
        if (SDL_BYTESPERPIXEL(m.format) == 4) return 32;
        return int(SDL_BITSPERPIXEL(m.format));
    }

    bool getMonitor(uint32_t adapter, std::string& name, Rect& bounds) const override {
        SDL_Rect r;
        if (adapter >= getAdapterCount() || SDL_GetDisplayBounds(int(adapter), &r) != 0) return false;
        const char* n = SDL_GetDisplayName(int(adapter));
        name = n ? n : "display";
        bounds = {r.x, r.y, r.x + r.w, r.y + r.h};
        return true;
    }

    Result createDevice(uint32_t adapter, DeviceType type, NativeWindow* window, uint32_t, PresentParameters& params,
                        Device** out) override {
        if (!out) return ERR_INVALIDCALL;
        *out = nullptr;
        if (adapter >= getAdapterCount() || !window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
            return ERR_INVALIDCALL;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) return ERR_NOTAVAILABLE;
        SDL_GL_MakeCurrent(window, context);
        auto* device = new GlDevice(window, context, params, type);
        std::string error;
        if (!device->initialise(&error)) {
            SDL_Log("device: %s", error.c_str());
            delete device;
            return ERR_NOTAVAILABLE;
        }
        *out = device;
        return OK;
    }
};

}  // namespace

bool initVideo(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    return true;
}

void quitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

NativeWindow* createGlWindow(const WindowOptions& o, std::string* error) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window only receives the finished back buffer: no depth of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.borderless) flags |= SDL_WINDOW_BORDERLESS;
    const int x = o.x < 0 ? int(SDL_WINDOWPOS_CENTERED) : o.x;
    const int y = o.y < 0 ? int(SDL_WINDOWPOS_CENTERED) : o.y;
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
    if (!w && error) *error = SDL_GetError();
    return w;
}

void destroyGlWindow(NativeWindow* window) {
    if (window) SDL_DestroyWindow(window);
}

void delay(int milliseconds) { SDL_Delay(Uint32(std::max(0, milliseconds))); }

void appendWindowTitle(NativeWindow* window, const std::string& suffix) {
    if (!window) return;
    const char* title = SDL_GetWindowTitle(window);
    SDL_SetWindowTitle(window, (std::string(title ? title : "") + suffix).c_str());
}

std::unique_ptr<System> createGlSystem() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    return std::make_unique<GlSystem>();
}

}  // namespace gfx
