/*
 * Plays a flame in place: update ages it and picks the image that draw shows.
 */
#include "kari/battle/TamaFlame.h"

#include <algorithm>

std::unique_ptr<TamaFlame> TamaFlame::make(TexturePacker* sheet, SpineChara* owner, int x, int h, int d) {
    auto t = std::make_unique<TamaFlame>();
    t->init(sheet, "lezard_fire0", x, h, d, x, h, d, 50);
    t->setOwner(owner);
    t->vanishOnHit = false;
    t->singleHit = false;
    return t;
}

bool TamaFlame::update() {
    ++frame;
    // The image changes every five frames, so frame 12 gives 2; from frame 25 on, image 5 is held.
    image = std::min(frame / 5, 5);
    return frame >= param;
}

void TamaFlame::draw(int cameraX, int cameraY, float scale) {
    drawSprite(numbered("lezard_fire", image), float(int(x - float(cameraX))),
               float(int(depth - float(cameraY) + height)), 0, false, scale);
}
