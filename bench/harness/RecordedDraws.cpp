/*
 * Records the draws and clears of real frames, then replays them in the raw context with little
 * else around them. While `record` runs, hooks in place of epoxy's glDrawArrays and glClear note
 * the OpenGL state and copy textures and vertices, the latter already placed in normalised device
 * coordinates. Records name targets and textures by index into `m_targets` and `m_pixels`;
 * `openRaw` builds raw objects in the same order, so it has to come after the recording. `drawRaw`
 * then replays one frame per call, round and round, and the remaining methods average figures over
 * the recorded frames.
 */
#include "harness/RecordedDraws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/DirectGraphic.h"
#include "harness/BenchWindow.h"

namespace bench {

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720;

// The recorder the hooks report to, set only while `record` runs. The two pointers below hold the
// functions the hooks displaced, through which each hook passes its call on.
RecordedDraws* g_recording = nullptr;
PFNGLDRAWARRAYSPROC g_realDrawArrays = nullptr;
PFNGLCLEARPROC g_realClear = nullptr;

// The replay's program: positions arrive already in normalised device
// coordinates, worked out while recording as the game's vertex program does.
const char* const kVertexShader =
    "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec4 c;"
    "layout(location=2) in vec2 t; out vec2 vt; out vec4 vc;"
    "void main(){ vt=t; vc=c; gl_Position=vec4(p,0.0,1.0); }";
const char* const kFragmentShader =
    "#version 330 core\nin vec2 vt; in vec4 vc; uniform sampler2D s; out vec4 o;"
    "void main(){ o = texture(s, vt) * vc; }";

// The factors and equations are kept as GLint because glGetIntegerv writes that type; `applyBlend`
// casts them back to GLenum.
BlendState currentBlend() {
    BlendState b;
    b.enabled = glIsEnabled(GL_BLEND) == GL_TRUE;
    glGetIntegerv(GL_BLEND_SRC_RGB, &b.srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &b.dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &b.srcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &b.dstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &b.equationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &b.equationAlpha);
    return b;
}

TargetBox currentBox(GLenum which) {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(which, v);
    return {v[0], v[1], v[2], v[3]};
}

// The bound texture's pixels into memory, whatever packing the device left set.
void readPixels(uint32_t* out) {
    GLint buffer = 0, rowLength = 0, alignment = 4, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &buffer);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    // With a pack buffer bound, glGetTexImage would take `out` as an offset into that buffer
    // instead of a memory address. The row length, alignment and skips are reset so that rows land
    // tightly one after another, and the old values are put back afterwards because the game's
    // frame is still being drawn.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(buffer));
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
}

// The size of a texture or renderbuffer, leaving the bindings as they were.
void attachmentSize(GLenum type, GLuint name, int& width, int& height) {
    // For a type that is neither of the two, width and height keep the values the caller passed
    // in.
    if (type == GL_TEXTURE) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    } else if (type == GL_RENDERBUFFER) {
        GLint bound = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(bound));
    }
}

// One vertex attribute's bytes for the vertices [first, first + count).
struct Attribute {
    // False when the array is off or has no buffer behind it; the other fields are then left
    // unfilled, so callers check this first.
    bool enabled = false;
    GLint size = 0, stride = 0;
    std::vector<uint8_t> bytes;

