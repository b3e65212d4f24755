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
    uint32_t getLength() const override { return uint32_t(shadow_.size()); }
    uint32_t getFVF() const override { return fvf_; }
    Pool getPool() const override { return pool_; }
    Result lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override;
    Result unlock() override;
    GLuint name() const { return vbo_; }

private:
    GLuint vbo_ = 0;
    std::vector<uint8_t> shadow_;
    uint32_t fvf_;
    Pool pool_;
    bool locked_ = false;
    uint32_t lockOffset_ = 0, lockSize_ = 0;
    bool counted_;
};

}  // namespace gfx
