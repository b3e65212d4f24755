/*
 * Declares a vertex buffer made of a GL buffer and a CPU copy of equal length, where one lock at a
 * time may be open.
 */
#pragma once
#include <epoxy/gl.h>

#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlObject.h"

namespace gfx {

class GlVertexBuffer : public VertexBuffer, public GlObject {
public:
    GlVertexBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool);
    ~GlVertexBuffer() override;
    void orphan() override;
    void release() override { delete this; }
    uint32_t getLength() const override { return uint32_t(m_shadow.size()); }
    uint32_t getFVF() const override { return m_fvf; }
    Pool getPool() const override { return m_pool; }
    Result lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override;
    Result unlock() override;
    GLuint name() const { return m_vbo; }

private:
    GLuint m_vbo = 0;
    // Sized once by the constructor. Its size is the buffer's length, and pointers from lock point
    // into it.
    std::vector<uint8_t> m_shadow;
    uint32_t m_fvf;
    Pool m_pool;
    bool m_locked = false;
    // The range unlock will send; a size of 0 means nothing to send.
    uint32_t m_lockOffset = 0, m_lockSize = 0;
    bool m_counted;
};

}  // namespace gfx
