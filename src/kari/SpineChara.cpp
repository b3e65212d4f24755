/*
 * Runs one skeletal character: it reads skeletons and animation names from "spine.ini", switches
 * and advances animations, draws the figure and derives its hit boxes. The constructor loads
 * everything, but current stays null until setAnimation first succeeds, so many methods return
 * early before that. setAnimation refuses changes while the state is not Free or a lock is held,
 * and the end event of the animation releases the lock. update advances state and pose, then draw
 * shows the result and computes the attack and hurt boxes from the body box. The settings and the
 * glow counter are shared by all characters.
 */
#include "kari/SpineChara.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/FileManager.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "kari/OuterSpineChara.h"

namespace {

std::unique_ptr<TextProperty> g_spineIni;  // read by the first character, kept to the end
int g_glowCounter = 0;                     // one glow cycle for every character

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kGlowCycle = 10;
constexpr int kTrailTicks = 2;

// Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

// Reads the file on the first call and again on the first call after forgetSettings. That call
// destroys the object, so a reference obtained here must not be held across it.
TextProperty& SpineChara::settings() {
    if (!g_spineIni) {
        std::unique_ptr<char[]> text;
        std::size_t size = 0;
        if (!g_fileManager.getText("data", "spine.ini", text, size)) g_message.fatal("spine.ini error");
        g_spineIni = std::make_unique<TextProperty>(text.get(), size);
    }
    return *g_spineIni;
}

void SpineChara::forgetSettings() { g_spineIni.reset(); }

SpineChara::SpineChara(DirectGraphic& graphics, ImageLayer& images, OuterSpineChara* kari, const std::string& name,
                       int skin)
    : kari(kari), charaName(name), m_graphics(graphics), m_images(images) {
    // A trailing digit picks another set of page pictures for the same skeletons.
    std::string pageDigit;
    sectionName = name;
    // "hero2" uses the section "hero" with page digit "2". Only the last digit is split off, so
    // "hero12" means the section "hero1". The cast matters because isdigit is undefined for
    // negative char values.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
        pageDigit = name.substr(name.size() - 1);
        sectionName = name.substr(0, name.size() - 1);
    }
    readSettings(pageDigit, skin);
}

SpineChara::~SpineChara() {
    // The skeletons list is the owner. The map, defaultSkeleton and current only point into it,
    // and several animation names can share one skeleton, so deleting through the map would free
    // it twice.
    for (spine::SkeletonAnimation* s : skeletons) delete s;
    skeletons.clear();
    skeletonByAnimation.clear();
    trail.clear();
}

spine::SkeletonAnimation* SpineChara::makeSkeleton(const std::string& base, const std::string& pageDigit) {
    const std::string picture = pageDigit.empty() ? std::string() : base + "_" + pageDigit + ".png";
    auto* s = new spine::SkeletonAnimation(m_graphics, m_images, base + ".json", base + ".atlas", picture, scale);
    // The skeleton holds a plain pointer back to this character, which must therefore stay at the
    // same address while its skeletons live.
    s->listener = this;
    skeletons.push_back(s);
    return s;
}

