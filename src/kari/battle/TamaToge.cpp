/*
 * Pushes a spike up out of the ground and keeps it standing for a while. update only counts; draw
 * works out the visible part from that count and also sets box, so the area it can hit depends on
 * drawing.
 */
#include "kari/battle/TamaToge.h"

#include <algorithm>

#include "gui/TexturePacker.h"

std::unique_ptr<TamaToge> TamaToge::make(TexturePacker* sheet, SpineChara* owner, int x, int h, int d) {
    auto t = std::make_unique<TamaToge>();
    t->init(sheet, "earth4", x, h, d, x, h, d, kGrowFrames);
    t->setOwner(owner);
    t->vanishOnHit = false;
    return t;
}

bool TamaToge::update() {
    ++frame;
    return frame >= param + 20;
}

void TamaToge::draw(int cameraX, int cameraY, float) {
    const SpriteFrame* f = findFrame(spriteName);
    const int n = std::min(frame, kGrowFrames);
    if (!f) return;
    // Only the upper n/40 of the picture shows, standing on the whole picture's bottom edge.
    SpriteFrame part = *f;
    // At frame 10 a quarter shows. The texture range is cut by the same share, which keeps the
    // picture from being squeezed.
    const float shown = float(n) / float(kGrowFrames);
    part.h = f->h * shown;
    part.v1 = f->v0 + (f->v1 - f->v0) * shown;
    // Odd frames shift it by 5, so it shakes while growing and stands still at 40.
    const float left = x - float(cameraX) - f->w / 2 + ((n % 2) ? 5.0f : 0.0f);
    const float top = depth + height - float(cameraY) + (f->h - part.h);
    sheet->addQuadRect(part, left, top, part.w, part.h, kWhite);
    if (frame >= kGrowFrames && frame % 2 == 1) {
        box = Area(int(left), int(top), int(part.w), int(part.h));
    } else {
        // A tiny box far off takes the place of the spike's own.
        box = Area(-999, -999, 1, 1);
    }
}
