// Skills in battle: the checks and costs of using one, the cast effects of
// every kind, and the projectiles the characters' own actions ask for.
#include <algorithm>

#include "core/Logger.h"
#include "core/MersenneTwister.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/Battle2D.h"
#include "kari/battle/EffectDraw.h"
#include "kari/battle/TamaCircle.h"
#include "kari/battle/TamaCircleWall.h"
#include "kari/battle/TamaFall.h"
#include "kari/battle/TamaFireBall.h"
#include "kari/battle/TamaFlame.h"
#include "kari/battle/TamaImage.h"
#include "kari/battle/TamaKnife.h"
#include "kari/battle/TamaLazer.h"
#include "kari/battle/TamaMeteoFall.h"
#include "kari/battle/TamaSpine.h"
#include "kari/battle/TamaSplineBall.h"
#include "kari/battle/TamaToge.h"
#include "sound/MusicLib.h"

namespace {

// Effect numbers handed to m_effects->start. kBallHitEffect instead goes into a projectile as an
// argument.
enum : int { kCastEffect = 4, kHealEffect = 6, kCureEffect = 7, kReviveEffect = 8, kBallHitEffect = 9 };
// The special moves' beam and shot.
constexpr const char* kBeamSound = "shoot19.wav";
constexpr const char* kShotSound = "gun05.wav";
// Five directions in radians, 1.256 apart, which is about a fifth of a full turn, so the ring of
// shots in kind 5 is evenly spread.
constexpr float kSpineAngles[] = {0.0f, 1.256f, 2.512f, 3.768f, 5.024f};

// Without a music library the call does nothing, so battle rules can run silently.
void sound(const char* file) {
    if (g_musicLib) g_musicLib->play("se", file, 0, true);
}

// Distance on the ground plane only; height is left out, so a fighter in the air counts as near as
// one standing at the same spot. The fraction is cut off.
int distanceOf(const SpineChara* a, const SpineChara* b) {
    return int(pointDistance(a->x, a->groundY, b->x, b->groundY));
}

}  // namespace

// Moves the point 16 pixels per tile left and up from the fighter's position. With x 200,
// widthTiles 2, height 0 and heightTiles 4 the result is x 168, height -64. Smaller heights are
// higher up, since screen y is groundY plus height.
void Battle2D::aimPoint(const SpineChara* c, int& x, int& height) const {
    x = c->x - 16 * c->widthTiles;
    height = c->height - 16 * c->heightTiles;
}

// Takes ownership and stamps the skill's strength on the projectile. Without a skill the power is
// 100 and the hit is not magical. The pointer is moved away here, so callers must set ailments or
// vanishOnHit before this call.
void Battle2D::addTama(std::unique_ptr<Tama> t, const Skill* s) {
    t->power = s ? s->power : 100;
    t->magical = s && s->kind != 0;
    m_tamas.push_back(std::move(t));
}

// Starts a skill in one of two ways. A nonzero kind only records the cast in the skill fields, and
// runSkill then produces its effect over later calls. Kind 0 starts the character's own action at
// once. False means the skill did not start.
bool Battle2D::useSkill(SpineChara* c, int id) {
    const Skill* s = m_kari->getSkill(id);
    if (!s) return false;
    Mikata* m = memberOf(c);
    // Only party members pass the combo and MP checks and pay. Both checks come before the
    // deduction, so a skill refused by them costs nothing.
    if (m) {
        if (!combosAllow(*s)) return false;
        if (m->mp < s->mpCost) return false;
        m->mp = std::max(0, m->mp - s->mpCost);
    } else if (s->category == 2) {
        m_ultimateTimer = 0;
    }
    if (s->kind != 0) {
        if (c->status & Seal) return false;
        Logger::print(&g_mainLog, "Battle2D: fighter %d casts skill %d", c->team, s->id);
        c->castSkill(s->kind, s->id);
        // runSkill and castAttack read these three fields. The step must start at 0, because many
        // kinds fire on exact step values and would miss their first shot with a stale count.
        c->skillStep = 0;
        c->skillKind = s->kind;
        c->skillId = s->id;
        m_effects->start(c->x, c->groundY + c->height - 32, kCastEffect);
        return true;
    }
    Logger::print(&g_mainLog, "Battle2D: fighter %d uses skill %d", c->team, s->id);
    startAction(c, s->actionNo, s->id);
    if (s->category == 2) startCutIn(c, s);
    return true;
}

