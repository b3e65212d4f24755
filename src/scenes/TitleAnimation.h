#pragma once
// The title's intro: a background and eight pictures that slide and fade in
// over 100 steps (one step an update), the logo bouncing in from the right.
#include <array>
#include <cstdint>

class DirectGraphic;
class ImageLayer;

struct TitleLayer {
    int endX = 0, endY = 0;
    int x = 0, y = 0;
    int startX = 0, startY = 0;
    int image = -1;
    std::uint32_t color = 0xFFFFFFFF;
};

class TitleAnimation {
public:
    static constexpr int kLayerCount = 8;
    static constexpr int kLogo = 7;
    static constexpr int kLastStep = 100;

    // Adds the background and the layers at their start positions.
    void load(ImageLayer& images);
    // One step of the intro; from the 101st on, everything stands at its end.
    void step();
    void draw(DirectGraphic& graphics, const ImageLayer& images) const;
    // Removes the pictures; safe to call twice.
    void release(ImageLayer& images);

    static double easeOutBounce(double t);

    int getStep() const { return m_step; }
    const TitleLayer& getLayer(int index) const { return m_layers[std::size_t(index)]; }
    int getBackground() const { return m_background; }

private:
    int m_background = -1;
    std::array<TitleLayer, kLayerCount> m_layers{};
    int m_step = 0;
};
