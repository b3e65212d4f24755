/*
 * Moves pictures between files in memory and surfaces, with 0xAARRGGBB pixels as the common form
 * in between. Loading tells the file type from its first bytes, decodes it, and then takes the
 * cheapest route the two formats allow: copying blocks or rows as they are, decoding straight into
 * the locked surface, or converting through a full-size canvas. Creating a texture reads the
 * header first to choose the size, then fills the single level. Scaling and PNG saving both read
 * their source through readArgb. Surfaces are reached only through lock and unlock, and their
 * pitch may be wider than a row.
 */
#include "platform/gfx/Image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/PixelFormat.h"

namespace gfx {

namespace {

bool isPng(const void* data, size_t size) {
    // The size is tested first because png_sig_cmp reads all 8 bytes without knowing how long the
    // buffer is.
    return size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) == 0;
}
bool isDds(const void* data, size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

Result fail(std::string* error, const char* what) {
    if (error) *error = what;
    return ERR_INVALIDDATA;
}

// Reads a rectangle of any uncompressed or compressed surface as ARGB pixels.
Result readArgb(Surface* s, const Rect& r, std::vector<uint32_t>& out) {
    const SurfaceDesc d = s->getDesc();
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    out.assign(size_t(w) * h, 0);
    LockedRect lr;
    if (isCompressed(d.format)) {
        // Locks the whole surface rather than the rectangle, since pixels can only be decoded by
        // whole blocks. The requested part is cut out afterwards, so its corner need not be
        // aligned to a block.
        if (Result res = s->lockRect(lr, nullptr, LOCK_READONLY); failed(res)) return res;
        std::vector<uint32_t> all(size_t(d.width) * d.height);
        // decodeBlocks takes no pitch, so the block rows are first packed tightly. The copy also
        // lets the surface be unlocked before the slow decoding.
        std::vector<uint8_t> blocks(size_t(rowPitch(d.format, d.width)) * storageRows(d.format, d.height));
        for (uint32_t by = 0; by < storageRows(d.format, d.height); ++by)
            std::memcpy(blocks.data() + by * rowPitch(d.format, d.width),
                        static_cast<uint8_t*>(lr.bits) + size_t(by) * lr.pitch, rowPitch(d.format, d.width));
        s->unlockRect();
        decodeBlocks(d.format, blocks.data(), d.width, d.height, all.data());
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(&out[size_t(y) * w], &all[size_t(y + r.top) * d.width + r.left], w * 4);
        return OK;
    }
    // The lock covers just the rectangle, so bits already points at its top-left pixel and both
    // loops count from 0.
    if (Result res = s->lockRect(lr, &r, LOCK_READONLY); failed(res)) return res;
    const uint32_t bpp = bytesPerPixel(d.format);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch;
        for (uint32_t x = 0; x < w; ++x) out[size_t(y) * w + x] = toArgb(d.format, row + x * bpp);
    }
    s->unlockRect();
    return OK;
}

// Writes ARGB pixels into a rectangle of an uncompressed surface.
Result writeArgb(Surface* s, const Rect& r, const uint32_t* px, uint32_t stride, uint32_t flags) {
    // The source pixels are indexed from the rectangle's corner, not the surface's, and stride
    // counts pixels while the surface's pitch counts bytes.
    const SurfaceDesc d = s->getDesc();
    LockedRect lr;
    if (Result res = s->lockRect(lr, &r, flags); failed(res)) return res;
    const uint32_t bpp = bytesPerPixel(d.format);
    for (int32_t y = 0; y < r.bottom - r.top; ++y) {
        uint8_t* row = static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch;
        for (int32_t x = 0; x < r.right - r.left; ++x) fromArgb(d.format, px[size_t(y) * stride + x], row + x * bpp);
    }
    return s->unlockRect();
}

Rect wholeRect(const SurfaceDesc& d) { return {0, 0, int32_t(d.width), int32_t(d.height)}; }

// The picture's ARGB rows straight into a surface of the same format, the rest
// of the surface transparent black: no full-size canvas and no conversion of
// each pixel, which made the large pictures slow to load.
Result copyArgbRows(Surface* dest, const DecodedImage& img, uint32_t w, uint32_t h) {
    const SurfaceDesc d = dest->getDesc();
    LockedRect lr;
    if (Result r = dest->lockRect(lr, nullptr, LOCK_DISCARD); failed(r)) return r;
    // The caller must pass w no larger than the surface's width, or the subtraction below wraps. A
    // 100 x 60 picture in a 128 x 64 surface copies 400 bytes and clears 112 in each of 60 rows,
    // then clears 512 in the last 4.
    const size_t rowBytes = size_t(d.width) * 4, copied = size_t(w) * 4;
    for (uint32_t y = 0; y < d.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch;
        if (y < h) {
            std::memcpy(row, img.data.data() + size_t(y) * img.pitch, copied);
            std::memset(row + copied, 0, rowBytes - copied);
        } else {
            std::memset(row, 0, rowBytes);
        }
    }
    return dest->unlockRect();
}

bool validRect(const Rect& r, const SurfaceDesc& d) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= int32_t(d.width) &&
           r.bottom <= int32_t(d.height);
}

}  // namespace

