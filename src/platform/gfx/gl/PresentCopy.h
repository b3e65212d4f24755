#pragma once
// The frame's way onto the window: a quad drawn with a small program of our
// own. The driver's framebuffer blit would do the same, but a software driver
// compiles its built-in blit shaders anew in every process (some 60 ms before
// the first frame shows), while a program of ours is kept in the driver's
// shader cache from one run to the next.
#include <epoxy/gl.h>

#include <string>

#include "platform/gfx/Types.h"

namespace gfx {

class PresentCopy {
public:
    PresentCopy() = default;
    PresentCopy(const PresentCopy&) = delete;
    PresentCopy& operator=(const PresentCopy&) = delete;

    // Builds the program; the device's context must be current.
    bool initialise(std::string* error);
    // Deletes what initialise made; the context must be current.
    void release();

    // Draws `from` of a texture (texWidth x texHeight, row 0 at y = 0) over the
    // whole of the window's drawable (width x height), turned upright, sampled
    // at points when the sizes match and linearly when the frame is scaled.
    // Leaves the program, the vertex array, the texture and the sampler of unit
    // 0 bound to its own: the caller forgets its bindings afterwards.
    void draw(GLuint texture, uint32_t texWidth, uint32_t texHeight, const Rect& from, int width, int height);

private:
    GLuint m_program = 0, m_vao = 0, m_nearest = 0, m_linear = 0;
    GLint m_source = -1, m_bounds = -1;
};

}  // namespace gfx
