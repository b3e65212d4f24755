#include "platform/gfx/gl/GlRenderbufferSurface.h"

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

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

}  // namespace gfx
