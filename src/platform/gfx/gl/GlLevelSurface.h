#pragma once
#include "platform/gfx/gl/GlSurfaceBase.h"

namespace gfx {

class GlTexture;

// One mip level of a texture, seen as a surface.
class GlLevelSurface : public GlSurfaceBase {
public:
    GlLevelSurface(GlTexture* texture, uint32_t level) : m_texture(texture), m_level(level) {}
    void release() override {}
    SurfaceDesc getDesc() const override;
    Result lockRect(LockedRect& out, const Rect* area, uint32_t flags) override;
    Result unlockRect() override;
    GlTarget* target() override;

private:
    GlTexture* m_texture;
    uint32_t m_level;
};

}  // namespace gfx
