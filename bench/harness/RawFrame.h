#pragma once
// The plain baseline a drawing benchmark is measured against: the same quads
// drawn by a minimal OpenGL loop in the raw context. A frame clears a 1280 x 720
// area of its own 2048 x 2048 frame target, draws with one small program (texture
// times vertex colour, source-alpha blending), then copies the frame onto the
// window and swaps it, as the game composes and presents, and waits for OpenGL.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

class BenchWindow;

class RawFrame {
public:
    // The vertex layout: the pre-transformed ScreenVertex (x, y, z, rhw, colour,
    // u, v) or the Vertex3D the widgets use (x, y, z, colour, u, v).
    enum class Layout { Screen, Plain };

    RawFrame(BenchWindow& window, Layout layout);
    ~RawFrame();
    RawFrame(const RawFrame&) = delete;
    RawFrame& operator=(const RawFrame&) = delete;

    // A texture from B8G8R8A8 pixels or from PNG bytes, sampled at points as the
    // game samples while it draws into its frame.
    GLuint addTexture(const uint32_t* pixels, int width, int height);
    GLuint addPng(const std::vector<uint8_t>& png);
    // Fills the vertex buffer once, for quads that do not change between frames;
    // without vertices it only sizes the buffer for `write`.
    void upload(const void* vertices, std::size_t bytes);

    // Binds the frame target and clears it.
    void begin();
    // Streams this frame's vertices (the buffer orphaned, then filled).
    void stream(const void* vertices, std::size_t bytes);
    // Writes part of the buffer, for quads uploaded run by run.
    void write(std::size_t offset, const void* vertices, std::size_t bytes);
    void draw(GLuint texture, int firstVertex, int vertexCount);
    // Copies the frame onto the window, swaps it and waits for OpenGL.
    void end();

    std::size_t stride() const;

private:
    BenchWindow& m_window;
    Layout m_layout;
    GLuint m_program = 0, m_target = 0, m_fbo = 0, m_vao = 0, m_vbo = 0;
    std::size_t m_capacity = 0;
    std::vector<GLuint> m_textures;
};

}  // namespace bench
