/*
 * Builds either a depth renderbuffer or a colour texture with its own framebuffer, chosen by the
 * format alone. The constructor makes the GL names once and allocate() gives them storage, so
 * resize() can run allocate() again and keep the same names. An orphaned surface makes no GL calls
 * when destroyed.
 */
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
    // isDepth() reads m_desc.format, so the format must be stored before this line.
    m_desc.usage = isDepth() ? USAGE_DEPTHSTENCIL : USAGE_RENDERTARGET;
    if (isDepth()) {
        glGenRenderbuffers(1, &m_rb);
    } else {
        glGenTextures(1, &m_target.texture);
        m_device->bindTexture(m_target.texture);
        // Only level 0 gets storage; without this limit a mipmapping filter would find the texture
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenFramebuffers(1, &m_target.fbo);
    }
    allocate();
    // Only surfaces the caller owns are counted, and the destructor tests the same flag to keep
    // the count balanced.
    if (m_ownedByCaller) m_device->defaultPool().add();
}

void GlRenderbufferSurface::allocate() {
    if (isDepth()) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_rb);
        const GLenum internal = m_desc.format == FMT_D24S8 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16;
        glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(m_desc.width), GLsizei(m_desc.height));
        return;
    }
    // The colour buffer is a texture, so that the present can draw it onto the window.
    m_device->bindTexture(m_target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(m_desc.width), GLsizei(m_desc.height), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    m_target.width = m_desc.width;
    m_target.height = m_desc.height;
    m_device->bindFramebuffer(m_target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target.texture, 0);
    // The scissor box also clips glClear, and new storage has undefined contents, so the test goes
    // off to blacken the whole buffer.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlRenderbufferSurface::resize(uint32_t width, uint32_t height) {
    // The old contents are lost: colour comes back black, depth undefined.
    m_desc.width = width;
    m_desc.height = height;
    allocate();
}

GlRenderbufferSurface::~GlRenderbufferSurface() {
    if (m_device) {
        // The device drops its references while the GL names still exist.
        m_device->forget(this);
        if (m_ownedByCaller) m_device->defaultPool().remove();
        if (m_target.fbo) glDeleteFramebuffers(1, &m_target.fbo);
        if (m_target.texture) glDeleteTextures(1, &m_target.texture);
        if (m_rb) glDeleteRenderbuffers(1, &m_rb);
    }
}

void GlRenderbufferSurface::orphan() { GlObject::orphan(); }

}  // namespace gfx