Result getImageInfoFromFileInMemory(const void* data, size_t size, ImageInfo& out, std::string* error) {
    if (!data || size == 0) return ERR_INVALIDCALL;
    if (isDds(data, size)) {
        // The header says everything; the body is checked when decoding.
        DecodedImage img;
        return decodeDds(data, size, img, &out, error);
    }
    if (!isPng(data, size)) return fail(error, "not a PNG or DDS picture");
    png_image image;
    // libpng's simplified reader requires a zeroed structure with the version filled in before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        // The message lives inside the image structure, so it is copied out before the structure
        // is let go.
        if (error) *error = std::string("not a readable PNG: ") + image.message;
        png_image_free(&image);
        return ERR_INVALIDDATA;
    }
    out.width = image.width;
    out.height = image.height;
    // Only the presence of an alpha channel is taken from the file's own layout; grey and palette
    // pictures are reported as 32-bit colour too.
    out.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
    out.fileFormat = IFF_PNG;
    png_image_free(&image);
    // The header is compared with the file's length, so a tiny file claiming a huge picture can be
    // refused before anything is allocated for it. The fields of out are already filled by then,
    // even if this fails.
    return checkPngSize(out.width, out.height, size, error);
}

Result decodeImage(const void* data, size_t size, DecodedImage& out, std::string* error) {
    if (!data || size == 0) return ERR_INVALIDCALL;
    if (isDds(data, size)) return decodeDds(data, size, out, nullptr, error);
    if (isPng(data, size)) return decodePng(data, size, out, error);
    return fail(error, "not a PNG or DDS picture");
}