void SpineChara::readSettings(const std::string& pageDigit, int skin) {
    TextProperty& ini = settings();
    const std::string& sec = sectionName;
    const std::vector<std::string> keys = ini.getKeys(sec);
    if (keys.empty())
        g_message.fatal("spine.ini has no section [%s] for the character %s", sec.c_str(), charaName.c_str());
    // The setting is multiplied by 4 and truncated, with 1 as the least: 1.5 gives 6, and 0.1
    // gives 1 rather than no movement.
    moveSpeed = depthSpeed = std::max(1, int(ini.getFloat(sec, "_movespeed", 1.0f) * 4.0f));
    speed = ini.getFloat(sec, "_speed", 1.0f);
    // Has to be read before the first makeSkeleton call below, which hands the scale to the new
    // skeleton.
    scale = ini.getFloat(sec, "_scale", 1.0f);
    // Keys starting with '_' are settings. Each other key is a comma list of animations, and its
    // value is the base name of the skeleton that plays them; a name listed under two keys belongs
    // to the later one.
    for (const std::string& key : keys) {
        if (key.empty() || key[0] == '_') continue;
        spine::SkeletonAnimation* s = makeSkeleton(ini.getString(sec, key, ""), pageDigit);
        for (const std::string& animation : split(key, ',')) skeletonByAnimation[animation] = s;
    }
    // Skin 2 looks for "_defskel2", skin 0 for "_defskel". When a default skeleton exists, it
    // plays all animations and the map is not consulted.
    const std::string defKey = skin != 0 ? "_defskel" + std::to_string(skin) : std::string("_defskel");
    const std::string defBase = ini.getString(sec, defKey, "");
    if (!defBase.empty()) defaultSkeleton = makeSkeleton(defBase, pageDigit);

    const struct {
        const char* key;
        std::string* name;
        bool required;
    } names[] = {
        {"_wait", &waitAnimation, true},
        {"_run", &runAnimation, true},
        {"_walk", &walkAnimation, true},
        {"_jump", &jumpAnimation, true},
        {"_backstep", &backstepAnimation, false},
        {"_land", &landAnimation, false},
        {"_damage", &damageAnimation, false},
        {"_jump_attack", &jumpAttackAnimation, false},
        {"_jump_attack2", &jumpAttack2Animation, false},
        {"_guard", &guardAnimation, false},
        {"_useitem", &useItemAnimation, false},
        {"_kizetsu", &faintAnimation, false},
    };
    for (const auto& n : names) {
        *n.name = ini.getString(sec, n.key, "");
        if (n.required && n.name->empty())
            g_message.fatal("spine.ini [%s] lacks %s for the character %s", sec.c_str(), n.key, charaName.c_str());
    }
    attackMax = ini.getInt(sec, "_attackMax", 1);
    defaultFlip = ini.getInt(sec, "_flipX", 0) != 0;
    facing = defaultFlip;
    const std::string mixes = ini.getString(sec, "_mix", "");
    if (!mixes.empty())
        for (const std::string& entry : split(mixes, ',')) {
            const auto parts = split(entry, '@');
            if (parts.size() >= 3) mixAnimation(parts[0], parts[1], std::strtof(parts[2].c_str(), nullptr));
        }
    // Scaled and then truncated: 3 tiles at scale 0.5 become 1.
    widthTiles = int(float(ini.getInt(sec, "_charaWidth", 0)) * scale);
    heightTiles = int(float(ini.getInt(sec, "_charaHeight", 0)) * scale);
}

bool SpineChara::setAnimation(const std::string& name, bool newLoop, bool lock) {
    // Asking for the running animation again is refused, so callers can repeat a request every
    // tick without restarting it. The result tells whether a switch took place.
    if (name == currentAnimation || state != Free || locked) return false;
    loop = newLoop;
    spine::SkeletonAnimation* chosen = defaultSkeleton;
    if (!chosen) {
        const auto it = skeletonByAnimation.find(name);
        if (it == skeletonByAnimation.end())
            g_message.fatal("SpineChara::setAnimation error:%s %s", sectionName.c_str(), name.c_str());
        chosen = it->second;
    }
    if (chosen != current) {
        // The new skeleton takes over where the old one stood.
        if (current) {
            chosen->getSkeleton().x = current->getSkeleton().x;
            chosen->getSkeleton().y = current->getSkeleton().y;
        }
        current = chosen;
        // Each skeleton has its own flip and root scale, so both are applied again whenever
        // another one takes over.
        current->getSkeleton().flipX = facing;
        setScale(scale);
    }
    skel::Skeleton& sk = current->getSkeleton();
    // Back to the setup pose first: bones and slots that the new animation does not key would
    // otherwise keep what the previous one left.
    sk.setBonesToSetupPose();
    sk.setSlotsToSetupPose();
    sk.updateWorldTransform();
    if (!current->getSkeletonData().findAnimation(name))
        g_message.fatal("setAnimation error:%s %s", sectionName.c_str(), name.c_str());
    current->setAnimation(name);
    sk.updateWorldTransform();
    // Steps one frame in so that the skeleton already shows the new animation if it is drawn
    // before the next update.
    current->update(kFrameSeconds);
    positionDirty = true;
    currentAnimation = name;
    // Set after the calls above, so an end event delivered during the switch cannot clear the new
    // lock or the playing flag.
    locked = lock;
    playing = true;
    return true;
}

