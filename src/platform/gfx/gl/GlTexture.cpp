/*
 * Keeps 2D textures in GL and lets callers write them through lock and unlock. lockRect hands out
 * CPU memory for a level, and unlockRect passes it to upload unless the lock was read-only.
 * Uncompressed levels borrow the device's staging buffer between those two calls, while compressed
 * levels keep their blocks in memory for the texture's whole life. The constructor gives each
 * level its storage and render targets a framebuffer too. The destructor, lockRect and unlockRect
 * test the device pointer before they touch GL.
 */
#include "platform/gfx/gl/GlTexture.h"

#include <cstring>

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlCommon.h"
#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

namespace {

// Every context of the program runs on the same driver: asked once.
bool canClearTextures() {
    static const bool can = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_clear_texture");
    return can;
}

}  // namespace

GlTexture::GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                     Pool pool, bool s3tc)
    : GlObject(device), m_format(format), m_pool(pool), m_usage(usage), m_s3tc(s3tc) {
    // Zero levels asks for the full chain, halving the longer side down to 1: 256x64 gives 9
    // levels.
    if (levels == 0) {
        levels = 1;
        for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++levels;
    }
    glGenTextures(1, &m_tex);
    m_device->bindTexture(m_tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Only level 0 is sampled. GL's default maximum would demand a complete chain as soon as a
    // mipmapping filter is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const GlPixel px = glPixelOf(format);
    // Sampling returns an alpha of 1 whatever the texel stores, so the transparent black filled in
    // below still reads as opaque here.
    if (px.alphaOne) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    for (uint32_t i = 0; i < levels; ++i) {
        Level l;
        // The shorter side reaches 0 before the longer one does: level 7 of 256x64 would be 2x0,
        // and is kept at 2x1.
        l.width = std::max(1u, width >> i);
        l.height = std::max(1u, height >> i);
        l.surface = std::make_unique<GlLevelSurface>(this, i);
        if (isCompressed(format)) {
            // These blocks stay for the life of the texture. A later lock hands them out without
            // asking GL, so they must match what was last uploaded.
            l.staging.assign(size_t(rowPitch(format, l.width)) * storageRows(format, l.height), 0);
            if (m_s3tc) {
                glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), compressedInternal(format), GLsizei(l.width),
                                       GLsizei(l.height), 0, GLsizei(l.staging.size()), l.staging.data());
            } else {
                // Without S3TC the level is stored as plain RGBA8, and upload decodes the blocks
                // into it.
                glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            }
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        }
        m_levels.push_back(std::move(l));
    }
    if (!isCompressed(format) && !(usage & USAGE_RENDERTARGET)) {
        // New textures hold transparent black, as the device this replaces gives them.
        if (canClearTextures()) {
            // Cleared in place: no zero picture the size of the texture to allocate and send.
            for (uint32_t i = 0; i < levels; ++i)
                glClearTexImage(m_tex, GLint(i), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        } else {
            // Sized for level 0, the largest, so the same zeros serve each smaller level.
            std::vector<uint32_t> zero(size_t(m_levels[0].width) * m_levels[0].height, 0);
            for (uint32_t i = 0; i < levels; ++i)
                glTexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(m_levels[i].width), GLsizei(m_levels[i].height),
                                GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zero.data());
        }
    }
    if (usage & USAGE_RENDERTARGET) {
        m_target.width = width;
        m_target.height = height;
        m_target.texture = m_tex;
        glGenFramebuffers(1, &m_target.fbo);
        m_device->bindFramebuffer(m_target.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_tex, 0);
        // Render targets start cleared to transparent black.
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys the scissor box, hence the test switched off first; neither it nor the
        // clear colour is put back here.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The destructor takes this count back under the same pool test, so the two conditions must
    // stay alike.
    if (pool == POOL_DEFAULT) m_device->defaultPool().add();
}

GlTexture::~GlTexture() {
    // Without a device there is nothing to unregister from, and the GL names are left alone. With
    // one, the device forgets the texture before its names are deleted, since GL may hand the same
    // numbers out again.
    if (m_device) {
        m_device->forget(this);
        if (m_pool == POOL_DEFAULT) m_device->defaultPool().remove();
        if (m_target.fbo) glDeleteFramebuffers(1, &m_target.fbo);
        glDeleteTextures(1, &m_tex);
    }
}

void GlTexture::orphan() { GlObject::orphan(); }
void GlTexture::release() { delete this; }

SurfaceDesc GlTexture::getLevelDesc(uint32_t level) const {
    SurfaceDesc d;
    // A level out of range yields a default-constructed description, not an error.
    if (level >= m_levels.size()) return d;
    d.width = m_levels[level].width;
    d.height = m_levels[level].height;
    d.format = m_format;
    d.pool = m_pool;
    d.usage = m_usage;
    d.type = RTYPE_TEXTURE;
    return d;
}

// The surface stays owned by the texture: the pointer dies with it and must not be deleted by the
// caller.
Result GlTexture::getSurfaceLevel(uint32_t level, Surface** out) {
    if (!out || level >= m_levels.size()) return ERR_INVALIDCALL;
    *out = m_levels[level].surface.get();
    return OK;
}