Result loadSurfaceFromFileInMemory(Surface* dest, const void* data, size_t size, std::string* error) {
    if (!dest) return ERR_INVALIDCALL;
    DecodedImage img;
    if (Result r = decodeImage(data, size, img, error); failed(r)) return r;
    const SurfaceDesc d = dest->getDesc();
    // The overlap of picture and surface: a larger picture is cropped at the right and bottom, a
    // smaller one leaves a border.
    const uint32_t w = std::min(img.width, d.width), h = std::min(img.height, d.height);

    if (isCompressed(d.format)) {
        LockedRect lr;
        if (Result r = dest->lockRect(lr, nullptr, LOCK_DISCARD); failed(r)) return r;
        const uint32_t pitch = rowPitch(d.format, d.width), rows = storageRows(d.format, d.height);
        auto* bits = static_cast<uint8_t*>(lr.bits);
        if (img.format == d.format) {
            // Same compression: copy the blocks, the rest stays zero (transparent black).
            const uint32_t copyRows = std::min(rows, storageRows(d.format, h));
            const uint32_t copyBytes = std::min(pitch, rowPitch(d.format, w));
            for (uint32_t y = 0; y < rows; ++y) {
                uint8_t* row = bits + size_t(y) * lr.pitch;
                std::memset(row, 0, pitch);
                if (y < copyRows) std::memcpy(row, img.data.data() + size_t(y) * img.pitch, copyBytes);
            }
        } else {
            // Different formats: the picture is decoded, laid on a transparent canvas of the
            // surface's size, and the whole canvas is compressed again, border included.
            std::vector<uint32_t> canvas(size_t(d.width) * d.height, 0);
            std::vector<uint32_t> src(size_t(img.width) * img.height);
            if (isCompressed(img.format)) decodeBlocks(img.format, img.data.data(), img.width, img.height, src.data());
            else std::memcpy(src.data(), img.data.data(), src.size() * 4);
            for (uint32_t y = 0; y < h; ++y)
                std::memcpy(&canvas[size_t(y) * d.width], &src[size_t(y) * img.width], w * 4);
            std::vector<uint8_t> blocks(size_t(pitch) * rows);
            encodeBlocks(d.format, canvas.data(), d.width, d.height, d.width, blocks.data());
            // The encoder writes tightly packed rows, so they are placed one by one at the pitch
            // the lock returned.
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(bits + size_t(y) * lr.pitch, blocks.data() + size_t(y) * pitch, pitch);
        }
        return dest->unlockRect();
    }
    if (!isKnownColorFormat(d.format)) return ERR_INVALIDCALL;
    // Only an exact match of both formats may skip conversion. An X8R8G8B8 picture takes the
    // canvas route below.
    if (d.format == FMT_A8R8G8B8 && img.format == FMT_A8R8G8B8) return copyArgbRows(dest, img, w, h);
    std::vector<uint32_t> canvas(size_t(d.width) * d.height, 0);
    if (isCompressed(img.format)) {
        std::vector<uint32_t> src(size_t(img.width) * img.height);
        decodeBlocks(img.format, img.data.data(), img.width, img.height, src.data());
        for (uint32_t y = 0; y < h; ++y) std::memcpy(&canvas[size_t(y) * d.width], &src[size_t(y) * img.width], w * 4);
    } else {
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(&canvas[size_t(y) * d.width], img.data.data() + size_t(y) * img.pitch, w * 4);
    }
    // Writing the whole rectangle, not just the picture's part, is what clears the border, and it
    // makes discarding the old contents harmless.
    return writeArgb(dest, wholeRect(d), canvas.data(), d.width, LOCK_DISCARD);
}

Result loadNewSurfaceFromFileInMemory(Surface* dest, const void* data, size_t size, std::string* error) {
    if (!dest) return ERR_INVALIDCALL;
    ImageInfo info;
    if (Result r = getImageInfoFromFileInMemory(data, size, info, error); failed(r)) return r;
    const SurfaceDesc d = dest->getDesc();
    // Only a PNG that fits inside an A8R8G8B8 surface can be decoded in place, because the decoder
    // writes that layout and cannot crop. Everything else goes through the general loader.
    if (info.fileFormat != IFF_PNG || d.format != FMT_A8R8G8B8 || info.width > d.width || info.height > d.height)
        return loadSurfaceFromFileInMemory(dest, data, size, error);
    // The picture decodes straight into its own rectangle; no copy of it, and
    // nothing of the empty rest, passes through memory.
    const Rect area{0, 0, int32_t(info.width), int32_t(info.height)};
    LockedRect lr;
    if (Result r = dest->lockRect(lr, &area, LOCK_DISCARD); failed(r)) return r;
    const Result r = decodePngInto(data, size, static_cast<uint8_t*>(lr.bits), lr.pitch, error);
    // Unlocks even when decoding failed, so the surface is not left locked. The decoding error is
    // the one reported if both fail.
    const Result unlocked = dest->unlockRect();
    return failed(r) ? r : unlocked;
}

