/*
 * Adds, moves, resizes and draws script pictures by way of image numbers that the layer hands out.
 * A number leads to a plane, which holds position, scale and visibility, and to a texture entry,
 * which holds the sizes. Resizing rewrites the entry, so its first sizes are saved beforehand by
 * file name, and drawing later uses them to find the picture inside its texture. Backgrounds take
 * a path of their own: the old one is removed, the new one is added and registered, and then it is
 * shown.
 */
#include "script/ImpleImage.h"

#include <algorithm>

#include "core/Logger.h"
#include "core/Message.h"
#include "graphics/ChangePart.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "graphics/TextureEntry.h"

namespace {
// Texture height that tells a packed 800 x 600 picture from a packed 1280 x 720 one.
constexpr int kPackedSmallHeight = 512;
}  // namespace

ImpleImage::ImpleImage(ImageLayer& layer, DirectGraphic& graphic, ChangePart* change)
    : m_layer(layer), m_graphic(graphic), m_change(change) {}

int ImpleImage::addImageSized(int x, int y, const char* file, int width, int height) {
    const int no = addImage(x, y, file);
    if (no != -1) setImageSize(no, width, height);
    return no;
}

// A failure is only logged and -1 returned, whereas a failed background is reported as fatal.
int ImpleImage::addImage(int x, int y, const char* file) {
    const int no = m_layer.addImage(file ? file : "", x, y, nullptr, 0);
    if (no == -1) Logger::print(&g_mainLog, "ImpleImage::addImage error:%s", file ? file : "");
    return no;
}

// Both sizes are zeroed first, so each early return leaves 0 x 0; neither pointer may be null.
void ImpleImage::getImageSize(int no, int* width, int* height) {
    *width = *height = 0;
    if (no == -1) return;
    const TextureEntry* entry = m_layer.getImageTexture(no);
    if (!entry) return;
    *width = int(entry->imageWidth);
    *height = int(entry->imageHeight);
}

void ImpleImage::getPosition(int no, int* x, int* y) {
    const ImageLayer::ImagePlane* plane = m_layer.findImage(no);
    *x = plane ? plane->x : 0;
    *y = plane ? plane->y : 0;
}

void ImpleImage::setPosition(int no, int x, int y) {
    if (ImageLayer::ImagePlane* plane = m_layer.findImage(no)) {
        plane->x = x;
        plane->y = y;
    }
}

void ImpleImage::keepExtent(const TextureEntry& entry) {
    // try_emplace leaves an existing record alone, so a second resize cannot replace the loaded
    // sizes with already rewritten ones.
    m_loaded.try_emplace(
        entry.name, Extent{int(entry.imageWidth), int(entry.imageHeight), entry.textureWidth, entry.textureHeight});
}

void ImpleImage::setImageSize(int no, int width, int height) {
    TextureEntry* entry = m_layer.getImageTexture(no);
    if (!entry) return;
    // Must come before the writes below, or the record would hold the new sizes.
    keepExtent(*entry);
    entry->imageWidth = uint32_t(width);
    entry->imageHeight = uint32_t(height);
    entry->textureWidth = DirectGraphic::roundUpPow2(width);
    entry->textureHeight = DirectGraphic::roundUpPow2(height);
}

void ImpleImage::deleteImage(int no) { m_layer.removeImage(no, true); }

int ImpleImage::addBackground(const char* file) {
    deleteBg();
    // The registered background can still be there after the screen planes are removed, so it is
    // taken out by its number.
    if (m_layer.getBackgroundNumber() != -1) {
        m_layer.removeImage(m_layer.getBackgroundNumber(), true);
    }
    const int no = m_layer.addImage(file ? file : "", 0, 0, nullptr, IMAGE_SCREEN);
    // Registered even when it is -1, so the number of the removed background is not kept.
    m_layer.setBackgroundNumber(no);
    if (no == -1) g_message.fatal("bg error:%s", file ? file : "");
    return no;
}

void ImpleImage::showPlane(int no) {
    const ImageLayer::ImagePlane* plane = m_layer.findImage(no);
    if (plane && !plane->visible) m_layer.setVisible(no, true);
}

void ImpleImage::setBg(const char* file) { showPlane(addBackground(file)); }

// x and y are percentages of the scaled picture. A 1280 x 720 picture at scale 150 becomes 1920 x
// 1080; with x 10 and y 20 the plane is placed at (-192, -216).
void ImpleImage::setBgScaled(const char* file, int x, int y, int scale) {
    const int no = addBackground(file);
    ImageLayer::ImagePlane* plane = m_layer.findImage(no);
    if (!plane || !plane->texture) return;
    TextureEntry& entry = *plane->texture;
    const double f = double(float(scale)) / 100.0;
    // A packed file holds a 1280 x 720 (or 800 x 600) picture; a plain one is its own size.
    const bool packed = DirectGraphic::isPackedPicture(entry);
    const bool small = entry.textureHeight == kPackedSmallHeight;
    // The loaded size is preferred because an earlier call may have rewritten the image size, and
    // scaling that again would compound the factors.
    const int width = packed ? (small ? 800 : 1280) : int(entry.loadedWidth ? entry.loadedWidth : entry.imageWidth);
    const int height = packed ? (small ? 600 : 720) : int(entry.loadedHeight ? entry.loadedHeight : entry.imageHeight);
    const int scaledWidth = int(width * f), scaledHeight = int(height * f);
    // The entry's texture sides stay as loaded: they tell the layer how the picture is packed.
    keepExtent(entry);
    // A negative scale is clamped to 0, as it would otherwise wrap to a huge unsigned size.
    entry.imageWidth = uint32_t(std::max(scaledWidth, 0));
    entry.imageHeight = uint32_t(std::max(scaledHeight, 0));
    plane->scale = float(f);
    plane->x = int(-float(scaledWidth * x) / 100);
    plane->y = int(-float(scaledHeight * y) / 100);
    showPlane(no);
}

void ImpleImage::deleteBg() { m_layer.removeScreenImages(); }

void ImpleImage::drawImage(int no, int x, int y, unsigned colour, int width, int height) {
    const TextureEntry* entry = m_layer.getImageTexture(no);
    if (!entry) return;
    // The picture's own part of its texture, stretched to the drawn size: a
    // rescaled entry keeps the texture it was loaded into.
    Extent extent{int(entry->imageWidth), int(entry->imageHeight), entry->textureWidth, entry->textureHeight};
    // A file that was never resized has no record, and its entry's current sizes are used.
    if (auto it = m_loaded.find(entry->name); it != m_loaded.end()) extent = it->second;
    if (extent.textureWidth <= 0 || extent.textureHeight <= 0 || width <= 0 || height <= 0) return;
    // A 300 x 200 picture in a 512 x 256 texture uses the fractions 0.586 and 0.781, whatever size
    // it is drawn at.
    m_graphic.drawTextureRect(entry, x, y, colour, width, height, 0, 0,
                              float(extent.imageWidth) / float(extent.textureWidth),
                              float(extent.imageHeight) / float(extent.textureHeight));
}

void ImpleImage::startTransition(const char* type, const char* src, const char* dst, int speed, int flag) {
    // init takes the type after the two pictures; without a transition part the request is
    // dropped.
    if (m_change) m_change->init(src, dst, type, speed, flag != 0);
}
