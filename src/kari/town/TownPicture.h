#pragma once
// A whole picture of category "image" that a town screen loads on entry, draws
// at its own place (or another) and releases on exit.
#include <cstdint>
#include <string>

class DirectGraphic;
class ImageLayer;

class TownPicture {
public:
    static constexpr std::uint32_t kPlain = 0xFFFFFFFF;

    TownPicture(DirectGraphic& graphics, ImageLayer& images) : m_graphics(graphics), m_images(images) {}
    ~TownPicture() { remove(); }
    TownPicture(const TownPicture&) = delete;
    TownPicture& operator=(const TownPicture&) = delete;

    // Replaces what was loaded; a missing picture leaves the number -1.
    void load(const std::string& file, int x, int y);
    void remove();
    void draw(std::uint32_t color = kPlain) const;
    void drawAt(int x, int y, std::uint32_t color = kPlain) const;
    // Draws it stretched into the rectangle.
    void drawSized(int x, int y, int width, int height) const;
    int getNumber() const { return m_number; }
    int getHeight() const;

private:
    DirectGraphic& m_graphics;
    ImageLayer& m_images;
    int m_number = -1;
};
