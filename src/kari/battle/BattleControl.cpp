// The leader under the player's buttons, melee and projectile hits, and the
// pushing apart of fighters that overlap.
#include <algorithm>
#include <cstdlib>

#include "core/Logger.h"
#include "core/MersenneTwister.h"
#include "core/SceneBase.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/Battle2D.h"
#include "kari/battle/EffectDraw.h"
#include "sound/MusicLib.h"

namespace {

constexpr int kRunFrames = 14;
constexpr int kSuperArmour = 2;

// Tied to the running action, so the protection ends as soon as the action does; a fighter without
// one has none.
bool superArmour(const SpineChara* c) { return c->action != nullptr && c->action->kind == kSuperArmour; }

}  // namespace

// Turns one frame of input into the leader's moves. The first chain finds what the leader is busy
// with and sets buttons only when it is free or its action may be cancelled; the second reads the
// buttons, and depth movement comes last.
void Battle2D::controlLeader(SpineChara* leader, const Controls& in) {
    int left = 0, right = 0, up = 0, down = 0;
    const int jump = leader->jumpTimer;
    const bool paralysed = (leader->status & Paralysis) != 0;
    // Rounds down, so a speed of 5 becomes 2.
    const auto halve = [&](int speed) { return paralysed ? speed / 2 : speed; };
    bool buttons = false;
    if (leader->damageCounter < leader->damageDuration) {
        m_escapeCount = 0;
    } else if (!leader->action && leader->jumpTimer == 0 && leader->height < 0) {
        leader->setPosition(float(leader->x), float(std::min(0, leader->height + 4)));
        m_escapeCount = 0;
    } else if (leader->state == SpineChara::Backstep) {
        leader->continueBackstep();
        m_escapeCount = 0;
    } else if (leader->state == SpineChara::Guard) {
        // Down during a guard turns it into a backstep; otherwise the guard is told whether D is
        // still held.
        if (in.downEdge == BUTTON_PRESSED) {
            leader->backstep();
        } else {
            leader->guard(in.dHeld);
        }
        m_escapeCount = 0;
    } else if (leader->action) {
        if (leader->action->isInFrameRange(leader->actionFrame)) {
            // Within the action's window a running skill comes first, then B for the next combo
            // blow on the ground, and only then a cancel, which opens the button section below.
            if (leader->skillKind != 0) {
                runSkill(leader, m_enemies);
                m_escapeCount = 0;
            } else if (leader->jumpTimer == 0 && in.b != BUTTON_NONE) {
                const int combo = leader->combo;
                leader->nextCombo();
                if (leader->combo != combo) Logger::print(&g_mainLog, "Battle2D: leader combo %d", leader->combo);
                m_escapeCount = 0;
            } else if (leader->action->cancel) {
                buttons = true;
            } else {
                m_escapeCount = 0;
            }
        } else {
            m_escapeCount = 0;
        }
    } else {
        if (in.mouseLeft == BUTTON_RELEASED) {
            const int gx = std::clamp(in.mouseX, 100, m_stageWidth - 101) + m_cameraX;
            const int gy = std::clamp(in.mouseY, kGroundTop, kGroundBottom) + m_cameraY;
            for (SpineChara* c : m_allies) {
                // A released left button sends every computer-led ally to the same point; the
                // leader is left out because the keys move it.
                if (AIExec* ai = aiOf(c); ai && c != leader) ai->moveTo(gx, gy);
            }
        } else if (in.pageUp == BUTTON_RELEASED || in.pageDown == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) {
            openStatusMenu();
        } else if (!in.cHeld) {
            // Directions move the leader only while C is up, since with C held they select a skill
            // slot further down.
            if (in.leftHeld) left = halve(leader->moveSpeed);
            else if (in.rightHeld) right = halve(leader->moveSpeed);
            if (in.upHeld) up = halve(leader->depthSpeed);
            else if (in.downHeld) down = halve(leader->depthSpeed);
        }
        buttons = true;
    }
    if (buttons) {
        if (in.a == BUTTON_PRESSED) {
            leader->highJump();
            Logger::print(&g_mainLog, "Battle2D: leader jumps");
        } else if (in.b == BUTTON_RELEASED) {
            // On the ground B starts the first blow of a plain combo; in the air it becomes a jump
            // attack.
            if (leader->jumpTimer == 0 && leader->height >= 0) {
                Logger::print(&g_mainLog, "Battle2D: leader swings");
                startAction(leader, 1, 0);
                leader->combo = 1;
                leader->skillKind = 0;
            } else {
                leader->jumpAttack();
            }
        } else if (in.dHeld) {
            if (leader->state != SpineChara::Guard) Logger::print(&g_mainLog, "Battle2D: leader guards");
            leader->guard(true);
        } else if (in.c == BUTTON_RELEASED) {
            // Releasing C uses slot 0, while C held with a direction uses slots 1 to 4: C and
            // right give slot 2. If several directions are down, up goes first, then right, left
            // and down.
            useSlotSkill(m_leaderMember, 0, false);
        } else if (in.cHeld) {
            const int slot = in.upHeld ? 1 : in.rightHeld ? 2 : in.leftHeld ? 3 : in.downHeld ? 4 : -1;
            if (slot >= 0) useSlotSkill(m_leaderMember, slot, true);
        }
        // Also called without a direction, which resets the escape count, so a cancelled action
        // interrupts an escape.
        walkLeader(leader, left, right);
    }
    if (down != 0 && isBlocked(leader, 0, down, m_enemies) == 0) {
        leader->groundY = std::min(leader->groundY + down, kGroundBottom);
    } else if (up != 0 && isBlocked(leader, 0, -up, m_enemies) == 0) {
        leader->groundY = std::max(leader->groundY - up, kGroundTop);
    }
    if (down != 0 || up != 0) {
        leader->positionDirty = true;
        if (left == 0 && right == 0 && leader->jumpTimer == 0) leader->playWalk();
        leader->setScale(depthScale(leader->groundY));
    }
    // Counts a jump down by exactly one per frame from the value at the start, whatever the calls
    // above did to it. A jump begun in this frame keeps its full timer, and one that has ended
    // stays at 0.
    if (jump != 0 && leader->jumpTimer != 0) leader->jumpTimer = jump - 1;
    serveSpawnRequests(leader);
}