// Blending works only within one skeleton. A pair on two different skeletons is skipped silently,
// while an unknown name is fatal.
void SpineChara::mixAnimation(const std::string& from, const std::string& to, float seconds) {
    if (defaultSkeleton) {
        defaultSkeleton->setMix(from, to, seconds);
        return;
    }
    const auto a = skeletonByAnimation.find(from);
    const auto b = skeletonByAnimation.find(to);
    if (a == skeletonByAnimation.end() || b == skeletonByAnimation.end())
        g_message.fatal("SpineChara::mixAnimation error from:%s to:%s", from.c_str(), to.c_str());
    if (a->second == b->second) a->second->setMix(from, to, seconds);
}

// Remembers the event for update, which restarts looping animations after an end. When a locked
// animation ends, its name is cleared as well, because setAnimation would otherwise refuse to play
// the same one again.
void SpineChara::onAnimationStateEvent(spine::SkeletonAnimation*, int, int type, const skel::Event*, int) {
    lastEventType = type;
    if (type != EventEnd) return;
    playing = false;
    if (locked) {
        locked = false;
        currentAnimation.clear();
    }
}

void SpineChara::setWait(int) {
    if (jumpTimer == 0) setAnimation(waitAnimation, true, false);
}

void SpineChara::playWalk() {
    // Holds for one tick: update sets idle again, so walking or running must be requested every
    // tick or the character falls back to waiting.
    idle = false;
    setAnimation(walkAnimation, true, false);
}

void SpineChara::playRun() {
    idle = false;
    setAnimation(runAnimation, true, false);
}

void SpineChara::setFacing(bool left) {
    // defaultFlip reverses the meaning: with it set, facing left means not flipped. The field
    // facing therefore holds the flip flag, not the direction.
    facing = left != defaultFlip;
    if (current) current->getSkeleton().flipX = facing;
}

void SpineChara::setPosition(float newX, float newHeight) {
    // Before the first animation the position is dropped, whereas place stores it in any case.
    // Fractions are cut off, and the last known camera is used.
    if (!current) return;
    x = int(newX);
    height = int(newHeight);
    positionDirty = true;
    placeSkeletons(cameraX, cameraY);
}

void SpineChara::place(int newX, int newHeight, int camX, int camY) {
    x = newX;
    height = newHeight;
    positionDirty = true;
    placeSkeletons(camX, camY);
}

// Moves every skeleton in the map, not just the visible one, so a later switch starts from the
// right spot. With x 500 and camera 120, the skeleton stands at 380.
void SpineChara::placeSkeletons(int camX, int camY) {
    const float px = float(x - camX), py = float(groundY + height - camY);
    const auto put = [&](spine::SkeletonAnimation* s) {
        s->getSkeleton().x = px;
        s->getSkeleton().y = py;
    };
    if (defaultSkeleton) {
        put(defaultSkeleton);
        return;
    }
    for (const auto& [name, s] : skeletonByAnimation) put(s);
}

void SpineChara::setScale(float value) {
    scale = value;
    if (!current) return;
    if (skel::Bone* root = current->getRootBone()) root->scaleX = root->scaleY = value;
    current->getSkeleton().updateWorldTransform();
}

// Splits the colour into channels from 0 to 1: 0x80FF0000 gives alpha 128/255, red 1, green and
// blue 0. The colour lives in the current skeleton only, so without one the call has no effect and
// getColor returns 0.
void SpineChara::setColor(uint32_t argb) {
    if (!current) return;
    skel::Skeleton& sk = current->getSkeleton();
    sk.a = float(argb >> 24 & 0xFF) / 255.0f;
    sk.r = float(argb >> 16 & 0xFF) / 255.0f;
    sk.g = float(argb >> 8 & 0xFF) / 255.0f;
    sk.b = float(argb & 0xFF) / 255.0f;
}

uint32_t SpineChara::getColor() const {
    if (!current) return 0;
    const skel::Skeleton& sk = current->getSkeleton();
    const auto c = [](float v) { return uint32_t(int(v * 255.0f)) & 0xFF; };
    return c(sk.a) << 24 | c(sk.r) << 16 | c(sk.g) << 8 | c(sk.b);
}