    // Copies whole strides beginning at the attribute's own offset, so that index 0 in `at` is the
    // draw's first vertex. With pointer 16, stride 28 and first 6, reading starts at byte 16 + 168
    // = 184.
    void read(GLuint index, GLint first, GLsizei count) {
        GLint on = 0, buffer = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        enabled = on && buffer != 0;
        if (!enabled) return;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        const auto offset = reinterpret_cast<uintptr_t>(pointer) + uintptr_t(first) * uintptr_t(stride);
        GLint previous = 0, length = 0;
        // GL_COPY_READ_BUFFER takes no part in drawing, so using it leaves the game's array buffer
        // and vertex array alone.
        glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &previous);
        glBindBuffer(GL_COPY_READ_BUFFER, GLuint(buffer));
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &length);
        const std::size_t want = std::size_t(count) * std::size_t(stride);
        // An interleaved attribute asks for more than the buffer has left: six vertices of 28
        // bytes fill 168, but from offset 16 only 152 remain. The read is cut to those and the
        // tail stays zero. The last colour, at bytes 140 to 143 of the copy, is still inside.
        bytes.assign(want, 0);
        if (offset < uintptr_t(length))
            glGetBufferSubData(GL_COPY_READ_BUFFER, GLintptr(offset),
                               GLsizeiptr(std::min<uintptr_t>(want, uintptr_t(length) - offset)), bytes.data());
        glBindBuffer(GL_COPY_READ_BUFFER, GLuint(previous));
    }
    template <typename T>
    T at(int vertex, std::size_t component) const {
        T value{};
        std::memcpy(&value, bytes.data() + std::size_t(vertex) * std::size_t(stride) + component * sizeof(T),
                    sizeof(T));
        return value;
    }
};

// The game's vertex program, on the processor: where a vertex lands in
// normalised device coordinates.
struct Placement {
    // These defaults are a full-screen viewport and the identity matrix; what `read` does not find
    // in the program or the OpenGL state keeps them.
    bool pretransformed = true;
    GLfloat viewport[4] = {0, 0, kScreenWidth, kScreenHeight};
    GLfloat wvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Works in two steps: first guesses from plain OpenGL state, taking a four-component position
    // as pre-transformed, then the program's own uniforms where they exist. A missing uniform has
    // location -1 and leaves the guess in place. This has to run while the game's program is still
    // current.
    void read(GLint positionSize) {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        const TargetBox box = currentBox(GL_VIEWPORT);
        viewport[0] = GLfloat(box.x), viewport[1] = GLfloat(box.y);
        viewport[2] = GLfloat(box.width), viewport[3] = GLfloat(box.height);
        pretransformed = positionSize == 4;
        if (program == 0) return;
        const GLint pre = glGetUniformLocation(GLuint(program), "uPretransformed");
        const GLint vp = glGetUniformLocation(GLuint(program), "uViewport");
        const GLint m = glGetUniformLocation(GLuint(program), "uWvp");
        if (pre >= 0) {
            GLint value = 0;
            glGetUniformiv(GLuint(program), pre, &value);
            pretransformed = value != 0;
        }
        if (vp >= 0) glGetUniformfv(GLuint(program), vp, viewport);
        if (m >= 0) glGetUniformfv(GLuint(program), m, wvp);
    }

    void place(float x, float y, float z, float& nx, float& ny) const {
        // An empty viewport would otherwise divide by zero.
        const float w = std::max(viewport[2], 1.0f), h = std::max(viewport[3], 1.0f);
        if (pretransformed) {
            // Pixels to the range -1 to 1, half a pixel added: in a viewport 1280 wide starting at
            // 0, x = 639.5 gives 640 / 1280 * 2 - 1 = 0. Here y is not negated, whereas the matrix
            // branch below negates it.
            nx = (x + 0.5f - viewport[0]) / w * 2 - 1;
            ny = (y + 0.5f - viewport[1]) / h * 2 - 1;
            return;
        }
        float c[4];
        // The matrix is stored with its translation in elements 12 to 14, and the position's
        // fourth component is taken as 1.
        for (int i = 0; i < 4; ++i) c[i] = wvp[i] * x + wvp[4 + i] * y + wvp[8 + i] * z + wvp[12 + i];
        // Keeps the divide finite for a vertex whose w is nearly zero.
        const float cw = std::fabs(c[3]) > 1e-6f ? c[3] : 1e-6f;
        // Half a pixel is 1 / w in a range two units wide. It is multiplied by c[3] so that it
        // survives the divide: with a width of 1280 the vertex moves by 1 / 1280, as the + 0.5
        // does in the other branch.
        nx = (c[0] + c[3] / w) / cw;
        ny = (-c[1] + c[3] / h) / cw;
    }
};

