/*
 * Swings a ball outward around its start point. update turns the angle and uses frame as the
 * growing radius, and draw cycles four images by the same counter.
 */
#include "kari/battle/TamaSpine.h"

#include <cmath>

std::unique_ptr<TamaSpine> TamaSpine::make(TexturePacker* sheet, SpineChara* owner, int x, int h, int d, float angle,
                                           float angularSpeed) {
    auto t = std::make_unique<TamaSpine>();
    t->init(sheet, "ef_circleend0", x, h, d, x, h, d, 500);
    t->setOwner(owner);
    t->hitEffect = 10;
    t->angle = angle;
    t->angularSpeed = angularSpeed;
    return t;
}

bool TamaSpine::update() {
    angle += angularSpeed;
    // The x radius is twice the depth radius: frame 30 reaches 60 sideways but 30 in depth, while
    // frame 0 gives the start point itself.
    x = std::cos(angle) * 2.0f * float(frame) + float(startX);
    depth = std::sin(angle) * float(frame) + float(startDepth);
    ++frame;
    return frame >= param;
}

void TamaSpine::draw(int cameraX, int cameraY, float scale) {
    drawSprite(numbered("ef_circleend", frame % 4), float(int(x - float(cameraX))),
               float(int(depth - float(cameraY))) + height, float(int(depth - float(cameraY))), true, scale);
}
