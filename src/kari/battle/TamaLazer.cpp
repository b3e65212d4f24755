/*
 * Grows a beam sideways from its start point and ends it after fifty updates. update sets the
 * opacity from frame, and draw derives length, thickness and box from the same counter.
 */
#include "kari/battle/TamaLazer.h"

#include "gui/TexturePacker.h"
#include "kari/SpineChara.h"

std::unique_ptr<TamaLazer> TamaLazer::make(TexturePacker* sheet, SpineChara* owner, int x, int h, int d) {
    auto t = std::make_unique<TamaLazer>();
    t->init(sheet, "white_maru", x, h, d, x, h, d, 50);
    t->setOwner(owner);
    t->vanishOnHit = false;
    t->singleHit = false;
    // Fixed at creation: an owner turning later does not swing the beam.
    t->right = owner == nullptr || !owner->isFacingLeft();
    t->alpha = 0;
    return t;
}

bool TamaLazer::update() {
    ++frame;
    if (frame >= 40) {
        // Frame 45 gives 127. Frames 10 to 39 keep the 229 that frame 9 set.
        alpha = (50 - frame) * 255 / 10;
    } else if (frame < 10) {
        alpha = frame * 255 / 10;
    }
    return frame >= 50;
}

void TamaLazer::draw(int cameraX, int cameraY, float) {
    const SpriteFrame* f = findFrame(spriteName);
    // Frame 20 gives a beam 800 long and 10 thick.
    const int len = frame * 40, thick = frame / 2, j = frame % 8;
    const int y0 = int(depth - float(cameraY) + height) - thick / 2;
    const int sx = int(x - float(cameraX));
    const int x0 = right ? sx + 20 : sx - len - 20;
    // Set before the picture is checked, so the beam has its box even without one.
    box = Area(x0, y0, len, thick);
    if (!f) return;
    const uint32_t glow = (uint32_t(int(float(alpha) / 1.5f)) << 24) | 0x8080FFu;
    // The glow is 8 to 15 thicker than the core and pulses every eight frames.
    sheet->addQuadRect(*f, float(x0), float(y0 - (j + 8) / 2), float(len), float(thick + j + 8), glow);
    sheet->addQuadRect(*f, float(x0), float(y0), float(len), float(thick), (uint32_t(alpha) << 24) | 0xFFFFFFu);
}
