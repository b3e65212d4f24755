/*
 * Moves the title's layers from planned start points to end points, one step per call, and draws
 * them over a background. load copies the plan into the layers, step works out position and colour
 * from the step count alone, and draw only reads the result. load overwrites the image numbers it
 * finds, so release has to come before another load.
 */
#include "scenes/TitleAnimation.h"

#include <cmath>

#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"

namespace {

struct LayerPlan {
    const char* file;
    int startX, startY, endX, endY;
};

constexpr const char* kBackground = "title_bg.png";
// The logo is placed at (-82, -87) until the first step moves it to its
// bounce start at x 1280.
constexpr LayerPlan kLayers[TitleAnimation::kLayerCount] = {
    {"title_eto.png", 459, -94, 459, 6},   {"title_pora.png", 885, -59, 785, 41},   {"title_elde.png", -6, -53, 94, 47},
    {"title_ran.png", 511, 93, 511, 193},  {"title_linsya.png", 886, -46, 786, 54}, {"title_aika.png", -91, 13, 9, 113},
    {"title_she.png", 150, 263, 250, 263}, {"title_logo.png", 1280, 13, 18, 13},
};
constexpr int kLogoPlacedX = -82;
constexpr int kLogoPlacedY = -87;

void drawPlane(DirectGraphic& graphics, const ImageLayer& images, int number, int x, int y, std::uint32_t color) {
    const ImageLayer::ImagePlane* plane = images.findImage(number);
    // A picture that failed to load is left out, and the rest of the title still draws.
    if (plane == nullptr || plane->texture == nullptr) return;
    graphics.drawTexture(plane->texture, x, y, plane->u0, plane->v0, plane->u1, plane->v1, color);
}

}  // namespace

void TitleAnimation::load(ImageLayer& images) {
    m_background = images.addImage(kBackground, 0, 0, nullptr, 0);
    for (int i = 0; i < kLayerCount; ++i) {
        const LayerPlan& plan = kLayers[i];
        TitleLayer& layer = m_layers[std::size_t(i)];
        layer = TitleLayer{};
        layer.startX = plan.startX;
        layer.startY = plan.startY;
        layer.endX = plan.endX;
        layer.endY = plan.endY;
        layer.x = i == kLogo ? kLogoPlacedX : plan.startX;
        layer.y = i == kLogo ? kLogoPlacedY : plan.startY;
        layer.image = images.addImage(plan.file, layer.x, layer.y, nullptr, 0);
    }
    m_step = 0;
}

double TitleAnimation::easeOutBounce(double t) {
    constexpr double k = 7.5625;
    constexpr double d = 2.75;
    // Four parabolas that meet at 1, because k is d squared: here t = 1 / 2.75 gives exactly 1.
    // The next ones dip to 0.75, 0.9375 and 0.984375, and the last is back at 1 when t is 1.
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return k * t * t + 0.984375;
}

void TitleAnimation::step() {
    const double t = double(m_step) / kLastStep;
    // Fast at first, slowing towards the end. At step 50, t is 0.5 and p is 0.75, so a layer going
    // from x 885 to 785 is at 810, and alpha is 255 * sqrt(0.75), cut to 220.
    const double p = t * (2 - t);
    const auto alpha = std::uint32_t(std::trunc(255 * std::sqrt(1 - (t - 1) * (t - 1))));
    for (int i = 0; i < kLogo; ++i) {
        TitleLayer& layer = m_layers[std::size_t(i)];
        layer.x = int(std::trunc(layer.startX + (layer.endX - layer.startX) * p));
        layer.y = int(std::trunc(layer.startY + (layer.endY - layer.startY) * p));
        layer.color = alpha << 24 | 0xFFFFFF;
    }
    TitleLayer& logo = m_layers[kLogo];
    // The logo covers 1262 pixels leftwards: it first reaches x 18 after about 36 steps, then
    // swings back as far as x 333, where the curve is 0.75. It never fades, since its colour is
    // not touched.
    logo.x = int(std::trunc(logo.startX - (logo.startX - logo.endX) * easeOutBounce(t)));
    logo.y = logo.endY;
    // The count stops at 100, so further calls work out the same end positions again.
    if (m_step < kLastStep) ++m_step;
}

void TitleAnimation::draw(DirectGraphic& graphics, const ImageLayer& images) const {
    drawPlane(graphics, images, m_background, 0, 0, 0xFFFFFFFF);
    // Array order is drawing order, which puts the logo, last in the plan, on top.
    for (const TitleLayer& layer : m_layers) drawPlane(graphics, images, layer.image, layer.x, layer.y, layer.color);
}

void TitleAnimation::release(ImageLayer& images) {
    if (m_background != -1) images.removeImage(m_background, true);
    m_background = -1;
    for (TitleLayer& layer : m_layers) {
        if (layer.image != -1) images.removeImage(layer.image, true);
        layer.image = -1;
    }
}