int SpineChara::update(int camX, int camY) {
    // A looping animation that reported its end is started again and the tick stops here; damage
    // timing, actions and placing continue with the next update.
    if (state != Dead && lastEventType == EventEnd && loop && !currentAnimation.empty() && current) {
        current->setAnimation(currentAnimation);
        return 0;
    }
    cameraX = camX;
    cameraY = camY;
    if (!pendingAnimation.empty() && state != Dead) {
        // The state is set to Free for the moment of the call because setAnimation refuses any
        // other, then put back. A lock still refuses the request, which is cleared either way.
        const int kept = state;
        state = Free;
        setAnimation(pendingAnimation, false, false);
        pendingAnimation.clear();
        state = kept;
    }
    if (!current) return 0;  // nothing to pose before the first animation
    if (state == Dead) {
        current->getSkeleton().a = fade;
        // Loses 0.01 per update, so a full fade from 1.0 takes about 100 updates.
        fade = std::max(0.0f, fade - 0.01f);
    }
    if (state == Damage) {
        // With the counter at 0 and a duration of 30, the 30th update ends the damage state. State
        // and lock must both be released before setAnimation, or it would refuse the wait
        // animation.
        if (++damageCounter >= damageDuration) {
            state = Free;
            locked = false;
            if (jumpTimer == 0) setAnimation(waitAnimation, true, false);
        }
    } else {
        damageDuration = 0;
    }
    if (!locked) {
        if (action && state != Fainted && state != Dead) {
            // A nonzero result goes straight to the caller, and this tick skips placing, posing
            // and the body box.
            if (const int chained = updateAction(); chained != 0) return chained;
        } else {
            // No walk or run was requested since the last tick: the run counters start over and,
            // outside a jump, the wait animation returns.
            if (idle) {
                leftRun = rightRun = 0;
                if (jumpTimer == 0) setAnimation(waitAnimation, true, false);
            }
            idle = true;
        }
    }
    placeSkeletons(camX, camY);
    current->timeScale = action ? action->animationSpeed : 1.0f;
    // One update counts as a sixtieth of a second, scaled by the character's speed and, through
    // timeScale, by the action's.
    current->update(speed / 60.0f);
    calcBodyBox();
    return 0;
}

void SpineChara::draw(int camX, int camY) {
    cameraX = camX;
    cameraY = camY;
    if (current) {
        if (positionDirty) {
            positionDirty = false;
            placeSkeletons(camX, camY);
        }
        // The trail takes precedence: a character with both a trail and a kind 2 action is drawn
        // without the glow.
        if (trailOn) drawTrail();
        else if (action && action->kind == 2) drawGlow();
        else current->draw();
    }
    // The body box comes first, since the other two are derived from it.
    calcBodyBox();
    calcAttackBox();
    calcHurtBox();
}

void SpineChara::drawTrail() {
    skel::Skeleton& sk = current->getSkeleton();
    const float red = sk.r, alpha = sk.a, sx = sk.x, sy = sk.y;
    sk.a = fade * 0.2f;
    sk.r = 0;
    // The ghosts are drawn before the body so that it lies on top. Their points are stored in
    // world coordinates and shifted by the present camera, so they stay in place while the view
    // scrolls.
    for (const TrailPoint& p : trail) {
        sk.x = float(p.x - cameraX);
        sk.y = float(p.y - cameraY);
        current->draw();
    }
    sk.r = red, sk.a = alpha, sk.x = sx, sk.y = sy;
    current->draw();
    // Records a point on every second draw and drops the oldest once there are more than
    // trailLength.
    if (++trailTick >= kTrailTicks) {
        trail.push_back({x, groundY + height});
        if (int(trail.size()) > trailLength) trail.pop_front();
        trailTick = 0;
    }
}

