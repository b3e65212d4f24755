/*
 * Holds back a depth or stencil clear as one pending record until a depth-testing draw needs it,
 * and remembers the cleared depth so that read-only draws can skip the test. clear fills both
 * records, testIsMoot answers from the remembered depth, and beforeDepthDraw makes the pending
 * clear through flush. A draw must ask testIsMoot first, since beforeDepthDraw may drop the known
 * value. A zero renderbuffer name marks either record as empty.
 */
#include "platform/gfx/gl/DeferredDepthClear.h"

#include <algorithm>

#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

void DeferredDepthClear::clear(GLuint rb, GLenum point, GLbitfield bits, float z, GLint stencil, const Viewport& v) {
    const Area area = areaOf(v);
    // A clear over less, or of fewer buffers, leaves part of the held one to show.
    if (m_pendingRb && (m_pendingRb != rb || !area.contains(m_pendingArea) || (m_pendingBits & ~bits))) flush();
    m_pendingRb = rb;
    m_pendingPoint = point;
    m_pendingBits = bits;
    m_pendingZ = std::clamp(z, 0.0f, 1.0f);
    m_pendingStencil = stencil;
    m_pendingArea = area;
    if (bits & GL_DEPTH_BUFFER_BIT) {
        m_knownRb = rb;
        m_knownZ = m_pendingZ;
        m_knownArea = area;
    }
}

// Fragments stay within the viewport and, depth clamping off, within its depth
// range. Only the non-strict comparisons are trusted: a stored depth is rounded.
bool DeferredDepthClear::testIsMoot(GLuint rb, const Viewport& v, uint32_t func, bool writes) const {
    // OpenGL writes no depth while the test is disabled, so a draw that writes depth needs the
    // test kept on.
    if (writes || !rb || m_knownRb != rb || !m_knownArea.contains(areaOf(v))) return false;
    // The range may run backwards, so it is put in order first. With 0 to 1 and a clear to 1,
    // LESSEQUAL passes as 1 <= 1.
    const float lo = std::clamp(std::min(v.minZ, v.maxZ), 0.0f, 1.0f);
    const float hi = std::clamp(std::max(v.minZ, v.maxZ), 0.0f, 1.0f);
    switch (func) {
        case CMP_ALWAYS:
            return true;
        case CMP_LESSEQUAL:
            return hi <= m_knownZ;
        case CMP_GREATEREQUAL:
            return lo >= m_knownZ;
        default:
            return false;
    }
}

void DeferredDepthClear::beforeDepthDraw(GLuint rb, bool writes) {
    if (m_pendingRb == rb) flush();
    if (writes && m_knownRb == rb) m_knownRb = 0;
}

void DeferredDepthClear::flush() {
    if (!m_pendingRb) return;
    if (!m_fbo) glGenFramebuffers(1, &m_fbo);
    m_device.bindFramebuffer(m_fbo);
    if (m_attached != m_pendingRb || m_attachedPoint != m_pendingPoint) {
        if (m_attached) glFramebufferRenderbuffer(GL_FRAMEBUFFER, m_attachedPoint, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, m_pendingPoint, GL_RENDERBUFFER, m_pendingRb);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        m_attached = m_pendingRb;
        m_attachedPoint = m_pendingPoint;
    }
    const Area& a = m_pendingArea;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(a.x), GLint(a.y), GLsizei(a.width), GLsizei(a.height));
    // glClear obeys the write masks, and an earlier read-only draw may have turned the depth mask
    // off.
    glDepthMask(GL_TRUE);
    glClearDepth(m_pendingZ);
    glStencilMask(0xFF);
    glClearStencil(m_pendingStencil);
    glClear(m_pendingBits);
    glDisable(GL_SCISSOR_TEST);
    // Only the pending record ends; the known depth still holds.
    m_pendingRb = 0;
}

void DeferredDepthClear::forget(GLuint rb) {
    if (m_pendingRb == rb) m_pendingRb = 0;
    if (m_knownRb == rb) m_knownRb = 0;
    if (m_attached == rb && m_fbo) {
        m_device.bindFramebuffer(m_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, m_attachedPoint, GL_RENDERBUFFER, 0);
        m_attached = 0;
    }
}

void DeferredDepthClear::release() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    m_fbo = 0;
    m_attached = m_pendingRb = m_knownRb = 0;
}

}  // namespace gfx
