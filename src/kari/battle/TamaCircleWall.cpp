/*
 * Turns twelve lights, 30 degrees apart, around a common centre as decoration. update moves each
 * light along the circle and sets its image and opacity, and draw uses these values without
 * touching box.
 */
#include "kari/battle/TamaCircleWall.h"

#include <cmath>
#include <numbers>

#include "gui/TexturePacker.h"
#include "kari/SpineChara.h"

std::vector<std::unique_ptr<Tama>> TamaCircleWall::make(TexturePacker* sheet, SpineChara* owner, int cx, int, int cd) {
    std::vector<std::unique_ptr<Tama>> ring;
    for (int i = 0; i < 12; ++i) {
        auto t = std::make_unique<TamaCircleWall>();
        t->init(sheet, "light0", cx, 0, cd, cx, 0, cd, 130);
        t->setOwner(owner);
        t->angle = float(i * 30) * std::numbers::pi_v<float> / 180.0f;
        t->centreX = cx, t->centreDepth = cd;
        if (const SpriteFrame* f = t->findFrame("light0")) t->lightW = int(f->w), t->lightH = int(f->h);
        ring.push_back(std::move(t));
    }
    return ring;
}

// The wall only shows: it has no box to hit with.
Area TamaCircleWall::getArea() const { return Area(SpineChara::kAbsent, 0, 0, 0); }

bool TamaCircleWall::update() {
    constexpr float kTurn = 6.2831855f;
    // Half the light's size is taken off here, so its middle runs on the circle and draw can use x
    // and depth as the corner.
    x = std::cos(angle) * float(kRadius) + float(centreX) - float(lightW / 2);
    depth = std::sin(angle) * float(kRadius) + float(centreDepth) - float(lightH / 2);
    angle += 0.1f;
    // Keeps the angle within one turn.
    if (angle >= kTurn) angle -= kTurn;
    // Frames 0 to 129 give images 0 to 7; frame 17 is the first to give 1.
    digit = frame * 8 / 130;
    ++frame;
    // Fades from 255 at frame 120 to 25 at frame 129.
    if (frame >= 120) alpha = (130 - frame) * 255 / 10;
    return frame >= param;
}

void TamaCircleWall::draw(int cameraX, int cameraY, float) {
    const SpriteFrame* f = findFrame(numbered("light", digit));
    if (!f) return;
    sheet->addQuad(*f, float(int(x - float(cameraX))), float(int(depth - float(cameraY) + height)),
                   (uint32_t(alpha) << 24) | 0xFFFFFFu, 100);
}