void SpineChara::drawGlow() {
    // Runs from 0 to 9 and sets the flicker: alpha alternates between 0.6 and 0.7 times fade, and
    // green climbs from 0.2 to 0.38. It advances per glowing character drawn, so two of them
    // together run through the cycle twice as fast.
    g_glowCounter = (g_glowCounter + 1) % kGlowCycle;
    skel::Skeleton& sk = current->getSkeleton();
    skel::Bone* root = current->getRootBone();
    const float r = sk.r, g = sk.g, b = sk.b, a = sk.a, rootX = root->scaleX, rootY = root->scaleY;
    sk.b = 0;
    sk.a = (float(g_glowCounter & 1) * 0.1f + 0.6f) * fade;
    sk.r = 1.0f;
    sk.g = float(g_glowCounter) * 0.02f + 0.2f;
    // A flat silhouette in the vertex colour, a little larger than the body.
    m_graphics.setTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2);
    root->scaleX = rootX * 1.05f;
    root->scaleY = rootY * 1.05f;
    sk.updateWorldTransform();
    current->draw();
    // Scale, colour and texture stage all go back before the second draw, which puts the normal
    // figure over the silhouette. The restored scale takes effect only through
    // updateWorldTransform.
    root->scaleX = rootX, root->scaleY = rootY;
    sk.r = r, sk.g = g, sk.b = b, sk.a = a;
    sk.updateWorldTransform();
    m_graphics.setTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
    current->draw();
}

void SpineChara::calcBodyBox() {
    // A fallen character gets an empty box at kAbsent; calcHurtBox sees the zero size and removes
    // the hurt box too.
    if (state == Fainted || state == Dead) {
        bodyBox = Area(kAbsent, bodyBox.y, 0, 0);
        return;
    }
    if (!current) return;
    float bx, by, bw, bh;
    current->getBoundingBox(&bx, &by, &bw, &bh);
    bodyBox = Area(int(bx), int(by), int(bw), int(bh));
}

void SpineChara::calcAttackBox() {
    // The box exists only inside the action's window: start 5 and offset 3 cover frames 5, 6 and
    // 7. The sum is taken in 64 bits so that large table values cannot overflow.
    if (state != Acting || !action || actionFrame < action->windowStart ||
        actionFrame >= int64_t(action->windowStart) + action->windowOffset) {
        attackBox = Area(kAbsent, 0, 0, 0);
        return;
    }
    const Area& b = bodyBox;
    // For a body at x 100 with width 40, kind 0 covers 95 to 115 facing left and 125 to 145 facing
    // right, kind 1 covers 90 to 150 and kind 2 covers 60 to 180.
    switch (action->attackBoxKind) {
        case 0:
            attackBox = Area(isFacingLeft() ? b.x - 5 : b.x + 5 + b.w / 2, b.y, b.w / 2, b.h);
            break;
        case 1:
            attackBox = Area(b.x - 10, b.y - 10, b.w + 20, b.h + 20);
            break;
        case 2:
            attackBox = Area(b.x - 40, b.y - 20, b.w + 80, b.h + 40);
            break;
        case 3:
            attackBox = b;
            break;
        default:
            g_message.fatal("calc attack area error type:%d", action->attackBoxKind);
    }
}

void SpineChara::calcHurtBox() {
    // A backstep cannot be hit while its timer is above 20, nor can an action of kind 0 at any
    // frame.
    const bool dodging = state == Backstep && backstepTimer > 20;
    const bool unhittable = state == Acting && action && action->kind == 0;
    if (dodging || unhittable || bodyBox.w == 0 || bodyBox.h == 0) {
        hurtBox = Area(kAbsent, 0, 0, 0);
        return;
    }
    const Area& b = bodyBox;
    // Leaves a tenth free on each side: a body of 50 by 100 gives a box of 40 by 80, moved in by 5
    // and 10.
    hurtBox = Area(b.x + b.w / 10, b.y + b.h / 10, int(float(b.w) * 0.8f), int(float(b.h) * 0.8f));
}

// Writes six ints, one byte for the flip flag and one int, an order loadData must match. State,
// action and animation are not stored.
void SpineChara::saveData(BinaryWriter& writer) const {
    std::vector<char>& out = writer.getBytes();
    for (const int v : {x, height, groundY, rightLimit, topLimit, bottomLimit}) writeInt32(v, out);
    writer.writeByte(facing ? 1 : 0);
    writeInt32(jumpTimer, out);
}

void SpineChara::loadData(BinaryReader& reader) {
    for (int* v : {&x, &height, &groundY, &rightLimit, &topLimit, &bottomLimit}) *v = reader.readInt();
    facing = reader.readByte() != 0;
    jumpTimer = reader.readInt();
    // Only the flip is passed on here; the skeletons move to the loaded position with the next
    // placeSkeletons.
    if (current) current->getSkeleton().flipX = facing;
}
