#include "kari/battle/TamaFireBall.h"

#include <algorithm>
#include <cstdlib>

std::unique_ptr<TamaFireBall> TamaFireBall::make(TexturePacker* sheet, const std::string& base, int imageCount,
                                                 int speed, int hitEffect, SpineChara* owner, int sx, int sh, int sd,
                                                 int tx, int th, int td) {
    auto t = std::make_unique<TamaFireBall>();
    t->init(sheet, base + '1', sx, sh, sd, tx, th, td, speed);
    t->setOwner(owner);
    t->base = base;
    t->imageCount = std::max(imageCount, 1);
    t->hitEffect = hitEffect;
    const int m = std::max({std::abs(tx - sx), std::abs(th - sh), std::abs(td - sd)});
    // A ball aimed at its own start has no direction: it stands and ends at its first update.
    if (m == 0) {
        t->velX = t->velHeight = t->velDepth = 0;
    } else {
        t->velX = float((tx - sx) * speed / m);
        t->velHeight = float((th - sh) * speed / m);
        t->velDepth = float((td - sd) * speed / m);
    }
    return t;
}

bool TamaFireBall::update() {
    if (velX == 0 && velHeight == 0 && velDepth == 0) return true;
    x += velX, height += velHeight, depth += velDepth;
    // A ball shot straight up never leaves the x or depth range: it ends once far above the screen.
    return x < -50 || x >= 3000 || depth < -50 || depth >= 2000 || height < -2000;
}

void TamaFireBall::draw(int cameraX, int cameraY, float scale) {
    const std::string name = numbered(base, 1 + frame % imageCount);
    ++frame;
    drawSprite(name, float(int(x - float(cameraX))), float(int(depth - float(cameraY))) + height,
               float(int(depth - float(cameraY))), true, scale);
}
