#include "platform/gfx/gl/GlRenderbufferSurface.h"

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

GlRenderbufferSurface::GlRenderbufferSurface(GlDevice* device, uint32_t width, uint32_t height, Format format,
                                             bool ownedByCaller)
    : GlObject(device), m_ownedByCaller(ownedByCaller) {
    m_desc.width = width;
    m_desc.height = height;
    m_desc.format = format;
    m_desc.pool = POOL_DEFAULT;
    m_desc.usage = isDepth() ? USAGE_DEPTHSTENCIL : USAGE_RENDERTARGET;
    glGenRenderbuffers(1, &m_rb);
    if (!isDepth()) glGenFramebuffers(1, &m_target.fbo);
    allocate();
    if (m_ownedByCaller) m_device->defaultPool().add();
}

void GlRenderbufferSurface::allocate() {
    glBindRenderbuffer(GL_RENDERBUFFER, m_rb);
    const GLenum internal = m_desc.format == FMT_D24S8 ? GL_DEPTH24_STENCIL8
                            : m_desc.format == FMT_D16 ? GL_DEPTH_COMPONENT16
                                                       : GL_RGBA8;
    glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(m_desc.width), GLsizei(m_desc.height));
    if (!isDepth()) {
        m_target.width = m_desc.width;
        m_target.height = m_desc.height;
        m_device->bindFramebuffer(m_target.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_rb);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void GlRenderbufferSurface::resize(uint32_t width, uint32_t height) {
    m_desc.width = width;
    m_desc.height = height;
    allocate();
}

GlRenderbufferSurface::~GlRenderbufferSurface() {
    if (m_device) {
        m_device->forget(this);
        if (m_ownedByCaller) m_device->defaultPool().remove();
        if (m_target.fbo) glDeleteFramebuffers(1, &m_target.fbo);
        glDeleteRenderbuffers(1, &m_rb);
    }
}

void GlRenderbufferSurface::orphan() { GlObject::orphan(); }

}  // namespace gfx
