#include "platform/gfx/gl/GlLevelSurface.h"

#include "platform/gfx/gl/GlTexture.h"

namespace gfx {

SurfaceDesc GlLevelSurface::getDesc() const { return texture_->getLevelDesc(level_); }
Result GlLevelSurface::lockRect(LockedRect& out, const Rect* area, uint32_t flags) {
    return texture_->lockRect(level_, out, area, flags);
}
Result GlLevelSurface::unlockRect() { return texture_->unlockRect(level_); }
GlTarget* GlLevelSurface::target() { return level_ == 0 ? texture_->target() : nullptr; }

}  // namespace gfx