// How much of the square [-1, 1]² a triangle covers, in that square's area (4).
double coveredArea(const gfx::ScreenVertex& a, const gfx::ScreenVertex& b, const gfx::ScreenVertex& c) {
    // Cuts the triangle against the square's four sides in turn, each pass feeding its polygon to
    // the next. A triangle wholly outside ends up with no points and an area of 0.
    std::vector<std::pair<double, double>> poly{{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        // Edges 0 to 3 stand for x >= -1, y >= -1, x <= 1 and y <= 1.
        const int axis = edge % 2;
        const double sign = edge < 2 ? 1 : -1;  // keep sign * coordinate >= -1
        const auto inside = [&](const std::pair<double, double>& p) {
            return sign * (axis ? p.second : p.first) >= -1;
        };
        std::vector<std::pair<double, double>> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto& p = poly[i];
            const auto& q = poly[(i + 1) % poly.size()];
            if (inside(p)) out.push_back(p);
            if (inside(p) != inside(q)) {
                const double pv = axis ? p.second : p.first, qv = axis ? q.second : q.first;
                // The side lies at the coordinate -sign. Going from x = -3 to x = 1 against x >=
                // -1, t = (-1 + 3) / 4 = 0.5, which gives the point at x = -1. The divisor cannot
                // be zero, since one end is inside and the other is not.
                const double t = (-sign - pv) / (qv - pv);
                out.push_back({p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)});
            }
        }
        poly = std::move(out);
    }
    // The shoelace sum gives twice the signed area; taking its absolute value makes the winding
    // irrelevant. The triangle (-1, -1), (1, -1), (-1, 1) gives 2, half of the square's 4.
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const auto& p = poly[i];
        const auto& q = poly[(i + 1) % poly.size()];
        area += p.first * q.second - q.first * p.second;
    }
    return std::fabs(area) / 2;
}

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) std::fprintf(stderr, "raw shader does not compile\n");
    return shader;
}

}  // namespace

// The draw is noted before it is made, while the state it will use is in place. It goes on through
// the saved pointer, because epoxy_glDrawArrays points back here during recording and would
// recurse.
void EPOXY_CALLSPEC notingDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (g_recording) g_recording->noteDraw(mode, first, count);
    g_realDrawArrays(mode, first, count);
}

void EPOXY_CALLSPEC notingClear(GLbitfield mask) {
    if (g_recording) g_recording->noteClear(mask);
    g_realClear(mask);
}

// The factors and equations count even with blending off, so two disabled states can still differ.
bool BlendState::operator==(const BlendState& o) const {
    return enabled == o.enabled && srcRgb == o.srcRgb && dstRgb == o.dstRgb && srcAlpha == o.srcAlpha &&
           dstAlpha == o.dstAlpha && equationRgb == o.equationRgb && equationAlpha == o.equationAlpha;
}

RecordedDraws::~RecordedDraws() {
    // No raw object exists until `openRaw` has made the program, so a recorder that never replayed
    // leaves the contexts alone.
    if (!m_program) return;
    m_window.useRaw();
    for (const RawTarget& t : m_rawTargets) {
        // The window's entry has no framebuffer or texture of its own, hence the two checks.
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.texture) glDeleteTextures(1, &t.texture);
    }
    if (!m_rawTextures.empty()) glDeleteTextures(GLsizei(m_rawTextures.size()), m_rawTextures.data());
    glDeleteTextures(1, &m_white);
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteProgram(m_program);
    m_window.useDevice();
}

// Must run before `record` saves the entry points, with a frame that makes the same kinds of call,
// so that the saved pointers are the resolved functions.
void RecordedDraws::warmUp(const std::function<void()>& drawFrame) const {
    // Until its first call an entry point is epoxy's resolver, which would
    // call back into the hook for ever.
    drawFrame();
}

