/*
 * Holds the parts of the device layer that need no graphics API: size arithmetic for vertices, the
 * memory-backed surface, default device state and argument checks. A MemorySurface allocates its
 * storage once in the constructor, and each later lock only turns a rectangle into a pointer
 * inside that storage through lockOffset. One flag pairs every lockRect with an unlockRect, so
 * calls must alternate. StateBlock::setDefaults puts the cached state back to its starting values,
 * and checkStretch resolves optional rectangles into concrete ones before any pixels move.
 */
#include "platform/gfx/DeviceCommon.h"

#include <new>

#include "platform/gfx/PixelFormat.h"

namespace gfx {

// Adds up the parts the format bits select: FVF_XYZ with FVF_DIFFUSE and one texture coordinate
// set gives 12 + 4 + 8 = 24 bytes. Each set counts as two floats. A position type other than the
// two handled here yields 0, which callers can take as an unsupported format.
uint32_t fvfStride(uint32_t fvf) {
    uint32_t bytes = 0;
    switch (fvf & FVF_POSITION_MASK) {
        case FVF_XYZ:
            bytes = 12;
            break;
        case FVF_XYZRHW:
            bytes = 16;
            break;
        default:
            return 0;
    }
    if (fvf & FVF_DIFFUSE) bytes += 4;
    bytes += 8 * ((fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT);
    return bytes;
}

uint32_t primitiveVertexCount(PrimitiveType type, uint32_t count) {
    // Without this test an empty strip would report 1 or 2 vertices, because strips and fans add a
    // constant: two strip triangles need 4 vertices, two list triangles need 6.
    if (count == 0) return 0;
    switch (type) {
        case PT_POINTLIST:
            return count;
        case PT_LINELIST:
            return count * 2;
        case PT_LINESTRIP:
            return count + 1;
        case PT_TRIANGLELIST:
            return count * 3;
        case PT_TRIANGLESTRIP:
        case PT_TRIANGLEFAN:
            return count + 2;
    }
    return 0;
}

MemorySurface::MemorySurface(uint32_t width, uint32_t height, Format format, Pool pool, uint32_t usage,
                             ResourceType type, bool ownedByCaller)
    : m_pitch(rowPitch(format, width)), m_ownedByCaller(ownedByCaller) {
    m_desc.width = width;
    m_desc.height = height;
    m_desc.format = format;
    m_desc.pool = pool;
    m_desc.usage = usage;
    m_desc.type = type;
    // Widened to size_t before multiplying, so a large surface does not wrap at 32 bits.
    const size_t bytes = size_t(m_pitch) * storageRows(format, height);
    // calloc may return null for a zero-byte request, so at least one byte is asked for and null
    // can only mean that memory ran out.
    m_pixels.reset(static_cast<uint8_t*>(std::calloc(bytes > 0 ? bytes : 1, 1)));
    if (!m_pixels) throw std::bad_alloc();
}

// Deletes only a surface handed out to a caller, which must therefore come from new. For any other
// surface this does nothing and its owner destroys it.
void MemorySurface::release() {
    if (m_ownedByCaller) delete this;
}

Result lockOffset(const SurfaceDesc& d, uint32_t pitch, const Rect* r, size_t& offset) {
    offset = 0;
    if (!r) return OK;
    // Empty and inverted rectangles are refused along with those outside the surface. On refusal
    // the offset stays 0.
    if (r->left < 0 || r->top < 0 || r->right > int32_t(d.width) || r->bottom > int32_t(d.height) ||
        r->left >= r->right || r->top >= r->bottom) {
        return ERR_INVALIDCALL;
    }
    if (isCompressed(d.format)) {
        // Only the top-left corner has to sit on a 4x4 block. With 16-byte blocks, left 8 and top
        // 4 give one pitch plus 2 * 16 = 32 bytes.
        if ((r->left & 3) || (r->top & 3)) return ERR_INVALIDCALL;
        offset = size_t(r->top / 4) * pitch + size_t(r->left / 4) * blockBytes(d.format);
    } else {
        offset = size_t(r->top) * pitch + size_t(r->left) * bytesPerPixel(d.format);
    }
    return OK;
}

Result MemorySurface::lockRect(LockedRect& out, const Rect* area, uint32_t) {
    if (m_locked) return ERR_INVALIDCALL;
    size_t offset;
    if (Result r = lockOffset(m_desc, m_pitch, area, offset); failed(r)) return r;
    // Set only after the rectangle has passed, so a refused lock needs no unlock.
    m_locked = true;
    out.pitch = int32_t(m_pitch);
    out.bits = m_pixels.get() + offset;
    return OK;
}

Result MemorySurface::unlockRect() {
    if (!m_locked) return ERR_INVALIDCALL;
    m_locked = false;
    return OK;
}

Matrix identityMatrix() {
    Matrix m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

void StateBlock::setDefaults(bool autoDepth) {
    // Clearing first means that each render state not named below starts at 0. The viewport is not
    // touched by this method.
    render.fill(0);
    render[RS_ZENABLE] = autoDepth ? 1 : 0;
    render[RS_FILLMODE] = 3;   // solid
    render[RS_SHADEMODE] = 2;  // Gouraud
    render[RS_ZWRITEENABLE] = 1;
    render[RS_LASTPIXEL] = 1;
    render[RS_SRCBLEND] = BLEND_ONE;
    render[RS_DESTBLEND] = BLEND_ZERO;
    render[RS_CULLMODE] = CULL_CCW;
    render[RS_ZFUNC] = CMP_LESSEQUAL;
    render[RS_ALPHAFUNC] = CMP_ALWAYS;
    render[RS_LIGHTING] = 1;
    render[RS_MULTISAMPLEANTIALIAS] = 1;
    render[RS_BLENDOP] = BLENDOP_ADD;
    render[RS_SRCBLENDALPHA] = BLEND_ONE;
    render[RS_DESTBLENDALPHA] = BLEND_ZERO;
    render[RS_BLENDOPALPHA] = BLENDOP_ADD;
    for (int s = 0; s < STAGE_COUNT; ++s) {
        auto& t = stage[s];
        t.fill(0);
        // Only stage 0 starts enabled; the others are disabled until the program sets their
        // operations.
        t[TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
        t[TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        t[TSS_COLORARG1] = TA_TEXTURE;
        t[TSS_COLORARG2] = TA_CURRENT;
        t[TSS_ALPHAARG1] = TA_TEXTURE;
        t[TSS_ALPHAARG2] = TA_CURRENT;
        // Each stage reads the coordinate set with its own number by default.
        t[TSS_TEXCOORDINDEX] = uint32_t(s);
        t[TSS_COLORARG0] = TA_CURRENT;
        t[TSS_ALPHAARG0] = TA_CURRENT;
        t[TSS_RESULTARG] = TA_CURRENT;
    }
    for (auto& s : sampler) {
        s.fill(0);
        s[SAMP_ADDRESSU] = s[SAMP_ADDRESSV] = s[SAMP_ADDRESSW] = TADDRESS_WRAP;
        s[SAMP_MAGFILTER] = s[SAMP_MINFILTER] = TEXF_POINT;
        s[SAMP_MIPFILTER] = TEXF_NONE;
        s[SAMP_MAXANISOTROPY] = 1;
    }
    world = view = projection = identityMatrix();
    fvf = 0;
}

Matrix* StateBlock::transform(TransformType t) {
    switch (t) {
        case TS_WORLD:
            return &world;
        case TS_VIEW:
            return &view;
        case TS_PROJECTION:
            return &projection;
    }
    return nullptr;
}

namespace {

// The signs are tested first, so the casts of right and bottom to unsigned cannot turn a negative
// edge into a huge one.
bool inside(const Rect& r, const SurfaceDesc& d) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= d.width &&
           uint32_t(r.bottom) <= d.height;
}

}  // namespace

Result checkStretch(const SurfaceDesc& source, const Rect* sourceRect, const SurfaceDesc& dest, const Rect* destRect,
                    TextureFilter filter, Rect& from, Rect& to) {
    if (!(source.usage & USAGE_RENDERTARGET) || !(dest.usage & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    const auto plain = [](Format f) { return isKnownColorFormat(f) && !isCompressed(f) && bytesPerPixel(f) > 0; };
    if (!plain(source.format) || !plain(dest.format) || (filter != TEXF_POINT && filter != TEXF_LINEAR))
        return ERR_INVALIDCALL;
    // Both outputs are written before the bounds check, so they may hold rejected rectangles when
    // the result is an error.
    from = sourceRect ? *sourceRect : Rect{0, 0, int32_t(source.width), int32_t(source.height)};
    to = destRect ? *destRect : Rect{0, 0, int32_t(dest.width), int32_t(dest.height)};
    return inside(from, source) && inside(to, dest) ? OK : ERR_INVALIDCALL;
}

}  // namespace gfx
