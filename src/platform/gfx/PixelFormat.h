#pragma once
// Pixel layouts of the device formats and conversions to and from 0xAARRGGBB.
#include <cstdint>
#include <vector>

#include "platform/gfx/Types.h"

namespace gfx {

bool isCompressed(Format format);
bool isKnownColorFormat(Format format);
bool hasAlpha(Format format);
// Bytes per pixel of an uncompressed format, 0 for compressed or unknown ones.
uint32_t bytesPerPixel(Format format);
// Bytes of one 4 x 4 block of a compressed format.
uint32_t blockBytes(Format format);
// Row pitch in bytes (per block row for compressed formats) and rows of storage.
uint32_t rowPitch(Format format, uint32_t width);
uint32_t storageRows(Format format, uint32_t height);

// One pixel of an uncompressed format to and from 0xAARRGGBB. X formats read
// alpha as 0xFF.
uint32_t toArgb(Format format, const uint8_t* pixel);
void fromArgb(Format format, uint32_t argb, uint8_t* pixel);

// Decodes a compressed image (blocks in rows) into width x height ARGB pixels.
void decodeBlocks(Format format, const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* argb);
// Encodes width x height ARGB pixels (row stride `stride` pixels) into blocks.
void encodeBlocks(Format format, const uint32_t* argb, uint32_t width, uint32_t height, uint32_t stride,
                  uint8_t* blocks);

}  // namespace gfx