// An empty slot or a missing member does nothing and leaves the input alone. The slot is used as
// an index without a check, so callers must pass a valid one.
void Battle2D::useSlotSkill(Mikata* m, int slot, bool clearInput) {
    if (!m) return;
    const int id = m->skillSlots[std::size_t(slot)];
    if (id <= 0) return;
    if (clearInput && m_input) m_input->clear();
    useSkill(m_leader, id);
}

// Moves the leader sideways and counts the frames that lead to an escape: a negative walk result
// on an unblocked side adds one, another result or no direction starts over. An enemy in the way
// only turns the leader and leaves the count as it is.
void Battle2D::walkLeader(SpineChara* leader, int left, int right) {
    if (left != 0) {
        if (isBlocked(leader, -left, 0, m_enemies) != 0) {
            leader->setFacing(true);
            return;
        }
        const int result = leader->walkLeft(left, true, true, false);
        if (result < 0 && !leader->blockedLeft) {
            leader->playRun();
            ++m_escapeCount;
            escapeTest();
        } else {
            m_escapeCount = 0;
        }
    } else if (right != 0) {
        if (isBlocked(leader, right, 0, m_enemies) != 0) {
            leader->setFacing(false);
            return;
        }
        const int result = leader->walkRight(right, true, true, false);
        if (result < 0 && !leader->blockedRight) {
            leader->playRun();
            ++m_escapeCount;
            escapeTest();
        } else {
            m_escapeCount = 0;
        }
        // Keeps the leader within the 1280 pixels of the view: with the camera at 200, x stops at
        // 1479.
        if (leader->x >= m_cameraX + 1280) leader->setPosition(float(m_cameraX + 1279), float(leader->height));
    } else {
        m_escapeCount = 0;
    }
}

// The count has to reach m_escapeFrames without a reset in between; m_noEscape rules the escape
// out altogether.
void Battle2D::escapeTest() {
    if (m_escapeCount < m_escapeFrames || m_noEscape) return;
    m_state = Escaped;
    Logger::print(&g_mainLog, "Battle2D: escaped");
}

