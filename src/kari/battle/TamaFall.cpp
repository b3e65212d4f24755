/*
 * Drops a picture straight down by ten units per update and plays a burst once height reaches 0.
 * drawFall draws a red copy at ground level, if depth lies in the ground band, and the picture
 * itself shifted by height.
 */
#include "kari/battle/TamaFall.h"

#include "gui/TexturePacker.h"

std::unique_ptr<TamaFall> TamaFall::make(TexturePacker* sheet, const std::string& name, SpineChara* owner, int x, int d,
                                         int h) {
    auto t = std::make_unique<TamaFall>();
    t->init(sheet, name, x, h, d, x, h, d, 60);
    t->setOwner(owner);
    t->vanishOnHit = false;
    return t;
}

bool TamaFall::update() {
    height += 10;
    // frame stays 0 in the air, so the burst's clock starts at landing and drawFall can tell the
    // two phases apart.
    if (height < 0) return false;
    height = 0;
    // Frames 0 to 59 give images 0 to 6.
    spriteName = numbered("bomb", frame * 7 / 60);
    ++frame;
    return frame >= param;
}

void TamaFall::draw(int cameraX, int cameraY, float) { drawFall(cameraX, cameraY); }

void TamaFall::drawFall(int cameraX, int cameraY) {
    const SpriteFrame* f = findFrame(spriteName);
    if (!f) return;
    const int bx = int(x - float(cameraX) - f->w / 2);
    const int by = int(depth - float(cameraY) - f->h / 2);
    if (depth >= kGroundTop && depth < kGroundBottom) sheet->addQuad(*f, float(bx), float(by), 0xFFFF0000u, 100);
    sheet->addQuad(*f, float(bx), float(by) + height, kWhite, 100);
    // Falling, it has an empty box.
    box = frame == 0 ? Area(-1, 0, 0, 0) : Area(bx, by + int(height), int(f->w), int(f->h));
}
