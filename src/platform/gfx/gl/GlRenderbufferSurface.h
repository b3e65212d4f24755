#pragma once
#include "platform/gfx/gl/GlObject.h"
#include "platform/gfx/gl/GlSurfaceBase.h"

namespace gfx {

class GlRenderbufferSurface : public GlSurfaceBase, public GlObject {
public:
    // A colour buffer (the back buffer, owned by the device; a texture, so that
    // the present can draw it) or a depth buffer (a renderbuffer).
    GlRenderbufferSurface(GlDevice* device, uint32_t width, uint32_t height, Format format, bool ownedByCaller);
    ~GlRenderbufferSurface() override;
    void orphan() override;
    void release() override {
        if (m_ownedByCaller) delete this;
    }
    SurfaceDesc getDesc() const override { return m_desc; }
    Result lockRect(LockedRect&, const Rect*, uint32_t) override { return ERR_INVALIDCALL; }
    Result unlockRect() override { return ERR_INVALIDCALL; }
    GlTarget* target() override { return isDepth() ? nullptr : &m_target; }
    GLuint depthRenderbuffer() const override { return isDepth() ? m_rb : 0; }
    bool depthHasStencil() const override { return m_desc.format == FMT_D24S8; }
    void resize(uint32_t width, uint32_t height);

private:
    bool isDepth() const { return m_desc.format == FMT_D24S8 || m_desc.format == FMT_D16; }
    void allocate();
    SurfaceDesc m_desc;
    GLuint m_rb = 0;
    GlTarget m_target;
    bool m_ownedByCaller;
};

}  // namespace gfx