void RecordedDraws::record(const std::function<void()>& drawFrame) {
    // The hooks append to the back of both lists, so the new frame's empty entries must exist
    // before drawing starts. The two lists and `m_presented` share one index per frame.
    m_frames.emplace_back();
    m_frameVertices.emplace_back();
    g_realDrawArrays = epoxy_glDrawArrays;
    g_realClear = epoxy_glClear;
    g_recording = this;
    epoxy_glDrawArrays = notingDrawArrays;
    epoxy_glClear = notingClear;
    drawFrame();
    epoxy_glDrawArrays = g_realDrawArrays;
    epoxy_glClear = g_realClear;
    g_recording = nullptr;
    // The frame shown is the one its last draw went to.
    std::size_t shown = 0;
    // Records are kept in call order, so the loop ends on the target of the last one, whether a
    // draw or a clear.
    for (const DrawRecord& d : m_frames.back()) shown = d.target;
    m_presented.push_back(shown);
}

// The warm-up frame is drawn before the first step and is not recorded: for 3 frames, `drawPart`
// runs 4 times and `step` 3 times. A second run adds its frames after those already recorded.
void RecordedDraws::recordRun(int frames, const std::function<void()>& step, const std::function<void()>& drawPart) {
    DirectGraphic& g = m_window.graphics();
    const auto drawFrame = [&] {
        g.startDrawTexture();
        drawPart();
        g.endDrawTexture();
    };
    warmUp(drawFrame);
    for (int f = 0; f < frames; ++f) {
        step();
        record(drawFrame);
    }
    glFinish();
}

// Returns the index of the current draw target, adding it at first sight. The framebuffer, colour
// texture and size must all match, so a framebuffer given another attachment becomes a new target.
// Indices stay valid because entries are only appended.
std::size_t RecordedDraws::currentTarget() {
    GLint fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    Target t;
    t.fbo = GLuint(fbo);
    if (fbo == 0) {
        t.width = kScreenWidth, t.height = kScreenHeight;
    } else {
        GLint type = GL_NONE, name = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        // A renderbuffer cannot be sampled, so its colour stays 0. `currentTexture` has already
        // returned for name 0 when it compares, so such a target is not mistaken for a texture.
        t.colour = type == GL_TEXTURE ? GLuint(name) : 0;
        attachmentSize(GLenum(type), GLuint(name), t.width, t.height);
    }
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        const Target& k = m_targets[i];
        if (k.fbo == t.fbo && k.colour == t.colour && k.width == t.width && k.height == t.height) return i;
    }
    m_targets.push_back(t);
    return m_targets.size() - 1;
}

// A texture is copied the first time it is seen at its size; a name deleted and
// made again at another size counts as another texture. A texture that is a
// target's colour is the raw side's copy of that target.
TextureRef RecordedDraws::currentTexture(DrawRecord& draw) {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    if (name == 0) return {false, textureIndex(0, 1, 1)};
    int width = 1, height = 1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &draw.magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &draw.minFilter);
    // Targets are looked up before pictures, so that the replay samples what it has itself drawn
    // there instead of pixels frozen while recording.
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        const Target& t = m_targets[i];
        if (t.colour == GLuint(name) && t.width == width && t.height == height) return {true, i};
    }
    return {false, textureIndex(GLuint(name), width, height)};
}

// The texture must be the one bound, since `readPixels` reads the binding and not the name. The
// key holds the size too: name 7 at 256 x 256 and at 512 x 256 are two pictures. The returned
// index serves for `m_rawTextures` as well.
std::size_t RecordedDraws::textureIndex(GLuint name, int width, int height) {
    const auto key = std::make_tuple(name, width, height);
    const auto found = m_seen.find(key);
    if (found != m_seen.end()) return found->second;
    Picture picture;
    if (name != 0 && width > 0 && height > 0) {
        picture.width = width, picture.height = height;
        picture.pixels.assign(std::size_t(width) * std::size_t(height), 0);
        readPixels(picture.pixels.data());
    }
    m_pixels.push_back(std::move(picture));
    return m_seen[key] = m_pixels.size() - 1;
}

