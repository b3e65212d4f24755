/*
 * Passes surface calls on to a texture with the held level number; only level 0 gives a render
 * target, other levels give null.
 */
#include "platform/gfx/gl/GlLevelSurface.h"

#include "platform/gfx/gl/GlTexture.h"

namespace gfx {

SurfaceDesc GlLevelSurface::getDesc() const { return m_texture->getLevelDesc(m_level); }
Result GlLevelSurface::lockRect(LockedRect& out, const Rect* area, uint32_t flags) {
    return m_texture->lockRect(m_level, out, area, flags);
}
Result GlLevelSurface::unlockRect() { return m_texture->unlockRect(m_level); }
GlTarget* GlLevelSurface::target() { return m_level == 0 ? m_texture->target() : nullptr; }

}  // namespace gfx
