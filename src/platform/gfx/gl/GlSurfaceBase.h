#pragma once
#include <epoxy/gl.h>

#include "platform/gfx/Device.h"

namespace gfx {

// A surface that can be a render target: its framebuffer and size.
struct GlTarget {
    GLuint fbo = 0;
    // The texture whose level 0 the framebuffer draws into: the present samples it.
    GLuint texture = 0;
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

}  // namespace gfx