// The draw's vertices as separate triangles, placed where the game's program
// puts them; false for what is not drawn as triangles.
bool RecordedDraws::readVertices(GLenum mode, GLint first, GLsizei count, std::vector<gfx::ScreenVertex>& out) const {
    if (mode != GL_TRIANGLES && mode != GL_TRIANGLE_STRIP && mode != GL_TRIANGLE_FAN) return false;
    // Attributes 0, 1 and 2 are taken as position, colour and texture coordinates, the same
    // locations the replay's program uses.
    Attribute position, colour, uv;
    position.read(0, first, count);
    if (!position.enabled || position.size < 2) return false;
    colour.read(1, first, count);
    uv.read(2, first, count);
    Placement placement;
    placement.read(position.size);
    const auto vertex = [&](int i) {
        gfx::ScreenVertex v{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
        const float z = position.size > 2 ? position.at<float>(i, 2) : 0.0f;
        placement.place(position.at<float>(i, 0), position.at<float>(i, 1), z, v.x, v.y);
        // The four colour bytes are carried over untouched; the replay's GL_BGRA attribute gives
        // them their order.
        if (colour.enabled) v.color = colour.at<uint32_t>(i, 0);
        if (uv.enabled) v.u = uv.at<float>(i, 0), v.v = uv.at<float>(i, 1);
        return v;
    };
    const auto triangle = [&](int a, int b, int c) {
        out.push_back(vertex(a));
        out.push_back(vertex(b));
        out.push_back(vertex(c));
    };
    if (mode == GL_TRIANGLES) {
        // Leftover vertices are dropped: a count of 7 gives the triangles 0-1-2 and 3-4-5. Indices
        // start at 0 because `Attribute::read` has already applied `first`.
        for (int i = 0; i + 2 < count; i += 3) triangle(i, i + 1, i + 2);
    } else if (mode == GL_TRIANGLE_STRIP) {
        // Four vertices give 0-1-2 and 1-2-3, whose windings alternate. That does not matter here,
        // as the replay draws with culling off.
        for (int i = 0; i + 2 < count; ++i) triangle(i, i + 1, i + 2);
    } else {
        // Vertex 0 is shared: five vertices give 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 1; i + 1 < count; ++i) triangle(0, i, i + 1);
    }
    return true;
}

void RecordedDraws::noteDraw(GLenum mode, GLint first, GLsizei count) {
    DrawRecord d;
    d.kind = DrawRecord::Kind::Draw;
    // The target comes before the texture because `currentTexture` searches the list this call may
    // extend. `currentTexture` also fills in the record's filters.
    d.target = currentTarget();
    d.viewport = currentBox(GL_VIEWPORT);
    d.blend = currentBlend();
    d.texture = currentTexture(d);
    std::vector<gfx::ScreenVertex>& vertices = m_frameVertices.back();
    d.first = int(vertices.size());
    // On false nothing has been appended to the frame's vertices, so the draw can be left out
    // without undoing anything.
    if (!readVertices(mode, first, count, vertices)) return;
    d.vertices = int(vertices.size()) - d.first;
    m_frames.back().push_back(d);
}

void RecordedDraws::noteClear(GLbitfield mask) {
    // Only colour: the raw side's 2D drawing needs no depth buffer.
    if (!(mask & GL_COLOR_BUFFER_BIT)) return;
    DrawRecord d;
    d.kind = DrawRecord::Kind::Clear;
    d.target = currentTarget();
    d.viewport = currentBox(GL_VIEWPORT);
    // Clears obey the scissor but not the viewport, so the scissor has to be recorded with the
    // colour for the replay to clear the same area.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, d.colour);
    d.scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    d.scissorBox = currentBox(GL_SCISSOR_BOX);
    m_frames.back().push_back(d);
}

void RecordedDraws::openRaw() {
    m_window.useRaw();
    m_program = glCreateProgram();
    const GLuint v = compile(GL_VERTEX_SHADER, kVertexShader), f = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(m_program, v);
    glAttachShader(m_program, f);
    glLinkProgram(m_program);
    glDeleteShader(v);
    glDeleteShader(f);
    glUseProgram(m_program);
    // Ties the sampler to texture unit 0, the unit on which the replay's textures are expected.
    glUniform1i(glGetUniformLocation(m_program, "s"), 0);

    const auto texture = [](int width, int height, const void* pixels) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return name;
    };
    const uint32_t white = 0xFFFFFFFFu;
    m_white = texture(1, 1, &white);
    for (const Picture& p : m_pixels) m_rawTextures.push_back(texture(p.width, p.height, p.pixels.data()));
    // The window gets an entry as well, with nothing created for it, so that the indices go on
    // matching `m_targets`.
    for (const Target& t : m_targets) {
        RawTarget r;
        if (t.fbo != 0) {
            r.texture = texture(t.width, t.height, nullptr);
            glGenFramebuffers(1, &r.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, r.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.texture, 0);
        }
        m_rawTargets.push_back(r);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const auto stride = GLsizei(sizeof(gfx::ScreenVertex));
    glEnableVertexAttribArray(0);
    // Only x and y are read, as `readVertices` has already left device coordinates there. Four
    // floats come before the colour, which puts it at byte 16 and the texture coordinates at 20.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // The raw context's blending has not been set yet, so the first `applyBlend` has to send
    // everything.
    m_blendKnown = false;
    m_window.useDevice();
}

void RecordedDraws::bindRawTarget(std::size_t target, const TargetBox* viewport) {
    // Skips bindings already in place. A null viewport, passed for clears, leaves the viewport and
    // its remembered value as they are.
    if (m_boundTarget != target) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_rawTargets[target].fbo);
        m_boundTarget = target;
    }
    if (viewport && !(m_boundViewport == *viewport)) {
        glViewport(viewport->x, viewport->y, viewport->width, viewport->height);
        m_boundViewport = *viewport;
    }
}