// Tries to put an ailment on the target. Party members can be spared by a guard, enemies have only
// the roll.
void Battle2D::inflict(SpineChara* target, int bits, int chance) {
    if (bits == 0) return;
    if (const Mikata* m = memberOf(target)) {
        // Compares the whole mask, so anything other than exactly Paralysis or exactly Seal, mixed
        // bits included, is checked against the poison guard.
        const bool spared = bits == Paralysis ? m->hasParaGuard()
                            : bits == Seal    ? m->hasSealGuard()
                                              : m->hasPoisonGuard();
        if (spared) return;
    }
    // The roll runs from 0 to 99, so a chance of 30 succeeds on 0 to 29; 0 never does and 100
    // always does.
    if (m_random->getRand(99, 0) < chance) target->status |= bits;
}

// An ally's hit extends the combo up to kMaxCombo and renews its frame stamp; a hit by an enemy
// ends a running combo.
void Battle2D::comboHit(bool byAlly) {
    if (byAlly) {
        m_comboCount = std::min(m_comboCount + 1, kMaxCombo);
        m_lastComboFrame = m_frameCount;
    } else if (m_comboCount != 0) {
        endCombo();
    }
}

// Lets an acting fighter hit at most one opponent per call: the first in the list that is off
// cooldown, close enough in depth and touched by the attack box.
void Battle2D::checkMelee(SpineChara* attacker, const std::vector<SpineChara*>& opponents) {
    if (attacker->state != SpineChara::Acting || attacker->attackBox.x == SpineChara::kAbsent || !attacker->action)
        return;
    SpineChara* target = nullptr;
    for (SpineChara* o : opponents) {
        if (o->hitThisFrame || hitCooldownOf(o->team) != 0) continue;
        if (std::abs(o->groundY - attacker->groundY) > m_depthTolerance) continue;
        if (!o->hurtBox.intersects(attacker->attackBox)) continue;
        target = o;
        break;
    }
    if (!target) return;
    // Still names the action that hit after a follow-up has replaced attacker->action; the re-hit
    // delay and knock-back below are read from it, so it has to outlive that switch.
    const Action& act = *attacker->action;
    const bool pushLeft = attacker->x >= target->x;
    // Turns the target toward the attacker.
    target->setFacing(!pushLeft);
    if (act.hitEffect.number != 0 && m_kari)
        startEffect(act.hitEffect.number, m_cameraX + act.hitEffect.x + target->hurtBox.x,
                    m_cameraY + act.hitEffect.y + attacker->attackBox.y);
    if (!act.hitSound.empty() && g_musicLib) {
        g_musicLib->stop("se");
        g_musicLib->play("se", act.hitSound, 0, true);
    }
    if (act.followUp != 0) startAction(attacker, act.followUp, -1);
    // Values for a plain blow. A skill brings its own power and counts as magical from kind 1 up,
    // while kind 0 stays physical.
    int percent = 100;
    bool magical = false;
    // An action started for a skill carries the skill's id as its target.
    const Skill* skill = attacker->actionTarget > 0 ? m_kari->getSkill(attacker->actionTarget) : nullptr;
    if (skill) {
        percent = skill->power;
        magical = skill->kind > 0;
        inflict(target, skill->ailmentBits, skill->ailmentChance);
    }
    comboHit(isAlly(attacker));
    const bool out = calcDamage(attacker, percent, magical, target);
    // Until this delay has run out, both melee and projectiles pass over the target.
    if (target->team >= 0 && target->team < kSlots) m_hitCooldown[std::size_t(target->team)] = act.reHitDelay;
    // Super armour holds its fighter in place unless calcDamage returned true; an ally for whom it
    // returned true isn't knocked back either. This must be settled before setAction below clears
    // the action that the armour depends on.
    const bool skipKnockBack = (superArmour(target) && !out) || (isAlly(target) && out);
    if (!skipKnockBack) {
        // A copy, because the steps may be rewritten for this one hit and the action's own list
        // has to stay intact.
        MotionList list = act.knockBack;
        const bool atLimit = pushLeft ? target->x <= target->leftLimit : target->x >= target->rightLimit;
        if (atLimit) {
            for (MotionStep& s : list) {
                // A target already at its limit can't be pushed further that way, so the step
                // turns into depth: 30 pixels below kGroundTop gives 'd', 80 pixels gives 'u'.
                if (s.command == 'b') s.command = target->groundY - kGroundTop <= 50 ? 'd' : 'u';
            }
        }
        target->applyMotion(list);
        target->damage(list);
        target->setAction(nullptr, -1);
    }
    // An attacker that was walking to a goal drops it and chooses again.
    if (AIExec* ai = aiOf(attacker); ai && ai->state == AIExec::WalkToGoal) ai->state = AIExec::Choose;
    attacker->jumpAttacked = false;
}

