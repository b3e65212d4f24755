/*
 * Holds one picture by its number in the shared image layer, with -1 meaning none. Loading
 * registers the picture, the draw methods look its plane up again on each call, and removal gives
 * the number back. Without a picture, drawing does nothing, so callers need no check of their own.
 */
#include "kari/town/TownPicture.h"

#include "core/FileManager.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"

void TownPicture::load(const std::string& file, int x, int y) {
    // Released first, so a missing new file leaves no picture instead of the old one.
    remove();
    // The registry ends the program for a picture it cannot read; a town
    // screen goes on without it.
    if (!g_fileManager.exists("image", file)) return;
    m_number = m_images.addImage(file, x, y, nullptr, 0);
}

void TownPicture::remove() {
    if (m_number != -1) m_images.removeImage(m_number, true);
    // Resetting the number makes a second call harmless, as when the destructor follows an
    // explicit removal.
    m_number = -1;
}

void TownPicture::draw(std::uint32_t color) const {
    const ImageLayer::ImagePlane* plane = m_number != -1 ? m_images.findImage(m_number) : nullptr;
    if (plane) drawAt(plane->x, plane->y, color);
}

void TownPicture::drawAt(int x, int y, std::uint32_t color) const {
    const ImageLayer::ImagePlane* plane = m_number != -1 ? m_images.findImage(m_number) : nullptr;
    if (plane && plane->texture)
        m_graphics.drawTexture(plane->texture, x, y, plane->u0, plane->v0, plane->u1, plane->v1, color);
}

// The last texture arguments are a width and height, not a far corner: u0 0.25 and u1 0.75 pass
// 0.5.
void TownPicture::drawSized(int x, int y, int width, int height) const {
    const ImageLayer::ImagePlane* plane = m_number != -1 ? m_images.findImage(m_number) : nullptr;
    if (plane && plane->texture)
        m_graphics.drawTextureRect(plane->texture, x, y, kPlain, width, height, plane->u0, plane->v0,
                                   plane->u1 - plane->u0, plane->v1 - plane->v0);
}

int TownPicture::getHeight() const { return m_number != -1 ? m_images.getImageHeight(m_number) : 0; }
