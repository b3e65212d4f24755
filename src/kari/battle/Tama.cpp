/*
 * Shared base of the projectiles: init() sets position and velocity, setOwner() the side, and
 * drawSprite() draws the picture and sets the hit box from it, so the box follows the last
 * drawing.
 */
#include "kari/battle/Tama.h"

#include <cmath>

#include "gui/TexturePacker.h"
#include "kari/SpineChara.h"

void Tama::init(TexturePacker* s, const std::string& sprite, int sx, int sh, int sd, int tx, int th, int td, int p) {
    sheet = s;
    spriteName = sprite;
    frame = 0;
    param = p;
    startX = sx, startHeight = sh, startDepth = sd;
    x = float(sx), height = float(sh), depth = float(sd);
    targetX = tx, targetHeight = th, targetDepth = td;
    const float dx = float(tx - sx), dh = float(th - sh), dd = float(td - sd);
    const float distance = std::sqrt(dx * dx + dh * dh + dd * dd);
    // A projectile aimed at its own start stands still rather than dividing by zero.
    if (distance > 0 && p != 0) {
        // The number of frames the flight takes. From (0, 0, 0) to (300, 400, 0) at p 10 the
        // distance is 500, so 50 steps and a velocity of 6 and 8.
        const float steps = distance / float(p);
        velX = dx / steps, velHeight = dh / steps, velDepth = dd / steps;
    } else {
        velX = velHeight = velDepth = 0;
    }
    hasHit = false;
    vanishOnHit = true;
    singleHit = true;
}

void Tama::setOwner(SpineChara* c) {
    owner = c;
    // Without an owner it counts as not from the party.
    fromAlly = c != nullptr && c->team < kAllyTeams;
}

const SpriteFrame* Tama::findFrame(const std::string& name) const { return sheet ? sheet->findSprite(name) : nullptr; }

void Tama::drawSprite(const std::string& name, float px, float py, float shadowY, bool shadow, float scale) {
    const SpriteFrame* f = findFrame(name);
    // A missing frame leaves the box unchanged.
    if (!f) return;
    const int percent = int(scale * 100.0f);
    if (shadow && depth >= kGroundTop && depth < kGroundBottom) sheet->addQuad(*f, px, shadowY, kShadowColor, percent);
    sheet->addQuad(*f, px, py, kWhite, percent);
    box = Area(int(px), int(py), int(f->w * scale), int(f->h * scale));
}