// Runs one step of the cast that useSkill recorded. With no opponent standing it returns false
// before doing anything, even for healing kinds, and leaves skillKind and skillStep as they were.
bool Battle2D::runSkill(SpineChara* c, const std::vector<SpineChara*>& opponents) {
    std::vector<SpineChara*> living;
    for (SpineChara* o : opponents) {
        if (!isDown(o)) living.push_back(o);
    }
    if (living.empty()) return false;
    // The order matters beyond picking the target: castAttack strikes the first three entries for
    // kind 12 and relies on them being the nearest.
    std::sort(living.begin(), living.end(),
              [&](const SpineChara* a, const SpineChara* b) { return distanceOf(c, a) < distanceOf(c, b); });
    SpineChara* target = living.front();
    // The leader, and fighters without an AI, aim at the nearest opponent. Others use the slot
    // their AI chose.
    if (const AIExec* ai = aiOf(c); ai && c != m_leader) {
        const int slot = ai->targetSlot;
        // Enemy slots count from kFirstEnemySlot and the others from 1, so both kFirstEnemySlot +
        // 2 and slot 3 below that range give index 2. Slot 0 would wrap to a huge index, which the
        // slot >= 1 test rejects. The index goes into opponents, not living, because living has
        // been filtered and reordered.
        const std::size_t index = std::size_t(slot >= kFirstEnemySlot ? slot - kFirstEnemySlot : slot - 1);
        if (slot >= 1 && index < opponents.size()) target = opponents[index];
    }
    const Skill* s = m_kari->getSkill(c->skillId);
    const int power = s ? s->power : 0;
    const int kind = c->skillKind;
    // Setting skillKind to 0 ends the cast, so a support skill takes effect on a single step.
    const auto once = [&] { c->skillKind = 0; };
    switch (kind) {
        case 50:
        case 51:
            heal(c, kind == 51, power);
            sound("ptwiiing.wav");
            once();
            break;
        case 60:
        case 61:
            cure(c, kind == 61);
            sound("ptwiiing.wav");
            once();
            break;
        case 70:
        case 71:
            revive(c, kind == 71, power);
            sound("ptwiiing.wav");
            once();
            break;
        default:
            castAttack(c, target, living);
    }
    return true;
}

