/*
 * Spreads eight balls from one centre, 45 degrees apart, and fades them out as the ring widens.
 * make gives each ball its own angle; update moves it outward along that angle and ages it. draw
 * picks the image by age and records the drawn rectangle in box.
 */
#include "kari/battle/TamaCircle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/TexturePacker.h"

std::vector<std::unique_ptr<Tama>> TamaCircle::make(TexturePacker* sheet, SpineChara* owner, const std::string& base,
                                                    int imageCount, int radiusSpeed, int cx, int h, int cd) {
    std::vector<std::unique_ptr<Tama>> ring;
    for (int i = 0; i < 8; ++i) {
        auto t = std::make_unique<TamaCircle>();
        t->init(sheet, base + '0', cx, h, cd, cx, h, cd, 40);
        t->setOwner(owner);
        t->vanishOnHit = false;
        t->base = base;
        t->imageCount = std::max(imageCount, 1);
        t->radiusSpeed = radiusSpeed;
        t->angle = float(i * 45) * std::numbers::pi_v<float> / 180.0f;
        t->centreX = cx, t->centreDepth = cd;
        t->depthTolerance = 100;
        ring.push_back(std::move(t));
    }
    return ring;
}

bool TamaCircle::update() {
    // The radius grows first, so even the first update shows the ball radiusSpeed away from the
    // centre.
    radius += float(radiusSpeed);
    x = std::cos(angle) * radius + float(centreX);
    depth = std::sin(angle) * radius + float(centreDepth);
    ++frame;
    // Frame 30 still gives 255, frame 35 gives 127 and frame 40 gives 0.
    if (frame >= 30) alpha = std::max(0, (40 - frame) * 255 / 10);
    return frame >= param;
}

void TamaCircle::draw(int cameraX, int cameraY, float) {
    // Spreads the images over 40 frames: with 4 images, frames 0 to 9 show image 0 and frame 39
    // shows image 3.
    const SpriteFrame* f = findFrame(numbered(base, imageCount * frame / 40));
    if (!f) return;
    const int left = int(x - float(cameraX)) - int(f->w / 2);
    const int top = int(depth - float(cameraY) + height) - int(f->h / 2);
    sheet->addQuad(*f, float(left), float(top), (uint32_t(alpha) << 24) | 0xFFFFFFu, 100);
    box = Area(left, top, int(f->w), int(f->h));
}