// Like a plain loop, the state is set only where it changes.
void RecordedDraws::applyBlend(const BlendState& b) {
    // The remembered state lasts from one replayed frame to the next, which relies on blending in
    // the raw context being changed nowhere else in between.
    if (m_blendKnown && b == m_applied) return;
    if (!m_blendKnown || b.enabled != m_applied.enabled) b.enabled ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glBlendFuncSeparate(GLenum(b.srcRgb), GLenum(b.dstRgb), GLenum(b.srcAlpha), GLenum(b.dstAlpha));
    glBlendEquationSeparate(GLenum(b.equationRgb), GLenum(b.equationAlpha));
    m_applied = b;
    m_blendKnown = true;
}

void RecordedDraws::bindRawTexture(const DrawRecord& d) {
    const GLuint name = d.texture.target ? m_rawTargets[d.texture.index].texture : m_rawTextures[d.texture.index];
    // Without a name the white pixel is used, which leaves the vertex colour as it is.
    const GLuint used = name ? name : m_white;
    if (m_boundTexture != used) glBindTexture(GL_TEXTURE_2D, m_boundTexture = used);
    // Filters belong to the texture object, so they are remembered per name and not per context.
    // The binding above must come first, because glTexParameteri changes the texture that is
    // bound.
    auto& filters = m_filters[used];
    if (filters.first != d.magFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters.first = d.magFilter);
    if (filters.second != d.minFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters.second = d.minFilter);
}

