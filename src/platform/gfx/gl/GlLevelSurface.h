#pragma once
#include "platform/gfx/gl/GlSurfaceBase.h"

namespace gfx {

class GlTexture;

// One mip level of a texture, seen as a surface.
class GlLevelSurface : public GlSurfaceBase {
public:
    GlLevelSurface(GlTexture* texture, uint32_t level) : texture_(texture), level_(level) {}
    void release() override {}
    SurfaceDesc getDesc() const override;
    Result lockRect(LockedRect& out, const Rect* area, uint32_t flags) override;
    Result unlockRect() override;
    GlTarget* target() override;

private:
    GlTexture* texture_;
    uint32_t level_;
};

}  // namespace gfx