// Performs one step of an attacking cast. Kinds that call until() spread over several calls, while
// those that clear skillKind directly finish in one. living must be sorted nearest first.
void Battle2D::castAttack(SpineChara* c, SpineChara* target, const std::vector<SpineChara*>& living) {
    const Skill* s = m_kari->getSkill(c->skillId);
    const int k = c->skillStep;
    int ax, ah, tx, th;
    aimPoint(c, ax, ah);
    aimPoint(target, tx, th);
    TexturePacker* sheet = m_tamaSheet.get();
    // Advances the step and ends the cast after n calls. k keeps the value from before the
    // increment, so until(30) lets the case run with k from 0 to 29.
    const auto until = [&](int n) {
        if (++c->skillStep >= n) c->skillKind = 0;
    };
    const auto face = [&] { c->setFacing(tx < ax); };
    // Adds the skill's ailment to a projectile before handing it over, since addTama copies only
    // power and the magical flag.
    const auto carry = [&](std::unique_ptr<Tama> t) {
        if (s) t->statusBits = s->ailmentBits, t->statusChance = s->ailmentChance;
        addTama(std::move(t), s);
    };
    switch (c->skillKind) {
        case 1:
            face();
            // Fires at steps 0, 10 and 20, so three balls leave during the 30 steps. Each aims at
            // where the target stands at that moment.
            if (k % 10 == 0 && k < 30) {
                carry(TamaFireBall::make(sheet, "fire", 4, 10, kBallHitEffect, c, ax, ah, c->groundY, tx, th,
                                         target->groundY));
                sound("fire.wav");
            }
            until(30);
            break;
        case 2:
            face();
            if (k % 10 == 0 && k < 30) {
                for (int side : {-50, 50}) {
                    // Bends the pair of balls to opposite sides of the path. When the gap is
                    // mostly in depth the control points are moved sideways, otherwise in depth.
                    // From x 100, ground 400 to x 300, ground 450 the points are (200, 350) and
                    // (200, 450). To x 120, ground 520 they are (50, 440) and (150, 440).
                    const bool steep = std::abs(tx - ax) < std::abs(target->groundY - c->groundY);
                    const int a = steep ? ax + side : (ax + tx) / 2;
                    const int b = steep ? (target->groundY + 2 * c->groundY) / 3 : c->groundY + side;
                    carry(
                        TamaSplineBall::make(sheet, "ef_spline", c, ax, ah, c->groundY, tx, th, target->groundY, a, b));
                }
                sound("bom00.wav");
            }
            until(30);
            break;
        case 3:
            face();
            carry(TamaToge::make(sheet, c, tx, th, target->groundY));
            sound("gun05.wav");
            c->skillKind = 0;
            break;
        case 4:
            carry(TamaLazer::make(sheet, c, c->x, ah, c->groundY));
            sound("shoot19.wav");
            c->skillKind = 0;
            break;
        case 5:
            for (float angle : kSpineAngles) carry(TamaSpine::make(sheet, c, ax, ah, c->groundY, angle, 0.05f));
            sound("warp01.wav");
            c->skillKind = 0;
            break;
        case 6:
            // Starts the flame 32 pixels from the aim point, on the side the caster faces.
            carry(TamaFlame::make(sheet, c, c->isFacingLeft() ? ax - 32 : ax + 32, ah, c->groundY));
            sound("fire02.wav");
            c->skillKind = 0;
            break;
        case 7: {
            // Shifted a further 48 pixels left when facing left. With c->x 500 and widthTiles 2
            // this gives 404 facing right and 356 facing left.
            const int x = c->x - 48 * c->widthTiles - (c->isFacingLeft() ? 48 : 0);
            for (auto& t : TamaCircle::make(sheet, c, "ef_wind", 8, 8, x, 0, c->groundY - 16 * c->heightTiles))
                carry(std::move(t));
            c->skillKind = 0;
            break;
        }
        case 8: {
            const int x = c->x + 32 * c->widthTiles - (c->isFacingLeft() ? 48 : 0);
            for (auto& t : TamaCircleWall::make(sheet, c, x, 0, c->groundY - 16 * c->heightTiles)) carry(std::move(t));
            c->skillKind = 0;
            break;
        }
        case 9:
            carry(TamaFall::make(sheet, "tane", c, tx, target->groundY, -400));
            c->skillKind = 0;
            break;
        case 10:
            if (k % 10 == 0 && k < 30) {
                // The upper bound is passed first. Meteors fall at random points kept 50 pixels
                // inside the grid's edges, without regard to the target.
                const int x = m_random->getRand(kCell * m_gridColumns - 50, 50);
                const int d = kGroundTop + m_random->getRand(kCell * m_gridRows - 50, 50);
                carry(TamaMeteoFall::make(sheet, c, x, d));
            }
            until(30);
            break;
        case 11:
            // Strikes each living opponent once on the first step. The remaining steps only hold
            // the cast open, here up to 50.
            if (k == 0) {
                for (SpineChara* o : living) {
                    int ox, oh;
                    aimPoint(o, ox, oh);
                    carry(TamaImage::make(sheet, "ef_thunder", 8, c, ox - 120, oh - 240, o->groundY));
                }
                sound("lightning.wav");
            }
            until(50);
            break;
        case 12:
            if (k == 0) {
                // living is sorted by distance, so at most the three nearest opponents are hit.
                for (std::size_t i = 0; i < living.size() && i < 3; ++i) {
                    int ox, oh;
                    aimPoint(living[i], ox, oh);
                    carry(TamaImage::make(sheet, "ef_ice", 8, c, ox - 120, oh - 200, living[i]->groundY));
                }
                sound("freeze04.wav");
            }
            until(30);
            break;
        case 13:
            face();
            // The shot leaves on the eleventh step, and the cast then holds for the rest of its 70
            // steps.
            if (k == 10)
                carry(TamaFireBall::make(sheet, "ef_housi", 3, 5, 11, c, ax, ah, c->groundY, tx, th, target->groundY));
            until(70);
            break;
        case 14:
            face();
            if (k == 0) carry(TamaKnife::make(sheet, ax < tx ? "knife_r" : "knife_l", c, ax, ah, c->groundY, tx));
            until(50);
            break;
        default:
            // A kind without an effect casts and does nothing more.
            break;
    }
}

