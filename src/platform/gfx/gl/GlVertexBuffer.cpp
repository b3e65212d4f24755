#include "platform/gfx/gl/GlVertexBuffer.h"

#include <cstring>

#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

GlVertexBuffer::GlVertexBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool)
    : GlObject(device), shadow_(length, 0), fvf_(fvf), pool_(pool), counted_(pool == POOL_DEFAULT) {
    glGenBuffers(1, &vbo_);
    device_->bindArrayBuffer(vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), shadow_.data(),
                 (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (counted_) device_->defaultPool().add();
}

GlVertexBuffer::~GlVertexBuffer() {
    if (device_) {
        device_->forget(this);
        if (counted_) device_->defaultPool().remove();
        glDeleteBuffers(1, &vbo_);
    }
}

void GlVertexBuffer::orphan() { GlObject::orphan(); }

Result GlVertexBuffer::lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
    if (!out || locked_ || offset > shadow_.size()) return ERR_INVALIDCALL;
    if (size == 0) size = uint32_t(shadow_.size()) - offset;
    if (size > shadow_.size() - offset) return ERR_INVALIDCALL;
    locked_ = true;
    lockOffset_ = offset;
    lockSize_ = (flags & LOCK_READONLY) ? 0 : size;
    *out = shadow_.data() + offset;
    return OK;
}

Result GlVertexBuffer::unlock() {
    if (!locked_) return ERR_INVALIDCALL;
    locked_ = false;
    if (device_ && lockSize_) {
        device_->bindArrayBuffer(vbo_);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(lockOffset_), GLsizeiptr(lockSize_), shadow_.data() + lockOffset_);
    }
    return OK;
}

}  // namespace gfx
