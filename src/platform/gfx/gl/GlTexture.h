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
    uint32_t getLevelCount() const override { return uint32_t(levels_.size()); }
    Result getSurfaceLevel(uint32_t level, Surface** out) override;
    Result lockRect(uint32_t level, LockedRect& out, const Rect* area, uint32_t flags) override;
    Result unlockRect(uint32_t level) override;

    GLuint name() const { return tex_; }
    GlTarget* target() { return (usage_ & USAGE_RENDERTARGET) ? &target_ : nullptr; }
    // Sampler parameters last applied to this texture.
    uint32_t appliedMag = ~0U, appliedMin = ~0U, appliedU = ~0U, appliedV = ~0U, appliedAniso = ~0U;

private:
    struct Level {
        uint32_t width, height;
        std::vector<uint8_t> staging;  // while locked; compressed levels keep their blocks here
        bool locked = false;
        bool readOnly = false;
        Rect lockArea;
        std::unique_ptr<GlLevelSurface> surface;
    };
    void upload(uint32_t level, const Rect& area);

    GLuint tex_ = 0;
    Format format_;
    Pool pool_;
    uint32_t usage_;
    bool s3tc_;
    std::vector<Level> levels_;
    GlTarget target_;
};

}  // namespace gfx