namespace {
// Smallest power of two that is not below n: 300 gives 512, 256 stays 256, and 0 gives 1.
uint32_t pow2Side(uint32_t n) {
    uint32_t s = 1;
    while (s < n) s <<= 1;
    return s;
}
}  // namespace

Result createTextureFromFileInMemory(Device* device, const void* data, size_t size, Format format, Pool pool,
                                     Texture** out, std::string* error) {
    if (!device || !out) return ERR_INVALIDCALL;
    *out = nullptr;
    ImageInfo info;
    if (Result r = getImageInfoFromFileInMemory(data, size, info, error); failed(r)) return r;
    // FMT_UNKNOWN asks for the format the file holds.
    if (format == FMT_UNKNOWN) format = info.format;
    // Checked before decoding, which would allocate the whole picture first.
    Caps caps;
    // The limit applies to the rounded size, since that is what gets created: a 2100-pixel side
    // needs 4096. If the caps cannot be read or report no width limit, the check is skipped and
    // createTexture decides.
    if (succeeded(device->getDeviceCaps(caps)) && caps.maxTextureWidth > 0 &&
        (pow2Side(info.width) > caps.maxTextureWidth || pow2Side(info.height) > caps.maxTextureHeight)) {
        if (error)
            *error = "picture " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                     " is larger than the device's largest texture " + std::to_string(caps.maxTextureWidth) + " x " +
                     std::to_string(caps.maxTextureHeight);
        return ERR_INVALIDDATA;
    }
    Texture* tex = nullptr;
    if (Result r = device->createTexture(pow2Side(info.width), pow2Side(info.height), 1, 0, format, pool, &tex);
        failed(r)) {
        return r;
    }
    Surface* level = nullptr;
    tex->getSurfaceLevel(0, &level);
    // The level has just been created and never drawn on, which is the state this loader needs as
    // it leaves the area around the picture untouched.
    const Result r = loadNewSurfaceFromFileInMemory(level, data, size, error);
    // Released before the result is examined, so the success and failure paths both give the level
    // back.
    level->release();
    if (failed(r)) {
        // The caller's pointer is still null here, so a failed load hands out nothing and the
        // texture has to be released on the spot.
        tex->release();
        return r;
    }
    *out = tex;
    return OK;
}

