/*
 * Serves vertex buffer locks from a CPU copy and sends the locked range to GL on unlock. The copy
 * is never read back from GL, so it must hold everything the GL buffer holds.
 */
#include "platform/gfx/gl/GlVertexBuffer.h"

#include <cstring>

#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

GlVertexBuffer::GlVertexBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool)
    : GlObject(device), m_shadow(length, 0), m_fvf(fvf), m_pool(pool), m_counted(pool == POOL_DEFAULT) {
    glGenBuffers(1, &m_vbo);
    m_device->bindArrayBuffer(m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), m_shadow.data(),
                 (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (m_counted) m_device->defaultPool().add();
}

GlVertexBuffer::~GlVertexBuffer() {
    if (m_device) {
        m_device->forget(this);
        if (m_counted) m_device->defaultPool().remove();
        glDeleteBuffers(1, &m_vbo);
    }
}

void GlVertexBuffer::orphan() { GlObject::orphan(); }

Result GlVertexBuffer::lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
    if (!out || m_locked || offset > m_shadow.size()) return ERR_INVALIDCALL;
    // Size 0 means everything from the offset on: offset 40 in 100 bytes locks 60.
    if (size == 0) size = uint32_t(m_shadow.size()) - offset;
    // Subtracting avoids the 32-bit wrap that offset + size could cause; the offset check above
    // keeps the difference from going below zero.
    if (size > m_shadow.size() - offset) return ERR_INVALIDCALL;
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = (flags & LOCK_READONLY) ? 0 : size;
    *out = m_shadow.data() + offset;
    return OK;
}

Result GlVertexBuffer::unlock() {
    if (!m_locked) return ERR_INVALIDCALL;
    m_locked = false;
    // Read-only locks recorded size 0, so they send nothing.
    if (m_device && m_lockSize) {
        m_device->bindArrayBuffer(m_vbo);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(m_lockOffset), GLsizeiptr(m_lockSize),
                        m_shadow.data() + m_lockOffset);
    }
    return OK;
}

}  // namespace gfx