// Tests a projectile against the other side and returns true when it should vanish. Its hit set
// keeps it from striking the same target twice, however long they overlap.
bool Battle2D::checkTamaHit(Tama* tama) {
    if (tama->hasHit && tama->singleHit) return false;
    const std::vector<SpineChara*>& targets = tama->fromAlly ? m_enemies : m_allies;
    const int tolerance = tama->depthTolerance != 0 ? tama->depthTolerance : m_depthTolerance;
    const Area box = tama->getArea();
    if (box.x == SpineChara::kAbsent) return false;
    for (SpineChara* t : targets) {
        if (t->hitThisFrame || hitCooldownOf(t->team) != 0 || isDown(t)) continue;
        if (std::abs(t->groundY - int(tama->depth)) > tolerance || !t->hurtBox.intersects(box) || tama->isInHitSet(t))
            continue;
        tama->hitSet.insert(t);
        // The depth step depends on which side of the target's ground line the projectile is on;
        // at exactly the same depth there is only the push of 10.
        MotionList list{{'b', 10}};
        if (tama->depth < float(t->groundY)) list.push_back({'u', 10});
        else if (tama->depth > float(t->groundY)) list.push_back({'d', 10});
        const bool facing = t->isFacingLeft();
        // The target faces the projectile while applyMotion runs, and the saved facing is put back
        // right after it.
        t->setFacing(box.x + box.w / 2 + m_cameraX < t->x);
        tama->hasHit = true;
        const bool out = calcDamage(tama->owner, tama->power, tama->magical, t);
        // Unlike a melee hit, a projectile leaves no cooldown, so something else can hit the
        // target as soon as hitThisFrame is cleared.
        if (t->team >= 0 && t->team < kSlots) m_hitCooldown[std::size_t(t->team)] = 0;
        if (!(superArmour(t) && !out)) {
            t->applyMotion(list);
            t->setFacing(facing);
            t->hitThisFrame = true;
        }
        if (tama->hitEffect != 0 && m_effects)
            startEffect(tama->hitEffect, (box.x + box.w / 2 + m_cameraX + t->x) / 2,
                        (box.y + box.h / 2 + m_cameraY + t->groundY - 32 * t->heightTiles) / 2);
        inflict(t, tama->statusBits, tama->statusChance);
        comboHit(tama->owner != nullptr && isAlly(tama->owner));
        // Without vanishOnHit the loop goes on, so one call can strike several overlapping
        // targets.
        if (tama->vanishOnHit) return true;
    }
    return false;
}

// Separates overlapping fighters by moving the opponents, never c itself. The shift is the overlap
// less one pixel, at most 10: boxes overlapping by 15 move the opponent 10, those overlapping by 5
// move it 4. At equal x the opponent goes left.
void Battle2D::pushApart(SpineChara* c, const std::vector<SpineChara*>& opponents) {
    for (SpineChara* o : opponents) {
        if (isDown(o) || std::abs(o->groundY - c->groundY) > m_depthTolerance) continue;
        if (!o->hurtBox.intersects(c->hurtBox)) continue;
        int nx;
        if (c->x < o->x) {
            nx = o->x + std::min(c->hurtBox.x + c->hurtBox.w - o->hurtBox.x - 1, 10);
        } else {
            nx = o->x - std::min(o->hurtBox.x + o->hurtBox.w - c->hurtBox.x - 1, 10);
        }
        // Allies stay within the grid's columns; enemies may be pushed past the edge.
        if (isAlly(o)) nx = std::clamp(nx, 0, m_gridColumns * kCell - kCell);
        o->setPosition(float(nx), float(o->height));
    }
}