// Replays one recorded frame and moves on to the next, wrapping at the end: three frames go 0, 1,
// 2, 0. It does not switch contexts, so the raw one must be current.
void RecordedDraws::drawRaw() {
    if (m_frames.empty() || !m_program) return;
    const std::size_t frame = m_next;
    m_next = (m_next + 1) % m_frames.size();
    const std::vector<gfx::ScreenVertex>& vertices = m_frameVertices[frame];
    glUseProgram(m_program);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // The whole frame's vertices go up in one upload; each record's `first` then indexes into
    // them.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(gfx::ScreenVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    // No target has this index, so the first record is sure to bind its framebuffer.
    m_boundTarget = SIZE_MAX;
    m_boundViewport = {};
    for (const DrawRecord& d : m_frames[frame]) {
        if (d.kind == DrawRecord::Kind::Clear) {
            bindRawTarget(d.target, nullptr);  // a clear ignores the viewport
            if (d.scissor) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(d.scissorBox.x, d.scissorBox.y, d.scissorBox.width, d.scissorBox.height);
            }
            glClearColor(d.colour[0], d.colour[1], d.colour[2], d.colour[3]);
            glClear(GL_COLOR_BUFFER_BIT);
            // Turned off again at once, because the recorded draws and the final blit run without
            // a scissor.
            if (d.scissor) glDisable(GL_SCISSOR_TEST);
            continue;
        }
        bindRawTarget(d.target, &d.viewport);
        applyBlend(d.blend);
        bindRawTexture(d);
        glDrawArrays(GL_TRIANGLES, d.first, d.vertices);
    }
    // The framebuffer for reading is the raw copy of the target that the recorded frame ended on.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_rawTargets[m_presented[frame]].fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    m_boundTarget = SIZE_MAX;
    glBlitFramebuffer(0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    SDL_GL_SwapWindow(m_window.window());
    glFinish();
}

// Counts six vertices as a quad. Strips and fans were split into triangles while recording, so a
// strip of four vertices also counts as one.
double RecordedDraws::quadsPerFrame() const {
    double quads = 0;
    for (const auto& f : m_frames)
        for (const DrawRecord& d : f) quads += d.vertices / 6.0;
    return m_frames.empty() ? 0 : quads / double(m_frames.size());
}

double RecordedDraws::drawsPerFrame() const {
    double draws = 0;
    for (const auto& f : m_frames)
        for (const DrawRecord& d : f) draws += d.kind == DrawRecord::Kind::Draw ? 1 : 0;
    return m_frames.empty() ? 0 : draws / double(m_frames.size());
}

double RecordedDraws::blendChangesPerFrame() const {
    double changes = 0;
    for (const auto& f : m_frames) {
        // Starts afresh in each frame, so a frame's first draw is not a change. Clears are passed
        // over: draws with blending A, A, B, A make 2 changes.
        const DrawRecord* last = nullptr;
        for (const DrawRecord& d : f) {
            if (d.kind != DrawRecord::Kind::Draw) continue;
            if (last && d.blend != last->blend) changes += 1;
            last = &d;
        }
    }
    return m_frames.empty() ? 0 : changes / double(m_frames.size());
}

// Overlapping areas count again each time they are drawn, so the result can exceed 1. An area from
// `coveredArea` is out of 4, hence the quarter: at 1280 x 720 it is 230400 pixels, a half-screen
// triangle of area 2 gives 460800, and two of them make 1 screen.
double RecordedDraws::screensFilledPerFrame() const {
    double pixels = 0;
    for (std::size_t f = 0; f < m_frames.size(); ++f) {
        const std::vector<gfx::ScreenVertex>& v = m_frameVertices[f];
        for (const DrawRecord& d : m_frames[f]) {
            const double quarter = double(d.viewport.width) * double(d.viewport.height) / 4;
            if (d.kind == DrawRecord::Kind::Clear) {
                // Without a scissor the clear fills its whole target, which may be larger than the
                // screen: 2048 x 2048 counts as about 4.55 screens.
                const TargetBox& b =
                    d.scissor ? d.scissorBox : TargetBox{0, 0, m_targets[d.target].width, m_targets[d.target].height};
                pixels += double(b.width) * double(b.height);
                continue;
            }
            for (int i = d.first; i + 2 < d.first + d.vertices; i += 3)
                pixels += coveredArea(v[std::size_t(i)], v[std::size_t(i) + 1], v[std::size_t(i) + 2]) * quarter;
        }
    }
    return m_frames.empty() ? 0 : pixels / double(m_frames.size()) / (double(kScreenWidth) * kScreenHeight);
}

}  // namespace bench