// Heals the fighter with the lowest share of HP left, or the whole standing side when all is set.
// The sort works on a local copy, so the side's own order is untouched.
void Battle2D::heal(SpineChara* c, bool all, int power) {
    std::vector<SpineChara*> side = sideOf(c);
    const auto ratio = [&](const SpineChara* o) {
        float r = 0;
        if (const Mikata* m = memberOf(o)) r = m->fullHp() > 0 ? float(m->hp) / float(m->fullHp()) : 0;
        if (const Enemy* e = enemyOf(o)) r = e->maxHp > 0 ? float(e->hp) / float(e->maxHp) : 0;
        // A share of 0 becomes 9999 so that fallen fighters sort last. With 30/100, 0/100 and
        // 80/100 the order is 0.3, 0.8, 9999 and the first is healed.
        return r == 0 ? 9999.0f : r;
    };
    std::sort(side.begin(), side.end(), [&](const SpineChara* a, const SpineChara* b) { return ratio(a) < ratio(b); });
    for (SpineChara* o : side) {
        Mikata* m = memberOf(o);
        Enemy* e = enemyOf(o);
        if (all && (m ? m->hp : e ? e->hp : 0) <= 0) continue;
        if (m) m->addHp(power);
        if (e) e->hp = std::min(e->hp + power, e->maxHp);
        // The popup shows the skill's full power even when the HP cap made the gain smaller. It
        // takes screen coordinates, hence the camera offset, while the effect below is given stage
        // coordinates.
        addPopup(o->x - m_cameraX, o->groundY - m_cameraY, power, 1);
        m_effects->start(o->x, o->groundY + o->height - 32, kHealEffect);
        if (!all) return;
    }
}

// Clears all status bits at once. The single form cures the first fighter in side order who has
// any; the group form also plays the effect on those who had none.
void Battle2D::cure(SpineChara* c, bool all) {
    for (SpineChara* o : sideOf(c)) {
        if (!all && o->status == 0) continue;
        o->status = 0;
        m_effects->start(o->x, o->groundY + o->height - 32, kCureEffect);
        if (!all) return;
    }
    // Reached by the single form only when nobody had a status; the light then plays on the caster
    // so the cast still shows.
    if (!all) m_effects->start(c->x, c->groundY + c->height - 32, kCureEffect);
}

// Raises the first fallen fighter in side order, or every fallen one when all is set. Status and
// action are reset before HP is added, and HP is capped at the maximum: 0 plus 50 with a maximum
// of 40 gives 40.
void Battle2D::revive(SpineChara* c, bool all, int power) {
    bool any = false;
    for (SpineChara* o : sideOf(c)) {
        if (!isDown(o)) continue;
        any = true;
        o->status = 0;
        o->resetAction();
        if (!all) m_effects->start(o->x, o->groundY + o->height - 32, kCureEffect);
        if (Mikata* m = memberOf(o)) {
            m->hp = std::min(m->hp + power, m->fullHp());
            // The check keeps the random pick from indexing an empty list, where the upper bound
            // would be -1.
            if (!m->reviveVoices.empty())
                playVoice(m->charaName == "linsya" ? "rinsya" : m->charaName,
                          m->reviveVoices[std::size_t(m_random->getRand(int(m->reviveVoices.size()) - 1, 0))] + ".wav");
        } else if (Enemy* e = enemyOf(o)) {
            e->hp = std::min(e->hp + power, e->maxHp);
        }
        // Sends the AI back to choosing, so it does not resume what it was doing when it fell.
        if (AIExec* ai = aiOf(o)) ai->state = AIExec::Choose;
        addPopup(o->x - m_cameraX, o->groundY - m_cameraY, power, 1);
        if (!all) return;
    }
    // The group form lights up the whole side, including fighters who were never down. The single
    // form falls back to the caster when nobody was.
    if (all) {
        for (SpineChara* o : sideOf(c)) m_effects->start(o->x, o->groundY + o->height - 32, kReviveEffect);
    } else if (!any) {
        m_effects->start(c->x, c->groundY + c->height - 32, kReviveEffect);
    }
}

