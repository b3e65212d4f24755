// Special moves: the flow of the battle stops while the performer plays its
// move under a red band and a cut-in picture; everyone moved for the show is
// put back afterwards.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/DirectGraphic.h"
#include "gui/TexturePacker.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/Battle2D.h"
#include "sound/MusicLib.h"

namespace {

// Runs a special move from start to finish. startCutIn saves the camera, the performer and the
// opposing side, then arranges the stage; updateCutIn advances the performer and deals the hits;
// once the performer has no action left, endCutIn puts places and camera back. The two draw
// methods take their timing from m_cutInFrame. m_cutInChara has to stay set until the closing hits
// are done, because hitAllForShow names it as the attacker.
enum : int { kMember1 = 1, kMember2 = 2, kMember3 = 3, kMember4 = 4, kBossEnemy = 105, kShowGround = 440 };

struct CutInSheet {
    int performer;
    const char* picture;
    const char* sheet;
};
// A performer without a row here gets no sheet, so drawCutInFrames returns at once and the jump
// timer is left as it was. kMember2 is such a case.
constexpr CutInSheet kSheets[] = {{kMember1, "sp_gerard.png", "sp_gerard.xml"},
                                  {kMember3, "sp_linsya.png", "sp_linsya.xml"},
                                  {kMember4, "sp_ran.png", "sp_ran.xml"}};

}  // namespace

// Two exponential halves that meet at the midpoint: from 1280 to 0 over 30 frames, frame 15 gives
// p = 1 and 1280 - 640 * (2 - 1) = 640. Both ends are returned directly because the powers never
// reach zero and the curve would stop just short of them.
double Battle2D::easeInOutExpo(double t, double duration, double end, double start) {
    if (t == 0) return start;
    if (t == duration) return end;
    const double c = end - start;
    const double p = t / (duration / 2);
    if (p < 1) return start + c / 2 * std::pow(2.0, 10 * (p - 1));
    return start + c / 2 * (2 - std::pow(2.0, -10 * (p - 1)));
}

Battle2D::Snapshot Battle2D::snapshot(SpineChara* c) const {
    return {c, float(c->x), float(c->height), float(c->groundY), c->jumpTimer, c->isFacingLeft()};
}

// HP and state are not part of a snapshot, so damage dealt during the show outlasts the return to
// the old places.
void Battle2D::restore(const Snapshot& s) {
    s.chara->groundY = int(s.groundY);
    s.chara->setPosition(float(int(s.x)), float(int(s.height)));
    s.chara->positionDirty = true;
    s.chara->jumpTimer = s.jumpTimer;
    s.chara->setFacing(s.facingLeft);
}

void Battle2D::placeForShow(SpineChara* c, int x, bool left) {
    c->groundY = kShowGround;
    c->setPosition(float(x), 0);
    c->setFacing(left);
    c->positionDirty = true;
}

void Battle2D::startCutIn(SpineChara* performer, const Skill* skill) {
    m_cutInSkill = skill;
    m_cutInChara = performer;
    m_cutInFrame = 0;
    m_cutInSheet.reset();
    // Camera and snapshots have to be taken before the placing below, which overwrites the camera,
    // positions, facing and jump timers that endCutIn brings back.
    m_savedCameraX = m_cameraX, m_savedCameraY = m_cameraY;
    m_cutInStarted = true;
    m_performerSnapshot = snapshot(performer);
    m_snapshots.clear();
    for (SpineChara* o : isAlly(performer) ? m_enemies : m_allies) m_snapshots[o] = snapshot(o);
    const Mikata* m = memberOf(performer);
    const Enemy* e = enemyOf(performer);
    const int who = m ? m->id : (e && e->enemyNo == kBossEnemy ? kBossEnemy : 0);
    for (const CutInSheet& s : kSheets) {
        if (s.performer != who) continue;
        m_cutInSheet = std::make_unique<TexturePacker>(m_graphics, m_images, s.picture, s.sheet);
        performer->jumpTimer = 0;
    }
    if (who == kMember1) placeForShow(performer, m_cameraX + 500, false);
    if (who == kMember2) {
        m_cameraX = 0;
        placeForShow(performer, 100, false);
        // Downed enemies get no place in the line. The rest share 900 pixels from x = 300 on:
        // three of them stand at 300, 600 and 900, facing the performer at 100.
        std::vector<SpineChara*> living;
        for (SpineChara* o : m_enemies) {
            if (!isDown(o)) living.push_back(o);
        }
        // Guarded: with nobody standing there is no line to make.
        const int step = living.empty() ? 0 : 900 / int(living.size());
        for (std::size_t i = 0; i < living.size(); ++i) {
            living[i]->resetAction();
            placeForShow(living[i], 300 + step * int(i), true);
        }
    }
    // An ally's special uses up the combo without the MP that endCombo would pay for it.
    if (m) m_comboCount = 0;
}

// calcDamage goes first, so it still reads the guard state the target had before the knock-back
// motion is handed over.
void Battle2D::hitAllForShow(const std::vector<SpineChara*>& targets, int power, bool magical, int knockBack) {
    for (SpineChara* t : targets) {
        calcDamage(m_cutInChara, power, magical, t);
        t->damage({{'b', knockBack}});
    }
}

