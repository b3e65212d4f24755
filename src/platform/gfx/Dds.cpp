// DDS reader: the top level of a 2D picture, uncompressed with channel masks or
// compressed as DXT1, DXT3 or DXT5. Every read is checked against the buffer.
#include <bit>
#include <cstring>

#include "platform/gfx/Image.h"
#include "platform/gfx/PixelFormat.h"

namespace gfx {

namespace {

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
// The 4-byte magic plus the 124-byte header; pixel data starts right after it.
constexpr uint32_t HEADER_BYTES = 128;

// Builds the little-endian value byte by byte, so neither the alignment of p nor the host's byte
// order matters.
uint32_t rd32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Value of a masked channel scaled to 0..255; `absent` when the mask is empty.
uint32_t channel(uint32_t pixel, uint32_t mask, uint32_t absent) {
    if (mask == 0) return absent;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / max;
}

// Names the file's own layout for ImageInfo only; decodeDds writes 32-bit pixels whatever this
// returns. A 24-bit picture, for one, falls through to the last line.
Format maskedFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return a ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
    if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F && !a) return FMT_R5G6B5;
    if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) return a ? FMT_A1R5G5B5 : FMT_X1R5G5B5;
    if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF) return a ? FMT_A4R4G4B4 : FMT_X4R4G4B4;
    return a ? FMT_A8R8G8B8 : FMT_X8R8G8B8;  // other layouts are converted
}

Result bad(std::string* error, const std::string& what) {
    if (error) *error = what;
    return ERR_INVALIDDATA;
}

}  // namespace

Result decodeDds(const void* data, size_t size, DecodedImage& out, ImageInfo* info, std::string* error) {
    const auto* p = static_cast<const uint8_t*>(data);
    // The size is tested first, so the header reads below stay inside the buffer.
    if (size < HEADER_BYTES || std::memcmp(p, "DDS ", 4) != 0) return bad(error, "DDS header too short");
    if (rd32(p + 4) != 124 || rd32(p + 76) != 32) return bad(error, "DDS header size fields are wrong");
    const uint32_t height = rd32(p + 12), width = rd32(p + 16);
    const uint32_t pfFlags = rd32(p + 80), fourCC = rd32(p + 84), bits = rd32(p + 88);
    const uint32_t rmask = rd32(p + 92), gmask = rd32(p + 96), bmask = rd32(p + 100);
    // The alpha mask counts only when the flag is set; otherwise it is zero and the pixels come
    // out opaque.
    const uint32_t amask = (pfFlags & DDPF_ALPHAPIXELS) ? rd32(p + 104) : 0;
    // Rejecting zero here also keeps rowBytes from being zero in the division further down.
    if (width == 0 || height == 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE)
        return bad(error, "DDS size out of range: " + std::to_string(width) + " x " + std::to_string(height));
    const uint8_t* body = p + HEADER_BYTES;
    const size_t available = size - HEADER_BYTES;

    if (pfFlags & DDPF_FOURCC) {
        Format f;
        // DXT2 shares its block layout with DXT3, and DXT4 with DXT5, so each pair is stored under
        // one format.
        if (fourCC == FMT_DXT1) f = FMT_DXT1;
        else if (fourCC == FMT_DXT2 || fourCC == FMT_DXT3) f = FMT_DXT3;
        else if (fourCC == FMT_DXT4 || fourCC == FMT_DXT5) f = FMT_DXT5;
        else return bad(error, "unsupported DDS compression");
        const size_t bytes = size_t(rowPitch(f, width)) * storageRows(f, height);
        // `info` and `out` are filled only after the last check of either branch, so a failed call
        // leaves both unchanged.
        if (available < bytes) return bad(error, "DDS data truncated");
        if (info) *info = {width, height, f, IFF_DDS};
        out.width = width;
        out.height = height;
        out.format = f;
        out.pitch = rowPitch(f, width);
        // Blocks are copied still compressed, and any smaller levels after the top one are left
        // out.
        out.data.assign(body, body + bytes);
        return OK;
    }
    if (!(pfFlags & DDPF_RGB) || (bits != 16 && bits != 24 && bits != 32))
        return bad(error, "unsupported DDS pixel format");
    const uint32_t bpp = bits / 8;
    const size_t rowBytes = size_t(width) * bpp;
    // Dividing avoids an overflowing product. A 100 x 10 picture at 24 bits has 300-byte rows, so
    // 2999 bytes give 9 rows and are refused, while 3000 pass.
    if (available / rowBytes < height) return bad(error, "DDS data truncated");
    const Format f = maskedFormat(bits, rmask, gmask, bmask, amask);
    if (info) *info = {width, height, f, IFF_DDS};
    out.width = width;
    out.height = height;
    out.format = amask ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
    out.pitch = width * 4;
    out.data.assign(size_t(out.pitch) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = body + y * rowBytes;
        auto* dst = reinterpret_cast<uint32_t*>(out.data.data() + size_t(y) * out.pitch);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            // Gathers the pixel little-endian: bytes 0x1F, 0x7C form 0x7C1F, which with the masks
            // 0x7C00, 0x3E0 and 0x1F and no alpha becomes 0xFFFF00FF.
            for (uint32_t i = 0; i < bpp; ++i) v |= uint32_t(row[x * bpp + i]) << (8 * i);
            dst[x] = (channel(v, amask, 255) << 24) | (channel(v, rmask, 0) << 16) | (channel(v, gmask, 0) << 8) |
                     channel(v, bmask, 0);
        }
    }
    return OK;
}

}  // namespace gfx
