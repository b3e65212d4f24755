/*
 * Brings a meteor down from the upper right, then plays its blast; TamaFall does the drawing.
 */
#include "kari/battle/TamaMeteoFall.h"

std::unique_ptr<TamaMeteoFall> TamaMeteoFall::make(TexturePacker* sheet, SpineChara* owner, int x, int d) {
    auto t = std::make_unique<TamaMeteoFall>();
    t->init(sheet, "meteor0", x + kOffset, -kOffset, d, x, 0, d, 100);
    t->setOwner(owner);
    t->depthTolerance = 50;
    return t;
}

bool TamaMeteoFall::update() {
    if (height < 0) {
        counter = (counter + 1) % 10;
        // Equal steps in height and x cover the 800 of kOffset in 100 updates, so both arrive
        // together.
        height += 8;
        x -= 8;
        spriteName = numbered("meteor", counter);
        return false;
    }
    height = 0;
    // Names run from blast_1 to blast_7.
    spriteName = "blast_" + std::to_string(1 + frame * 7 / 100);
    ++frame;
    return frame >= param;
}
