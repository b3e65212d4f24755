/*
 * Plays a numbered series of images at a fixed point. frame counts only within the current image
 * and image counts the finished ones, which decides the end. draw centres the current image on the
 * point and sets box from it.
 */
#include "kari/battle/TamaImage.h"

#include <algorithm>

#include "gui/TexturePacker.h"

std::unique_ptr<TamaImage> TamaImage::make(TexturePacker* sheet, const std::string& base, int imageCount,
                                           SpineChara* owner, int x, int h, int d) {
    auto t = std::make_unique<TamaImage>();
    t->init(sheet, base + '0', x, h, d, x, h, d, kFramesPerImage);
    t->setOwner(owner);
    t->vanishOnHit = false;
    t->singleHit = false;
    t->base = base;
    t->imageCount = imageCount;
    t->depthTolerance = 200;
    return t;
}

bool TamaImage::update() {
    // A count of 3 ends at the twelfth update.
    if (++frame >= kFramesPerImage) {
        ++image;
        frame = 0;
    }
    // A count of 0 ends at once instead of counting past it forever.
    return image >= imageCount;
}

void TamaImage::draw(int cameraX, int cameraY, float) {
    const SpriteFrame* f = findFrame(numbered(base, image));
    // With no picture found, this draw leaves box as it was.
    if (!f) return;
    const int left = int(x - float(cameraX)) - int(f->oW / 2);
    const int top = int(depth - float(cameraY) + height) - int(f->oH / 2);
    sheet->addQuadRect(*f, float(left), float(top), f->w, f->h, kWhite);
    box = Area(left, top, int(f->w), int(f->h));
}