Result loadSurfaceFromSurface(Surface* dest, const Rect* destRect, Surface* src, const Rect* srcRect) {
    if (!dest || !src) return ERR_INVALIDCALL;
    const SurfaceDesc dd = dest->getDesc(), sd = src->getDesc();
    const Rect dr = destRect ? *destRect : wholeRect(dd);
    const Rect sr = srcRect ? *srcRect : wholeRect(sd);
    // The destination must be uncompressed because writeArgb stores single pixels. The source may
    // be compressed, since readArgb decodes it.
    if (!validRect(dr, dd) || !validRect(sr, sd) || isCompressed(dd.format) || !isKnownColorFormat(dd.format)) {
        return ERR_INVALIDCALL;
    }
    std::vector<uint32_t> in;
    // The source is copied and unlocked before the destination is locked, so both may be the same
    // surface, even with overlapping rectangles.
    if (Result r = readArgb(src, sr, in); failed(r)) return r;
    const uint32_t sw = uint32_t(sr.right - sr.left), sh = uint32_t(sr.bottom - sr.top);
    const uint32_t dw = uint32_t(dr.right - dr.left), dh = uint32_t(dr.bottom - dr.top);

    // Separable area average: each destination pixel covers [i·s, (i+1)·s) of the
    // source on each axis, partial pixels weighted by the part covered.
    auto weights = [](uint32_t srcN, uint32_t dstN) {
        std::vector<std::vector<std::pair<uint32_t, float>>> w(dstN);
        // Shrinking 3 pixels to 2 gives a scale of 1.5. Destination pixel 0 covers [0, 1.5):
        // source 0 with weight 1 / 1.5 = 0.667 and source 1 with 0.5 / 1.5 = 0.333. Enlarging uses
        // the same rule, and 1 pixel to 2 gives both the full weight of source 0.
        const double scale = double(srcN) / dstN;
        for (uint32_t i = 0; i < dstN; ++i) {
            const double a = i * scale, b = (i + 1) * scale;
            for (uint32_t k = uint32_t(a); k < srcN && k < b; ++k) {
                const double cover = std::min<double>(b, k + 1) - std::max<double>(a, k);
                // Skips slivers that come only from rounding in a and b. Dividing by the scale
                // makes the weights of one destination pixel add up to about 1.
                if (cover > 1e-9) w[i].push_back({k, float(cover / scale)});
            }
        }
        return w;
    };
    const auto wx = weights(sw, dw), wy = weights(sh, dh);
    // The first pass narrows or widens the rows only, so this holds dw columns by sh rows with
    // four floats each. Keeping floats avoids rounding twice.
    std::vector<float> mid(size_t(dw) * sh * 4);
    for (uint32_t y = 0; y < sh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const auto& [k, f] : wx[x]) {
                const uint32_t c = in[size_t(y) * sw + k];
                // Channel 0 is blue and 3 is alpha. Each is averaged on its own, so the colour of
                // a transparent pixel counts as much as that of an opaque one.
                for (int ch = 0; ch < 4; ++ch) acc[ch] += f * float((c >> (8 * ch)) & 255);
            }
            std::memcpy(&mid[(size_t(y) * dw + x) * 4], acc, sizeof acc);
        }
    std::vector<uint32_t> outPx(size_t(dw) * dh);
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
            float acc[4] = {0, 0, 0, 0};
            // The second pass combines rows of the intermediate picture, where k is a source row
            // and x is already a destination column.
            for (const auto& [k, f] : wy[y])
                for (int ch = 0; ch < 4; ++ch) acc[ch] += f * mid[(size_t(k) * dw + x) * 4 + ch];
            uint32_t c = 0;
            for (int ch = 0; ch < 4; ++ch) {
                // Adding 0.5 makes the truncating cast round to nearest: 127.6 becomes 128.1 and
                // then 128. The clamp keeps a channel within its byte, so it cannot spill into the
                // next one.
                const float v = std::clamp(acc[ch] + 0.5f, 0.0f, 255.0f);
                c |= uint32_t(v) << (8 * ch);
            }
            outPx[size_t(y) * dw + x] = c;
        }
    // No discard flag here, because pixels outside the destination rectangle must survive.
    return writeArgb(dest, dr, outPx.data(), dw, 0);
}

Result saveSurfaceToPngMemory(Surface* src, const Rect* srcRect, std::vector<uint8_t>& out) {
    if (!src) return ERR_INVALIDCALL;
    const SurfaceDesc d = src->getDesc();
    const Rect r = srcRect ? *srcRect : wholeRect(d);
    if (!validRect(r, d)) return ERR_INVALIDCALL;
    std::vector<uint32_t> px;
    if (Result res = readArgb(src, r, px); failed(res)) return res;
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    // The pixels were packed for this rectangle alone, so the stride equals its width. Whether
    // alpha is written depends on the surface's format, not on the values found.
    return encodePng(px.data(), w, h, w, hasAlpha(d.format), out);
}

Result saveSurfaceToPngFile(Surface* src, const Rect* srcRect, const std::string& path) {
    std::vector<uint8_t> bytes;
    // The PNG is complete in memory before the file is opened, so a failure to read or encode
    // leaves an existing file as it was.
    if (Result r = saveSurfaceToPngMemory(src, srcRect, bytes); failed(r)) return r;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return ERR_FAIL;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its result matters too, since
    // buffered bytes may reach the disk only then.
    return (std::fclose(f) == 0 && ok) ? OK : ERR_FAIL;
}

}  // namespace gfx