// Turns the shots queued by a character's action into projectiles, in queue order.
void Battle2D::serveSpawnRequests(SpineChara* c) {
    std::vector<SpineChara::ShotRequest> requests;
    // Swapping empties the queue first, so a request is not served twice. Kind 9 may put the
    // unserved rest back.
    requests.swap(c->shotRequests);
    TexturePacker* sheet = m_tamaSheet.get();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const SpineChara::ShotRequest& r = requests[i];
        // The request's target field is used as a skill id. If no skill is found, addTama falls
        // back to power 100.
        const Skill* s = m_kari->getSkill(r.target);
        int ax, ah;
        aimPoint(c, ax, ah);
        const bool left = c->isFacingLeft();
        // A target x far to the side at the shooter's own height and depth makes the shot fly
        // level and straight.
        const int far = left ? -50 : 3000;
        switch (r.kind) {
            case 1:
                for (auto& t :
                     TamaCircle::make(sheet, c, "ef_hadou", 5, 4, c->x - 4 * c->widthTiles, c->height, c->groundY))
                    addTama(std::move(t), s);
                break;
            case 2:
                addTama(TamaFireBall::make(sheet, "eball", 4, 12, 9, c, ax, ah, c->groundY, far, ah, c->groundY), s);
                break;
            case 3:
                // Aims 200 pixels ahead at height 0, so the ball slants down to the ground.
                addTama(TamaFireBall::make(sheet, "eball", 4, 8, 9, c, ax, c->height - 32 * c->heightTiles, c->groundY,
                                           left ? ax - 200 : ax + 200, 0, c->groundY),
                        s);
                break;
            case 4:
                addTama(TamaFireBall::make(sheet, "beam", 1, 12, 9, c, ax, ah, c->groundY, far, ah, c->groundY), s);
                break;
            case 5: {
                // One beam goes straight up, as start and target share the same x, and then a
                // falling beam is added at the position of each fighter on the other side.
                const int bx = left ? ax : ax + 128;
                addTama(TamaFireBall::make(sheet, "s_beam", 1, 12, 9, c, bx, c->height - 256, c->groundY, bx,
                                           c->height - 800, c->groundY),
                        s);
                for (SpineChara* o : isAlly(c) ? m_enemies : m_allies) {
                    int ox, oh;
                    aimPoint(o, ox, oh);
                    addTama(TamaFall::make(sheet, "s_beam1", c, ox, o->groundY, -1000), s);
                }
                sound(kBeamSound);
                break;
            }
            case 6: {
                auto t = TamaFireBall::make(sheet, "m_beam", 1, 25, 9, c, left ? ax - 128 : ax, c->height - 256,
                                            c->groundY, far, c->height - 256, c->groundY);
                // init sets vanishOnHit to true, so it has to be cleared after make for the beam
                // to go on through what it hits.
                t->vanishOnHit = false;
                addTama(std::move(t), s);
                sound(kShotSound);
                break;
            }
            case 7:
                // The shots start at height - 256, so these targets lie 2000 below, level and 2000
                // above it. With 2000 pixels sideways the outer two fly at 45 degrees.
                for (int rise : {1744, -256, -2256}) {
                    addTama(TamaFireBall::make(sheet, "s_beam", 1, 8, 9, c, ax, c->height - 256, c->groundY,
                                               left ? ax - 2000 : ax + 2000, c->height + rise, c->groundY),
                            s);
                }
                break;
            case 8: {
                auto t = TamaImage::make(sheet, left ? "ef_guren_l" : "ef_guren_r", 5, c, left ? ax - 160 : ax + 64,
                                         c->height - 32 * c->heightTiles, c->groundY);
                t->singleHit = true;
                if (s) t->statusBits = s->ailmentBits, t->statusChance = s->ailmentChance;
                addTama(std::move(t), s);
                sound("fire.wav");
                break;
            }
            case 9: {
                SpineChara* nearest = nearestOpponent(c, m_enemies);
                if (!nearest) {
                    // No enemy to aim at: this request and the ones after it wait.
                    c->shotRequests.assign(requests.begin() + std::ptrdiff_t(i), requests.end());
                    return;
                }
                int tx, th;
                aimPoint(nearest, tx, th);
                const int middle = (c->groundY + nearest->groundY) / 2;
                // Builds seven control points, one per ball: two 200 pixels either side of the
                // shooter at middle depth, and five halfway to the target at different depths. The
                // insert at index 4 puts the middle one between -100 and 100.
                std::vector<std::pair<int, int>> controls{{ax - 200, middle}, {ax + 200, middle}};
                for (int d : {-300, -100, 100, 300}) controls.emplace_back((ax + tx) / 2, c->groundY + d);
                controls.insert(controls.begin() + 4, {(ax + tx) / 2, middle});
                for (const auto& [a, b] : controls) {
                    auto t =
                        TamaSplineBall::make(sheet, "ef_blood", c, ax, ah, c->groundY, tx, th, nearest->groundY, a, b);
                    if (s) t->statusBits = s->ailmentBits, t->statusChance = s->ailmentChance;
                    addTama(std::move(t), s);
                }
                break;
            }
            default:
                // Other kinds fire nothing.
                break;
        }
    }
}
