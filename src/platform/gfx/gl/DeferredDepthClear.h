#pragma once
// Depth and stencil clears held back until a draw can see them, and what is
// known of the depth left by the last clear.
//
// The 2D screens clear the frame's depth buffer every frame and then draw with
// the depth test on, writes off, against that cleared depth: a test every
// fragment passes. While the depth holds nothing but a cleared value over the
// viewport and a draw does not write depth, the test is left off; the clear
// itself is made only when a draw reads or writes depth after all. The device
// tests no stencil, so the stencil part only ever rides along with the depth.
#include <epoxy/gl.h>

#include <cstdint>

#include "platform/gfx/Types.h"

namespace gfx {

class GlDevice;

class DeferredDepthClear {
public:
    explicit DeferredDepthClear(GlDevice& device) : m_device(device) {}
    DeferredDepthClear(const DeferredDepthClear&) = delete;
    DeferredDepthClear& operator=(const DeferredDepthClear&) = delete;

    // Records a clear of `bits` (GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT) over
    // the area of `v` on the depth renderbuffer `rb` (attached at `point`).
    void clear(GLuint rb, GLenum point, GLbitfield bits, float z, GLint stencil, const Viewport& v);
    // Whether a draw on `rb` over `v` with the depth function `func` and depth
    // writes `writes` gives the same picture without the depth test.
    bool testIsMoot(GLuint rb, const Viewport& v, uint32_t func, bool writes) const;
    // Makes the held clear of `rb` before a draw that tests or writes its depth;
    // `writes` drops what is known of it. Leaves the framebuffer binding to the caller.
    void beforeDepthDraw(GLuint rb, bool writes);
    // The renderbuffer is going away.
    void forget(GLuint rb);
    // Deletes the framebuffer (the context current).
    void release();

private:
    struct Area {
        uint32_t x = 0, y = 0, width = 0, height = 0;
        bool contains(const Area& a) const {
            return a.x >= x && a.y >= y && a.x + a.width <= x + width && a.y + a.height <= y + height;
        }
    };
    static Area areaOf(const Viewport& v) { return {v.x, v.y, v.width, v.height}; }
    void flush();

    GlDevice& m_device;
    GLuint m_fbo = 0;  // a depth-only framebuffer for the held clear
    GLuint m_attached = 0;
    GLenum m_attachedPoint = 0;

    // The held clear.
    GLuint m_pendingRb = 0;
    GLenum m_pendingPoint = 0;
    GLbitfield m_pendingBits = 0;
    float m_pendingZ = 1.0f;
    GLint m_pendingStencil = 0;
    Area m_pendingArea;

    // The depth the last clear left, while no draw has written depth since.
    GLuint m_knownRb = 0;
    float m_knownZ = 1.0f;
    Area m_knownArea;
};

}  // namespace gfx
