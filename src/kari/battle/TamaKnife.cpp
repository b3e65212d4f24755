#include "kari/battle/TamaKnife.h"

#include <cstdlib>

std::unique_ptr<TamaKnife> TamaKnife::make(TexturePacker* sheet, const std::string& name, SpineChara* owner, int x,
                                           int h, int d, int tx) {
    auto t = std::make_unique<TamaKnife>();
    t->init(sheet, name, x, h, d, tx, h, d, kSpeed);
    t->setOwner(owner);
    // A knife thrown at its own x has no direction: it stays put and ends at its first update.
    t->velX = tx == x ? 0.0f : float((tx - x) * kSpeed / std::abs(x - tx));
    t->velHeight = t->velDepth = 0;
    return t;
}

bool TamaKnife::update() {
    if (velX == 0) return true;
    x += velX;
    return x < -50 || x >= 3000;
}

void TamaKnife::draw(int cameraX, int cameraY, float scale) {
    drawSprite(spriteName, float(int(x - float(cameraX))), float(int(height + depth - float(cameraY))),
               float(int(depth - float(cameraY))), true, scale);
}
