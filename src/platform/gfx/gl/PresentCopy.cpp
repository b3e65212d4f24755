/*
 * Draws a rectangle of a texture over the whole window with one small program. initialise builds
 * the program, an empty vertex array and two samplers, and must succeed before draw is called;
 * release deletes them all. draw sets the GL state it depends on itself and does not restore it.
 */
#include "platform/gfx/gl/PresentCopy.h"

#include "platform/gfx/gl/GlCommon.h"

namespace gfx {

namespace {

// The four corners of the window as a strip; `source` is the rectangle read,
// in texture coordinates (left, top, right, bottom).
const char* const kVertexShader = R"(#version 330 core
uniform vec4 source;
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = vec2(mix(source.x, source.z, corner.x), mix(source.w, source.y, corner.y));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A scaled frame is sampled between texels: the edge texels' centres bound it,
// so that nothing beside the rectangle read bleeds into the window's edges.
const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D frame;
uniform vec4 bounds;
in vec2 uv;
out vec4 color;
void main() { color = vec4(texture(frame, clamp(uv, bounds.xy, bounds.zw)).rgb, 1.0); }
)";

// Neither filter passed in uses mipmaps, so the base level alone is read.
GLuint makeSampler(GLint filter) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return s;
}

}  // namespace

bool PresentCopy::initialise(std::string* error) {
    std::string log;
    const GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader, 0, &log);
    // Each step runs only if the one before gave a name, so a failure anywhere ends with program 0
    // and its message in the log.
    const GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, kFragmentShader, 0, &log) : 0;
    m_program = fs ? linkProgram(vs, fs, &log) : 0;
    // The linked program no longer needs the shader objects, and a failed link has no use for them
    // either.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!m_program) {
        if (error) *error = "present shader: " + log;
        return false;
    }
    m_source = glGetUniformLocation(m_program, "source");
    m_bounds = glGetUniformLocation(m_program, "bounds");
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "frame"), 0);
    glUseProgram(0);
    // The corners come from the vertex number: an empty vertex array.
    glGenVertexArrays(1, &m_vao);
    m_nearest = makeSampler(GL_NEAREST);
    m_linear = makeSampler(GL_LINEAR);
    return true;
}

void PresentCopy::release() {
    if (m_program) glDeleteProgram(m_program);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    if (m_nearest) glDeleteSamplers(1, &m_nearest);
    if (m_linear) glDeleteSamplers(1, &m_linear);
    // Zeroed names make a second release do nothing.
    m_program = m_vao = m_nearest = m_linear = 0;
}

void PresentCopy::draw(GLuint texture, uint32_t texWidth, uint32_t texHeight, const Rect& from, int width, int height) {
    // Compares sizes only: a 640x480 rectangle anywhere in the texture counts as unscaled in a
    // 640x480 window.
    const bool unscaled = from.right - from.left == width && from.bottom - from.top == height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Scissor, blending, depth, culling and colour mask could each cut or alter the quad if left
    // as the last draw had them.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(m_program);
    const float w = float(texWidth), h = float(texHeight);
    // Pixels become texture coordinates: 640x480 from the corner of a 1024x512 texture ends at
    // 0.625, 0.9375. The vertex shader swaps top and bottom, as row 0 is the frame's top but GL's
    // window starts at the bottom.
    glUniform4f(m_source, float(from.left) / w, float(from.top) / h, float(from.right) / w, float(from.bottom) / h);
    // Half a texel inside each edge: in that example x stays between 0.5 / 1024 and 639.5 / 1024,
    // so linear filtering never mixes in column 640.
    glUniform4f(m_bounds, (float(from.left) + 0.5f) / w, (float(from.top) + 0.5f) / h, (float(from.right) - 0.5f) / w,
                (float(from.bottom) - 0.5f) / h);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A bound sampler object overrides the texture's own filter and wrap settings, which stay
    // unchanged.
    glBindSampler(0, unscaled ? m_nearest : m_linear);
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Unit 0 goes back to using each texture's own parameters.
    glBindSampler(0, 0);
}

}  // namespace gfx
