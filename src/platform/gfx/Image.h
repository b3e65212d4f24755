#pragma once
// Picture files for the device: PNG through libpng and DDS through our own
// reader (uncompressed and DXT1/3/5), recognised by their first bytes; PNG
// writing; and a box-filter copy from one surface into another.
#include <string>
#include <vector>

#include "platform/gfx/Device.h"

namespace gfx {

enum ImageFileFormat : uint32_t { IFF_PNG = 3, IFF_DDS = 4 };

struct ImageInfo {
    uint32_t width = 0, height = 0;
    Format format = FMT_UNKNOWN;  // the pixel format the file holds
    ImageFileFormat fileFormat = IFF_PNG;
};

// A decoded picture: 0xAARRGGBB pixels (format A8R8G8B8 or X8R8G8B8, pitch width·4),
// or the blocks of a DXT format as stored in the file.
struct DecodedImage {
    uint32_t width = 0, height = 0;
    Format format = FMT_UNKNOWN;
    uint32_t pitch = 0;
    std::vector<uint8_t> data;
};

// Pictures larger than this on a side are refused as bad data.
constexpr uint32_t MAX_IMAGE_SIDE = 16384;

// All return OK, ERR_INVALIDDATA for a file that is not a readable picture, or
// ERR_INVALIDCALL for bad arguments. `error` (optional) says what is wrong.
Result getImageInfoFromFileInMemory(const void* data, size_t size, ImageInfo& out, std::string* error = nullptr);
Result decodeImage(const void* data, size_t size, DecodedImage& out, std::string* error = nullptr);

// Decodes into the top-left of the whole surface, unscaled; the rest of the
// surface becomes transparent black. Converts to the surface's format.
Result loadSurfaceFromFileInMemory(Surface* dest, const void* data, size_t size, std::string* error = nullptr);
// The same for a surface that holds transparent black already (the level of a
// texture just made): only the picture's own rectangle is written.
Result loadNewSurfaceFromFileInMemory(Surface* dest, const void* data, size_t size, std::string* error = nullptr);
// A texture of the file's power-of-two size (one level) holding the picture.
Result createTextureFromFileInMemory(Device* device, const void* data, size_t size, Format format, Pool pool,
                                     Texture** out, std::string* error = nullptr);

// Scales a rectangle of one surface into a rectangle of another with a box filter
// (each destination pixel averages the source area it covers). Null rectangles
// mean the whole surface. Neither surface may be a render target.
Result loadSurfaceFromSurface(Surface* dest, const Rect* destRect, Surface* src, const Rect* srcRect);

// PNG of a rectangle of a surface (whole surface for null); formats without
// alpha are written as RGB.
Result saveSurfaceToPngMemory(Surface* src, const Rect* srcRect, std::vector<uint8_t>& out);
Result saveSurfaceToPngFile(Surface* src, const Rect* srcRect, const std::string& utf8Path);

// Lower-level PNG helpers over 0xAARRGGBB pixels (row 0 at the top).
Result decodePng(const void* data, size_t size, DecodedImage& out, std::string* error);
// Decodes straight into rows of `pitch` bytes that hold the whole picture.
Result decodePngInto(const void* data, size_t size, uint8_t* bits, int32_t pitch, std::string* error);
// OK when a PNG of fileSize bytes can hold a picture of width x height.
Result checkPngSize(uint32_t width, uint32_t height, size_t fileSize, std::string* error);
Result encodePng(const uint32_t* argb, uint32_t width, uint32_t height, uint32_t stridePixels, bool withAlpha,
                 std::vector<uint8_t>& out);
Result decodeDds(const void* data, size_t size, DecodedImage& out, ImageInfo* info, std::string* error);

}  // namespace gfx
