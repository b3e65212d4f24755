/*
 * Reads and writes PNG images held in memory, using libpng's simplified png_image interface. Both
 * decoders follow one path: read the header, check the claimed size against the number of input
 * bytes, then decode to BGRA. They differ in who owns the pixels, a DecodedImage or a buffer the
 * caller supplies. The encoder unpacks ARGB words into byte rows and lets libpng deflate them into
 * a vector.
 */
#include <png.h>

#include <cstring>

#include "platform/gfx/Image.h"

namespace gfx {

namespace {
// deflate never packs more than this many bytes into one.
constexpr uint64_t kMaxDeflateRatio = 1032;
}  // namespace

// Every row holds a filter byte and at least one bit a pixel, all deflated into
// the file: a header claiming more than the file can hold is refused before
// the pixels are allocated.
Result checkPngSize(uint32_t width, uint32_t height, size_t fileSize, std::string* error) {
    auto refuse = [&](const char* why) {
        if (error) *error = "PNG size " + std::to_string(width) + " x " + std::to_string(height) + why;
        return ERR_INVALIDDATA;
    };
    if (width == 0 || height == 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) return refuse(" out of range");
    // The least raw data such an image can have, at one bit a pixel. For 1000 x 1000 this is 1000
    // * (1 + 125) = 126000 bytes, so a file under 123 bytes is refused. The 64-bit arithmetic
    // keeps the product from wrapping.
    const uint64_t leastRaw = uint64_t(height) * (1 + (uint64_t(width) + 7) / 8);
    if (leastRaw > uint64_t(fileSize) * kMaxDeflateRatio)
        return refuse((" is more than a file of " + std::to_string(fileSize) + " bytes can hold").c_str());
    return OK;
}

Result decodePng(const void* data, size_t size, DecodedImage& out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        if (error) *error = std::string("not a readable PNG: ") + image.message;
        png_image_free(&image);
        return ERR_INVALIDDATA;
    }
    // Only the header has been read so far, so the size is checked before any memory depends on
    // it.
    if (Result r = checkPngSize(image.width, image.height, size, error); failed(r)) {
        png_image_free(&image);
        return r;
    }
    // BGRA bytes in memory are 0xAARRGGBB words on this little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    out.width = image.width;
    out.height = image.height;
    out.pitch = image.width * 4;
    out.format = FMT_A8R8G8B8;
    out.data.assign(size_t(out.pitch) * out.height, 0);
    if (!png_image_finish_read(&image, nullptr, out.data.data(), int(out.pitch), nullptr)) {
        if (error) *error = std::string("corrupt PNG data: ") + image.message;
        png_image_free(&image);
        out.data.clear();
        return ERR_INVALIDDATA;
    }
    return OK;
}

// Same steps as decodePng, but the pixels go straight to bits. The caller must already know the
// height and provide that many rows of pitch bytes; the image size is not reported back.
Result decodePngInto(const void* data, size_t size, uint8_t* bits, int32_t pitch, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        if (error) *error = std::string("not a readable PNG: ") + image.message;
        png_image_free(&image);
        return ERR_INVALIDDATA;
    }
    if (Result r = checkPngSize(image.width, image.height, size, error); failed(r)) {
        png_image_free(&image);
        return r;
    }
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, bits, pitch, nullptr)) {
        if (error) *error = std::string("corrupt PNG data: ") + image.message;
        png_image_free(&image);
        return ERR_INVALIDDATA;
    }
    return OK;
}

Result encodePng(const uint32_t* argb, uint32_t width, uint32_t height, uint32_t stride, bool withAlpha,
                 std::vector<uint8_t>& out) {
    if (!argb || width == 0 || height == 0) return ERR_INVALIDCALL;
    // Shifting the channels out of each word gives R, G, B order on any host, and drops the stride
    // padding, so libpng can be given a row stride of 0 for packed rows.
    std::vector<uint8_t> rows(size_t(width) * height * (withAlpha ? 4 : 3));
    uint8_t* p = rows.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* src = argb + size_t(y) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = src[x];
            *p++ = uint8_t(c >> 16);
            *p++ = uint8_t(c >> 8);
            *p++ = uint8_t(c);
            if (withAlpha) *p++ = uint8_t(c >> 24);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    // The first call only measures the output; the second writes it and updates bytes, after which
    // the vector is cut to the final length.
    if (!png_image_write_get_memory_size(image, bytes, 0, rows.data(), 0, nullptr)) {
        png_image_free(&image);
        return ERR_FAIL;
    }
    out.resize(bytes);
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rows.data(), 0, nullptr)) {
        png_image_free(&image);
        out.clear();
        return ERR_FAIL;
    }
    out.resize(bytes);
    return OK;
}

}  // namespace gfx
