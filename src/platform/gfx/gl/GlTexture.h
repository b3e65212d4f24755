#pragma once
#include <memory>
#include <vector>

#include "platform/gfx/gl/GlLevelSurface.h"
#include "platform/gfx/gl/GlObject.h"

namespace gfx {

class GlTexture : public Texture, public GlObject {
public:
    GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
              Pool pool, bool s3tc);
    ~GlTexture() override;
    void orphan() override;
    void release() override;
    SurfaceDesc getLevelDesc(uint32_t level) const override;
    uint32_t getLevelCount() const override { return uint32_t(m_levels.size()); }
    Result getSurfaceLevel(uint32_t level, Surface** out) override;
    Result lockRect(uint32_t level, LockedRect& out, const Rect* area, uint32_t flags) override;
    Result unlockRect(uint32_t level) override;

    GLuint name() const { return m_tex; }
    GlTarget* target() { return (m_usage & USAGE_RENDERTARGET) ? &m_target : nullptr; }
    // Sampler parameters last applied to this texture.
    uint32_t appliedMag = ~0U, appliedMin = ~0U, appliedU = ~0U, appliedV = ~0U, appliedAniso = ~0U;

private:
    struct Level {
        uint32_t width, height;
        std::vector<uint8_t> staging;  // while locked; compressed levels keep their blocks here
        bool locked = false;
        bool readOnly = false;
        bool areaOnly = false;  // the staging holds just the locked area, rows packed
        Rect lockArea;
        std::unique_ptr<GlLevelSurface> surface;
    };
    void upload(uint32_t level, const Rect& area);
    // Gives the level the device's staging buffer, at least bytes long.
    void stage(Level& l, size_t bytes);

    GLuint m_tex = 0;
    Format m_format;
    Pool m_pool;
    uint32_t m_usage;
    bool m_s3tc;
    std::vector<Level> m_levels;
    GlTarget m_target;
};

}  // namespace gfx
