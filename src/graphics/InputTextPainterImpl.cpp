#include "graphics/InputTextPainterImpl.h"

#include <algorithm>

#include "core/Globals.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "graphics/TextureEntry.h"

namespace {

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The atlas side for glyphs of a size: room for at least 16 x 16 of them.
int atlasSize(int cell) {
    int side = 256;
    while (side < cell * 16 && side < 4096) side *= 2;
    return side;
}

}  // namespace

InputTextPainterImpl::~InputTextPainterImpl() { FreeTypeTexture::releaseInstance(m_glyphs); }

void InputTextPainterImpl::imageSize(int imageNo, int& w, int& h) {
    w = h = 0;
    const ImageLayer::ImagePlane* plane = g_imageLayer ? g_imageLayer->findImage(imageNo) : nullptr;
    if (!plane || !plane->texture) return;
    w = int(plane->texture->imageWidth);
    h = int(plane->texture->imageHeight);
}

void InputTextPainterImpl::drawImage(int imageNo, int x, int y, int w, int h) {
    // Width or height 0 would draw the image at its own size.
    if (w <= 0 || h <= 0 || !g_imageLayer) return;
    const ImageLayer::ImagePlane* plane = g_imageLayer->findImage(imageNo);
    if (!plane || !plane->texture) return;
    g_imageLayer->drawImageStretched(imageNo, x, y, w, h);
}

void InputTextPainterImpl::fillBox(int x, int y, int w, int h, std::uint32_t argb) {
    if (w <= 0 || h <= 0) return;
    m_graphic.drawRect(x, y, w, h, argb, true);
}

FreeTypeTexture* InputTextPainterImpl::glyphTexture(int size) {
    if (!m_glyphs) {
        // The cells are made at the entry's size; a tiny size still gets
        // glyphs with room inside their outline.
        const int cell = std::clamp(size, 8, 256);
        m_glyphs = FreeTypeTexture::getInstance(m_graphic, cell, __FILE__, __LINE__, atlasSize(cell), kOutlineWidth,
                                                kOutlineColor, kDefaultColor);
    }
    return m_glyphs;
}

void InputTextPainterImpl::drawText(const std::string& sjis, int x, int y, int size, std::uint32_t argb) {
    if (sjis.empty() || size <= 0) return;
    FreeTypeTexture* glyphs = glyphTexture(size);
    // One character at a time, so that no "{" opens a tag and every
    // character lands where the caret counts it.
    for (std::size_t i = 0; i < sjis.size();) {
        const std::size_t n = isLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
        const int at = x + int(i) * size / 2;
        if (sjis[i] == '{') {
            // The full-width brace: Japanese faces put an opening bracket in
            // the right half of its square, so a half-size step back sets it
            // in the half-width place.
            glyphs->addString(at - size / 2, y, "\x81\x6F", size, argb);
        } else if (sjis[i] != ' ') {
            glyphs->addString(at, y, sjis.substr(i, n).c_str(), size, argb);
        }
        i += n;
    }
    glyphs->draw();
}
