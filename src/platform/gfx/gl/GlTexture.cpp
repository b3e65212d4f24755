#include "platform/gfx/gl/GlTexture.h"

#include <cstring>

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlCommon.h"
#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

GlTexture::GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                     Pool pool, bool s3tc)
    : GlObject(device), format_(format), pool_(pool), usage_(usage), s3tc_(s3tc) {
    if (levels == 0) {
        levels = 1;
        for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++levels;
    }
    glGenTextures(1, &tex_);
    device_->bindTexture(tex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const GlPixel px = glPixelOf(format);
    if (px.alphaOne) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    for (uint32_t i = 0; i < levels; ++i) {
        Level l;
        l.width = std::max(1u, width >> i);
        l.height = std::max(1u, height >> i);
        l.surface = std::make_unique<GlLevelSurface>(this, i);
        if (isCompressed(format)) {
            l.staging.assign(size_t(rowPitch(format, l.width)) * storageRows(format, l.height), 0);
            if (s3tc_) {
                glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), compressedInternal(format), GLsizei(l.width),
                                       GLsizei(l.height), 0, GLsizei(l.staging.size()), l.staging.data());
            } else {
                glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            }
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        }
        levels_.push_back(std::move(l));
    }
    if (!isCompressed(format) && !(usage & USAGE_RENDERTARGET)) {
        // New textures hold transparent black, as the device this replaces gives them.
        std::vector<uint32_t> zero(size_t(levels_[0].width) * levels_[0].height, 0);
        for (uint32_t i = 0; i < levels; ++i)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(levels_[i].width), GLsizei(levels_[i].height),
                            GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zero.data());
    }
    if (usage & USAGE_RENDERTARGET) {
        target_.width = width;
        target_.height = height;
        glGenFramebuffers(1, &target_.fbo);
        device_->bindFramebuffer(target_.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
        // Render targets start cleared to transparent black.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (pool == POOL_DEFAULT) device_->defaultPool().add();
}

GlTexture::~GlTexture() {
    if (device_) {
        device_->forget(this);
        if (pool_ == POOL_DEFAULT) device_->defaultPool().remove();
        if (target_.fbo) glDeleteFramebuffers(1, &target_.fbo);
        glDeleteTextures(1, &tex_);
    }
}

void GlTexture::orphan() { GlObject::orphan(); }
void GlTexture::release() { delete this; }

SurfaceDesc GlTexture::getLevelDesc(uint32_t level) const {
    SurfaceDesc d;
    if (level >= levels_.size()) return d;
    d.width = levels_[level].width;
    d.height = levels_[level].height;
    d.format = format_;
    d.pool = pool_;
    d.usage = usage_;
    d.type = RTYPE_TEXTURE;
    return d;
}

Result GlTexture::getSurfaceLevel(uint32_t level, Surface** out) {
    if (!out || level >= levels_.size()) return ERR_INVALIDCALL;
    *out = levels_[level].surface.get();
    return OK;
}

Result GlTexture::lockRect(uint32_t level, LockedRect& out, const Rect* area, uint32_t flags) {
    if (!device_ || level >= levels_.size() || (usage_ & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    Level& l = levels_[level];
    if (l.locked) return ERR_INVALIDCALL;
    const SurfaceDesc d = getLevelDesc(level);
    const uint32_t pitch = rowPitch(format_, l.width);
    size_t offset;
    if (Result r = lockOffset(d, pitch, area, offset); failed(r)) return r;
    if (!isCompressed(format_)) {
        l.staging.resize(size_t(pitch) * l.height);
        if (!(flags & LOCK_DISCARD)) {
            const GlPixel px = glPixelOf(format_);
            device_->bindTexture(tex_);
            glGetTexImage(GL_TEXTURE_2D, GLint(level), px.format, px.type, l.staging.data());
        }
    }
    l.locked = true;
    l.readOnly = (flags & LOCK_READONLY) != 0;
    l.lockArea = area ? *area : Rect{0, 0, int32_t(l.width), int32_t(l.height)};
    out.pitch = int32_t(pitch);
    out.bits = l.staging.data() + offset;
    return OK;
}

Result GlTexture::unlockRect(uint32_t level) {
    if (level >= levels_.size() || !levels_[level].locked) return ERR_INVALIDCALL;
    Level& l = levels_[level];
    l.locked = false;
    if (!l.readOnly && device_) upload(level, l.lockArea);
    if (!isCompressed(format_)) {
        l.staging.clear();
        l.staging.shrink_to_fit();
    }
    return OK;
}

void GlTexture::upload(uint32_t level, const Rect& area) {
    Level& l = levels_[level];
    device_->bindTexture(tex_);
    if (isCompressed(format_)) {
        if (s3tc_) {
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), compressedInternal(format_), GLsizei(l.width),
                                   GLsizei(l.height), 0, GLsizei(l.staging.size()), l.staging.data());
        } else {
            // No S3TC in the driver: decode in software.
            std::vector<uint32_t> px(size_t(l.width) * l.height);
            decodeBlocks(format_, l.staging.data(), l.width, l.height, px.data());
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        }
        return;
    }
    const GlPixel px = glPixelOf(format_);
    const uint32_t bpp = bytesPerPixel(format_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l.width));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), area.left, area.top, area.right - area.left, area.bottom - area.top,
                    px.format, px.type, l.staging.data() + size_t(area.top) * l.width * bpp + size_t(area.left) * bpp);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace gfx