// The performer runs through the line: everyone it has passed is thrown up and
// back, and while still reeling from that throw is thrown once more and carried a
// frame ahead, so the line is tossed along in front of the runner. Enemies not yet
// passed are left alone, whatever hit stun they may still be in.
void Battle2D::throwPassedEnemies(SpineChara* performer) {
    const MotionList toss{{'b', 50}, {'j', 50}};
    for (SpineChara* o : m_enemies) {
        if (o->state == SpineChara::Dead || performer->x <= o->x) continue;
        // Height is tested before the toss, so the sound plays for an enemy picked up from the
        // ground and not again while it is in the air. No HP is taken here; this move's damage
        // comes from updateCutIn after the run.
        if (o->height == 0 && g_musicLib) g_musicLib->play("se", "hit_p01_c.wav", 0, true);
        o->damage(toss);
        o->applyMotion(toss);
        if (o->damageCounter >= o->damageDuration) continue;
        o->damage(toss);
        o->applyMotion(toss);
        o->update(m_cameraX, m_cameraY);
    }
}

void Battle2D::updateCutIn() {
    ++m_cutInFrame;
    SpineChara* p = m_cutInChara;
    const int action = p->update(m_cameraX, m_cameraY);
    if (action != 0) startAction(p, action, m_cutInSkill ? m_cutInSkill->id : -1);
    const Mikata* m = memberOf(p);
    const Enemy* e = enemyOf(p);
    const int who = m ? m->id : (e && e->enemyNo == kBossEnemy ? kBossEnemy : 0);
    const int power = m_cutInSkill ? m_cutInSkill->power : 100;
    if (who == kMember2) throwPassedEnemies(p);
    // These two moves hit repeatedly while they play: here on frames 128, 160, 192 and so on, for
    // the boss on 112, 128, 144 and so on.
    if (who == kMember4 && m_cutInFrame > 120 && m_cutInFrame % 32 == 0 && m)
        hitAllForShow(m_enemies, power + m->magic + statOf(m->bonus, Stat::Magic), false, 15);
    if (who == kBossEnemy && m_cutInFrame > 100 && m_cutInFrame % 16 == 0) hitAllForShow(m_allies, power, false, 15);
    if (p->action != nullptr) return;
    // Places and camera come back before the closing hits, so knock-back starts from the real
    // positions and the damage numbers appear in the restored view.
    endCutIn();
    if (who == kMember1 || who == kMember2) hitAllForShow(m_enemies, power, false, 10);
    if (who == kMember3) hitAllForShow(m_enemies, power, true, 10);
    m_cutInSheet.reset();
    m_cutInChara = nullptr;
}

void Battle2D::endCutIn() {
    for (const auto& [chara, s] : m_snapshots) restore(s);
    restore(m_performerSnapshot);
    m_snapshots.clear();
    m_cameraX = m_savedCameraX, m_cameraY = m_savedCameraY;
}

void Battle2D::drawCutInFrames() {
    if (!m_cutInSheet || !m_cutInChara) return;
    const Mikata* m = memberOf(m_cutInChara);
    const int who = m ? m->id : kBossEnemy;
    const int f = m_cutInFrame;
    const SpineChara* p = m_cutInChara;
    int index = -1;
    float x = 0, y = 0;
    int scale = 400;
    // Spreads pictures 0 to 23 over frames 100 to 226: frame 163 gives 63 * 23 / 126 = 11, the
    // sprite named "11". Outside its range a performer keeps index -1 and nothing is drawn.
    if (who == kMember1 && f >= 100 && f <= 226) index = (f - 100) * 23 / 126;
    if (who == kMember3 && f >= 150 && f <= 250) {
        index = (f - 150) * 21 / 100;
        x = float(p->x - m_cameraX - 320), y = float(f + p->height - m_cameraY - 300);
    }
    if (who == kMember4 && f >= 140 && f <= 200) index = (f - 140) * 23 / 60, x = 230, scale = 500;
    if (who == kBossEnemy && f >= 100 && f <= 250) {
        index = (f - 100) * 24 / 150;
        x = float(p->x - m_cameraX - 368), y = float(p->height - m_cameraY);
    }
    if (index < 0) return;
    char name[16];
    std::snprintf(name, sizeof name, "%02d", index);
    m_cutInSheet->clearQuads();
    if (const SpriteFrame* frame = m_cutInSheet->findSprite(name))
        m_cutInSheet->addQuad(*frame, x, y, 0xFFFFFFFF, scale);
    m_cutInSheet->flushQuads();
    // A white flash over the whole screen that fades out: alpha 255 at frame 220, 127 at 235, 0 at
    // 250.
    if (who == kMember3 && f >= 220 && f <= 250)
        m_graphics.drawRect(0, 0, 1280, 720, (uint32_t((250 - f) * 255 / 30) << 24) | 0xFFFFFFu, true);
}

void Battle2D::drawCutInBanner() {
    if (!m_cutInChara) return;
    const int f = m_cutInFrame;
    const float o = f < 120 ? 1.0f : 0.0f;
    const int bandX = int(easeInOutExpo(std::min(f, 30), 30, 0, 1280));
    m_graphics.drawRect(bandX, 50, 1280, 136, (uint32_t(int(o * 144)) << 24) | 0xFF4040u, true);
    if (f < 31) return;
    const int d = std::min(f - 30, 70);
    const double p = d / 70.0 - 1;
    // Cubic slide that slows towards its goal: d = 35 gives p = -0.5 and x = 877, and from d = 70
    // on the picture rests at 1024.
    const int x = int((p * p * p + 1) * 1174.0 - 150.0);
    if (const SpriteFrame* frame = m_faceSheet->findSprite("bcutin_" + m_cutInChara->sectionName))
        m_faceSheet->addQuad(*frame, float(x), 50, (uint32_t(int(o * 255)) << 24) | 0xFFFFFFu, 100);
    m_faceSheet->flushQuads();
    m_faceSheet->clearQuads();
}