Result GlTexture::lockRect(uint32_t level, LockedRect& out, const Rect* area, uint32_t flags) {
    // Render targets cannot be locked, nor can a level that is already locked; different levels
    // keep separate lock states.
    if (!m_device || level >= m_levels.size() || (m_usage & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    Level& l = m_levels[level];
    if (l.locked) return ERR_INVALIDCALL;
    const SurfaceDesc d = getLevelDesc(level);
    uint32_t pitch = rowPitch(m_format, l.width);
    size_t offset;
    // Checked before the level is changed, so a refused area leaves it unlocked.
    if (Result r = lockOffset(d, pitch, area, offset); failed(r)) return r;
    l.lockArea = area ? *area : Rect{0, 0, int32_t(l.width), int32_t(l.height)};
    // Compressed levels ignore the discard flag: their staging is the lasting copy and is uploaded
    // whole, so it cannot shrink to an area.
    l.areaOnly = !isCompressed(m_format) && (flags & LOCK_DISCARD);
    if (l.areaOnly) {
        // Discarded contents need no copy of the whole level: a small picture
        // written into a large texture stages only its own rows.
        const uint32_t areaPitch = uint32_t(l.lockArea.right - l.lockArea.left) * bytesPerPixel(m_format);
        // A 16x8 area at 4 bytes per pixel has a pitch of 64 and stages 512 bytes, whatever the
        // size of the level.
        stage(l, size_t(areaPitch) * uint32_t(l.lockArea.bottom - l.lockArea.top));
        pitch = areaPitch;
        offset = 0;
    } else if (!isCompressed(m_format)) {
        // The whole level is read back even for a partial area, so pixels the caller leaves
        // untouched go back unchanged. The offset found above points into this full picture.
        stage(l, size_t(pitch) * l.height);
        const GlPixel px = glPixelOf(m_format);
        m_device->bindTexture(m_tex);
        glGetTexImage(GL_TEXTURE_2D, GLint(level), px.format, px.type, l.staging.data());
    }
    l.locked = true;
    l.readOnly = (flags & LOCK_READONLY) != 0;
    out.pitch = int32_t(pitch);
    out.bits = l.staging.data() + offset;
    return OK;
}

Result GlTexture::unlockRect(uint32_t level) {
    if (level >= m_levels.size() || !m_levels[level].locked) return ERR_INVALIDCALL;
    Level& l = m_levels[level];
    l.locked = false;
    // The device may have gone since the lock; the written pixels are then dropped, and the call
    // still succeeds.
    if (!l.readOnly && m_device) upload(level, l.lockArea);
    if (!isCompressed(m_format)) {
        // The buffer goes back only after upload has read from it. Compressed levels skip this and
        // keep their blocks.
        if (m_device) m_device->giveStaging(std::move(l.staging));
        l.staging = {};
    }
    return OK;
}

void GlTexture::stage(Level& l, size_t bytes) {
    l.staging = m_device->takeStaging();
    // Every byte of the staged area is written by the locker or read back
    // from the texture: a buffer already large enough is used as it is.
    if (l.staging.size() < bytes) {
        // Emptied first, so that growing does not copy old bytes into the new memory. The buffer
        // may also be larger than asked for, so its size says nothing about an uncompressed level.
        l.staging.clear();
        l.staging.resize(bytes);
    }
}

void GlTexture::upload(uint32_t level, const Rect& area) {
    Level& l = m_levels[level];
    m_device->bindTexture(m_tex);
    if (isCompressed(m_format)) {
        if (m_s3tc) {
            // The area is not used for compressed levels: all blocks of the level are sent again,
            // and the staging has exactly their size.
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), compressedInternal(m_format), GLsizei(l.width),
                                   GLsizei(l.height), 0, GLsizei(l.staging.size()), l.staging.data());
        } else {
            // No S3TC in the driver: decode in software.
            std::vector<uint32_t> px(size_t(l.width) * l.height);
            decodeBlocks(m_format, l.staging.data(), l.width, l.height, px.data());
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        }
        return;
    }
    const GlPixel px = glPixelOf(m_format);
    const uint32_t bpp = bytesPerPixel(m_format);
    // Packed staging begins at the area itself. Otherwise skip to its corner: left 8, top 2 in a
    // level 64 wide at 4 bytes per pixel starts at 2 * 64 * 4 + 8 * 4 = 544.
    const uint8_t* first =
        l.areaOnly ? l.staging.data() : l.staging.data() + size_t(area.top) * l.width * bpp + size_t(area.left) * bpp;
    // In a full-level staging the next row lies a whole level width further on, not an area width;
    // 0 tells GL that the rows are as wide as the area.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, l.areaOnly ? 0 : GLint(l.width));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), area.left, area.top, area.right - area.left, area.bottom - area.top,
                    px.format, px.type, first);
    // Put back to 0 because the other uploads here, such as the zero fill of a new texture, send
    // tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace gfx
