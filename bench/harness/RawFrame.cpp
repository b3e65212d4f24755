/*
 * Draws benchmark frames with direct OpenGL calls. Setup builds a program, a frame target, a
 * vertex array and textures; a frame then runs `begin`, `stream` or `write` where vertices change,
 * `draw`, and `end`. The constructor, the destructor, `addTexture` and `upload` switch to the raw
 * context and back to the device themselves. The frame calls do not switch, so the raw context
 * must already be current for them. Blend state is set once in the constructor and relied on from
 * then on, and `m_capacity` carries the buffer's size from `upload` or `stream` to `write`.
 */
#include "harness/RawFrame.h"

#include <cstdio>
#include <string>

#include "harness/BenchWindow.h"
#include "platform/gfx/Image.h"

namespace bench {

namespace {

constexpr int kFrameSize = 2048, kWidth = 1280, kHeight = 720;

const char* const kFragmentShader =
    "#version 330 core\nin vec2 vt; in vec4 vc; uniform sampler2D s; out vec4 o;"
    "void main(){ o = texture(s, vt) * vc; }";

// Pixel positions gain half a pixel and have y flipped, so y counts down from the top: (0, 0)
// gives n = (-0.9992, -0.9986) and lands at (-0.9992, 0.9986). Both input types work because the
// shader reads p.xy alone.
std::string vertexShader(RawFrame::Layout layout) {
    const char* position = layout == RawFrame::Layout::Screen ? "vec4" : "vec3";
    return std::string("#version 330 core\nlayout(location=0) in ") + position +
           " p; layout(location=1) in vec4 c;"
           "layout(location=2) in vec2 t; out vec2 vt; out vec4 vc;"
           "void main(){ vt=t; vc=c; vec2 n=(p.xy+0.5)/vec2(1280.0,720.0)*2.0-1.0;"
           " gl_Position=vec4(n.x,-n.y,0.0,1.0);}";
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

RawFrame::RawFrame(BenchWindow& window, Layout layout) : m_window(window), m_layout(layout) {
    m_window.useRaw();
    const std::string vs = vertexShader(layout);
    m_program = glCreateProgram();
    const GLuint v = compile(GL_VERTEX_SHADER, vs.c_str()), f = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(m_program, v);
    glAttachShader(m_program, f);
    glLinkProgram(m_program);
    // The program keeps its attached shaders alive, so these deletes take effect when the program
    // itself is deleted.
    glDeleteShader(v);
    glDeleteShader(f);

    glGenTextures(1, &m_target);
    glBindTexture(GL_TEXTURE_2D, m_target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kFrameSize, kFrameSize, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    // The texture has level 0 alone; capping the level makes it complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);

    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const auto s = GLsizei(stride());
    // The colour follows the position and the texture coordinates follow the colour's four bytes:
    // offsets 16 and 20 of 28 for Screen, 12 and 16 of 24 for Plain. `stride` has to agree with
    // these numbers.
    const std::size_t position = layout == Layout::Screen ? 16 : 12;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, layout == Layout::Screen ? 4 : 3, GL_FLOAT, GL_FALSE, s, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(position));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(position + 4));

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glUseProgram(m_program);
    m_window.useDevice();
}

RawFrame::~RawFrame() {
    // Object names belong to a context, so the raw one must be current before they are deleted.
    m_window.useRaw();
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteTextures(1, &m_target);
    if (!m_textures.empty()) glDeleteTextures(GLsizei(m_textures.size()), m_textures.data());
    glDeleteProgram(m_program);
    m_window.useDevice();
}

std::size_t RawFrame::stride() const { return m_layout == Layout::Screen ? 28 : 24; }

GLuint RawFrame::addTexture(const uint32_t* pixels, int width, int height) {
    m_window.useRaw();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    m_textures.push_back(tex);
    m_window.useDevice();
    return tex;
}

GLuint RawFrame::addPng(const std::vector<uint8_t>& png) {
    gfx::DecodedImage img;
    if (gfx::failed(gfx::decodePng(png.data(), png.size(), img, nullptr)))
        std::fprintf(stderr, "raw texture: not a PNG\n");
    return addTexture(reinterpret_cast<const uint32_t*>(img.data.data()), int(img.width), int(img.height));
}

void RawFrame::upload(const void* vertices, std::size_t bytes) {
    m_window.useRaw();
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // The vertex array refers to the buffer by name, so giving it a new store of another size
    // leaves the attribute pointers valid.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, vertices ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    m_capacity = bytes;
    m_window.useDevice();
}

void RawFrame::begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, kWidth, kHeight);
    // The clear reaches the screen's area only, as the game's does: glClear
    // ignores the viewport, and the whole target is four times the screen.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(m_program);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
}

void RawFrame::stream(const void* vertices, std::size_t bytes) {
    // Works on whatever GL_ARRAY_BUFFER is bound, which is m_vbo after `begin`.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STREAM_DRAW);
    m_capacity = bytes;
}

void RawFrame::write(std::size_t offset, const void* vertices, std::size_t bytes) {
    // A write may end exactly at the capacity. With 168 bytes (six Screen vertices), 84 bytes at
    // offset 84 fit, while 84 at offset 112 would reach 196 and are dropped with a message.
    if (offset + bytes > m_capacity) {
        std::fprintf(stderr, "raw frame: a write past the buffer\n");
        return;
    }
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), vertices);
}

void RawFrame::draw(GLuint texture, int firstVertex, int vertexCount) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLES, firstVertex, vertexCount);
}

void RawFrame::end() {
    // The draw binding alone moves to the window. m_fbo stays bound for reading since `begin`,
    // which makes it the source of the blit.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(m_window.window());
    glFinish();
}

}  // namespace bench
