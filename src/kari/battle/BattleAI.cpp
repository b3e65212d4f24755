// The computer's fighters (allies other than the leader, and every enemy):
// the AI frame, its guarded steps, attack positions on the grid of 16-pixel
// cells, and the creation and placement of both sides.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Logger.h"
#include "core/MersenneTwister.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/Battle2D.h"
#include "kari/battle/EffectDraw.h"

namespace {

// Frames spent at a limit before rangeStep doubles its pace: the counter rises before the test, so
// frames 1 to 13 move 4 pixels and the 14th moves 8.
constexpr int kRunFrames = 14;
constexpr int kCastEffect = 4;
// The values index Mikata::orders, so they must keep matching that table. OrderMode picks the AI
// mode in addMikata, while the others switch groups of skills on or off for an ally.
enum Order : int { OrderMode = 0, OrderTechnique = 1, OrderAttack = 2, OrderHeal = 3, OrderCure = 4, OrderRevive = 5 };

// Measured between ground points and cut to whole pixels; height plays no part, so a fighter in
// the air is as near as its spot on the floor.
int distanceOf(const SpineChara* a, const SpineChara* b) {
    return int(pointDistance(a->x, a->groundY, b->x, b->groundY));
}

}  // namespace

// Walks a fighter that stands on or beyond a horizontal limit back inside. With leftLimit 0 and a
// fresh count, an enemy at x -60 covers 52 pixels in 13 frames, reaches 0 on the 14th and, since
// the limit itself still counts as outside, 8 on the 15th.
void Battle2D::rangeStep(SpineChara* c) {
    const bool right = c->x <= c->leftLimit, left = c->x >= c->rightLimit;
    if (!right && !left) return;
    int& run = right ? c->rightRun : c->leftRun;
    (right ? c->leftRun : c->rightRun) = 0;
    ++run;
    const int step = run >= kRunFrames ? 8 : 4;
    int nx = right ? c->x + step : c->x - step;
    // Stays true when the step was not cut short by the opposite limit; a clamped step leaves the
    // idle flag as it was.
    bool full = true;
    if (right && nx > c->rightLimit) nx = c->rightLimit, full = false;
    if (left && nx < c->leftLimit) nx = c->leftLimit, full = false;
    if ((right && c->blockedRight) || (left && c->blockedLeft)) return;
    c->setPosition(float(nx), float(c->height));
    if (full) c->idle = false;
}

// Picks the closest opponent still standing. On a tie the earlier one in the list wins, and the
// result is null when nobody is left, which runAI has to handle.
SpineChara* Battle2D::nearestOpponent(SpineChara* c, const std::vector<SpineChara*>& opponents) const {
    SpineChara* best = nullptr;
    int bestDistance = 0;
    for (SpineChara* o : opponents) {
        if (isDown(o)) continue;
        const int d = distanceOf(c, o);
        if (!best || d < bestDistance) best = o, bestDistance = d;
    }
    return best;
}

// Runs one frame for a computer fighter. The guards come in order of priority: recovering from
// damage, an action in progress, falling, then overlap with an opponent. A fighter that passes
// them all gets to classify its distance and act on its AI state. Fighters without an AIExec are
// ignored.
void Battle2D::runAI(SpineChara* c, const std::vector<SpineChara*>& opponents) {
    AIExec* ai = aiOf(c);
    if (!ai) return;
    rangeStep(c);
    const float s = depthScale(c->groundY);
    c->setScale(s);
    // Guards that end the frame early go through this, so spawn requests are served even when no
    // decision is made.
    const auto finish = [&] { serveSpawnRequests(c); };
    if (c->damageCounter < c->damageDuration) return finish();
    if (c->action && !(c->jumpTimer != 0)) {
        // Inside the action's frame window a skill keeps running, while a plain attack chains on
        // until combo reaches attackMax. Outside the window the fighter just waits.
        if (c->height >= 0 && c->action->isInFrameRange(c->actionFrame)) {
            if (c->skillKind != 0) runSkill(c, opponents);
            else if (c->combo < c->attackMax) c->nextCombo();
        }
        return finish();
    }
    if (!c->action && c->jumpTimer == 0 && c->height < 0) {
        // Height is negative above the floor, so adding 4 brings the fighter down and min stops it
        // at 0: -10, -6, -2, 0.
        c->setPosition(float(c->x), float(std::min(0, c->height + 4)));
        return finish();
    }
    if (!isAlly(c)) {
        for (SpineChara* o : opponents) {
            if (isDown(o) || std::abs(o->groundY - c->groundY) > m_depthTolerance) continue;
            if (!o->hurtBox.intersects(c->hurtBox)) continue;
            // Enemies overlapping an ally spread out by slot number: remainder 1 moves 6 pixels
            // up, 2 moves 6 down, 0 and 3 hold their place. Each stays at least a pixel inside the
            // ground band, and the frame ends without a decision.
            const int side = c->team % 4;
            if (side == 1) c->groundY = std::max(c->groundY - 6, kGroundTop + 1);
            if (side == 2) c->groundY = std::min(c->groundY + 6, kGroundBottom - 1);
            c->positionDirty = true;
            return finish();
        }
    }
    SpineChara* target = nearestOpponent(c, opponents);
    if (!target) return;
    // Ranges for a plain attack. A near range of 0 can't yield Near, because no distance is below
    // 0.
    int far = 100, near = 0;
    if (ai->skillId != 0) {
        if (const Skill* sk = m_kari->getSkill(ai->skillId)) far = sk->farRange, near = sk->nearRange;
    }
    const int distance = distanceOf(c, target);
    // Ranges shrink with the depth scale. At distance 80 with the default 100, scale 1 gives
    // InRange, but scale 0.8 gives a bound of 80, which 80 is not below, so the result is Far.
    const int cls = float(distance) < s * float(near)  ? AIExec::Near
                    : float(distance) < s * float(far) ? AIExec::InRange
                                                       : AIExec::Far;
    ai->decide(cls);
    switch (ai->state) {
        case AIExec::Choose:
        case AIExec::ChooseFar:
            chooseAction(c, *ai, target);
            break;
        case AIExec::Approach:
            if (c->state == SpineChara::Free) approach(c, *ai, target, distance, s);
            break;
        case AIExec::Wander:
            if (c->state == SpineChara::Free) {
                // Wandering crosses to the other part of the stage at the same depth. With 40
                // columns, a fighter in the left half heads for columns 30 to 39, and one in the
                // right half for 10 to 20.
                const int half = m_gridColumns / 2;
                const int column = c->x / kCell < half ? m_random->getRand(m_gridColumns - 1, 3 * m_gridColumns / 4)
                                                       : m_random->getRand(half, m_gridColumns / 4);
                ai->moveTo(column * kCell, c->groundY);
            }
            break;
        case AIExec::PlanNow:
            // PlanNow aims afresh at the nearest opponent, whereas Plan below keeps the slot
            // chosen earlier.
            ai->targetSlot = target->team;
            planFromState(c, *ai);
            break;
        case AIExec::Plan:
            planFromState(c, *ai);
            break;
        case AIExec::WalkToGoal:
            walkToGoal(c, *ai);
            break;
        case AIExec::Heal:
            castSupport(c, *ai, 50, 59);
            break;
        case AIExec::Cure:
            castSupport(c, *ai, 60, 69);
            break;
        case AIExec::Revive:
            castSupport(c, *ai, 70, 79);
            break;
        case AIExec::Attack:
            c->setFacing(target->x < c->x);
            // The wait and the next state are set before the blow starts, so the AI is ready to
            // choose again once the action guard above lets it through.
            ai->counter = ai->interval;
            ai->state = AIExec::Choose;
            if (isAlly(c)) Logger::print(&g_mainLog, "Battle2D: ally %d attacks", c->team);
            if (ai->skillId != 0) {
                useSkill(c, ai->skillId);
            } else {
                startAction(c, 1, 0);
                // Combo 1 with skillKind 0 marks a plain attack, which the action guard above then
                // extends through nextCombo.
                c->combo = 1;
                c->skillKind = 0;
            }
            break;
        default:
            break;
    }
    finish();
}

// Lists the skills with a kind from low to high that the fighter may use now. An ally needs the
// matching order switched on and enough MP; an enemy's list is filtered by kind alone.
std::vector<const Skill*> Battle2D::supportSkills(SpineChara* c, int low, int high) const {
    std::vector<const Skill*> out;
    if (const Mikata* m = memberOf(c)) {
        // The lower bound also selects the order, so callers must pass exactly 50 for healing and
        // 60 for curing; any other value is checked against OrderRevive.
        const int order = low == 50 ? OrderHeal : low == 60 ? OrderCure : OrderRevive;
        if (!m->orders[std::size_t(order)]) return out;
        for (int id : m->skillSlots) {
            const Skill* s = id > 0 ? m_kari->getSkill(id) : nullptr;
            if (s && s->kind >= low && s->kind <= high && s->mpCost <= m->mp) out.push_back(s);
        }
    } else if (const Enemy* e = enemyOf(c)) {
        for (int id : e->skills) {
            const Skill* s = m_kari->getSkill(id);
            if (s && s->kind >= low && s->kind <= high) out.push_back(s);
        }
    }
    return out;
}

// Decides between helping the own side and attacking. Reviving comes before healing and healing
// before curing, each only if supportSkills finds something usable; otherwise the target's slot is
// noted and planning follows.
void Battle2D::chooseAction(SpineChara* c, AIExec& ai, SpineChara* target) {
    bool fallen = false, wounded = false, ailing = false;
    for (SpineChara* o : sideOf(c)) {
        if (isDown(o)) fallen = true;
        // Halving is in whole numbers: with a full value of 101 the bound is 50, so 49 HP counts
        // as wounded and 50 does not.
        if (const Mikata* m = memberOf(o); m && m->hp < m->fullHp() / 2) wounded = true;
        if (const Enemy* e = enemyOf(o); e && e->hp < e->maxHp / 2) wounded = true;
        if (o->status != 0) ailing = true;
    }
    // A sealed fighter skips all three kinds of support, matching the check in castSupport.
    if (!(c->status & Seal)) {
        if (fallen && !supportSkills(c, 70, 79).empty()) {
            ai.state = AIExec::Revive;
            return;
        }
        if (wounded && !supportSkills(c, 50, 59).empty()) {
            ai.state = AIExec::Heal;
            return;
        }
        if (ailing && !supportSkills(c, 60, 69).empty()) {
            ai.state = AIExec::Cure;
            return;
        }
    }
    // An enemy outside the stage attacks at once, with whatever skillId it already holds, instead
    // of planning a position.
    if (!isAlly(c) && (c->x < 0 || c->x > m_stageWidth - 1)) {
        ai.state = AIExec::Attack;
        return;
    }
    ai.targetSlot = target->team;
    ai.state = AIExec::Plan;
}

// The distance within which approach starts to line up in depth. An ally has at least 300, raised
// by the largest nearRange among its slots: one of 420 gives 420.
int Battle2D::reachOf(SpineChara* c) const {
    if (const Enemy* e = enemyOf(c)) return e->aiRange;
    int reach = 300;
    if (const Mikata* m = memberOf(c)) {
        for (int id : m->skillSlots) {
            if (const Skill* s = id > 0 ? m_kari->getSkill(id) : nullptr) reach = std::max(reach, s->nearRange);
        }
    }
    return reach;
}

// Closes in horizontally until about 100 scaled pixels away, and matches depth only once within
// reachOf. Being lined up within the tolerance, or failing to move, hands over to Choose.
void Battle2D::approach(SpineChara* c, AIExec& ai, SpineChara* target, int distance, float s) {
    c->setFacing(target->x < c->x);
    int dx = 0, dy = 0;
    if (float(distance) > s * 100.0f && distance > 10) dx = c->isFacingLeft() ? -c->moveSpeed : c->moveSpeed;
    if (distance < reachOf(c)) {
        if (target->groundY < c->groundY - m_depthTolerance) dy = -c->depthSpeed;
        else if (target->groundY > c->groundY + m_depthTolerance) dy = c->depthSpeed;
        else ai.state = AIExec::Choose;
    }
    if (!moveAI(c, dx, dy)) ai.state = AIExec::Choose;
}

// Categories 1 and 2 may each be tied to a minimum combo count by their own switch; with the
// switch off, or for another category, the skill is free to use.
bool Battle2D::combosAllow(const Skill& s) const {
    if (s.category == 1) return !m_specialLimitOn || m_comboCount >= m_specialCombo;
    if (s.category == 2) return !m_ultimateLimitOn || m_comboCount >= m_ultimateCombo;
    return true;
}

// Picks a skill or a plain attack against ai.targetSlot, then leaves it to planAttack to strike,
// walk or give up.
void Battle2D::planFromState(SpineChara* c, AIExec& ai) {
    // Slot 0 means no target: fighters are numbered from 1, and castSupport sets 0 so that a plan
    // following a support skill falls back to Choose.
    if (ai.targetSlot == 0) {
        ai.state = AIExec::Choose;
        return;
    }
    SpineChara* target = nullptr;
    std::vector<const Skill*> candidates;
    int far = 300, near = 0;
    if (const Mikata* m = memberOf(c)) {
        // addEnemy numbers slots by list position, so subtracting the first slot gives the index.
        // For a lower slot the unsigned result would wrap, hence the slot test ahead of the read.
        const std::size_t index = std::size_t(ai.targetSlot - kFirstEnemySlot);
        target = ai.targetSlot >= kFirstEnemySlot && index < m_enemies.size() ? m_enemies[index] : nullptr;
        for (int id : m->skillSlots) {
            const Skill* s = id > 0 ? m_kari->getSkill(id) : nullptr;
            // Kinds from 50 up are left to castSupport. The rest must be affordable and allowed by
            // the combo rule, then by the order for kind 0 or for the other kinds.
            if (!s || s->kind >= 50 || s->mpCost > m->mp || !combosAllow(*s)) continue;
            if (!m->orders[std::size_t(s->kind == 0 ? OrderTechnique : OrderAttack)]) continue;
            candidates.push_back(s);
        }
    } else if (const Enemy* e = enemyOf(c)) {
        // Allies are looked up by number, falling back to the first, so a list
        // rebuilt after the status menu keeps every number right.
        for (SpineChara* a : m_allies) {
            if (a->team == ai.targetSlot) target = a;
        }
        if (!target && !m_allies.empty()) target = m_allies.front();
        for (int id : e->skills) {
            const Skill* s = m_kari->getSkill(id);
            if (!s) continue;
            // An enemy's category 2 skills stay out of the draw until it is below half HP and
            // m_ultimateTimer has passed 3000.
            if (s->category == 2 && !(e->hp < e->maxHp / 2 && m_ultimateTimer > 3000)) continue;
            candidates.push_back(s);
        }
        far = e->aiRange;
    }
    if (!target) {
        ai.state = AIExec::Choose;
        return;
    }
    // Rolls up to 30 mean a plain attack, and each candidate owns ten values above that. Three
    // candidates make the top 60: 31 to 40 picks the first, 51 to 60 the third. Mode 2 starts at
    // 30, leaving one plain value. Without candidates the roll can't pass 30, so the empty list is
    // never indexed.
    const int r = m_random->getRand(10 * int(candidates.size()) + 30, ai.mode == 2 ? 30 : 0);
    ai.skillId = 0;
    if (r >= 31) {
        const Skill* s = candidates[std::size_t(std::min<int>((r - 31) / 10, int(candidates.size()) - 1))];
        ai.skillId = s->id;
        // A range of 0 in the skill keeps the default set above.
        if (s->farRange != 0) far = s->farRange;
        if (s->nearRange != 0) near = s->nearRange;
    }
    planAttack(c->team, c, ai, ai.targetSlot, target, isAlly(c) ? Side::Allies : Side::Enemies, far, near);
}

// Compares columns to decide whether to strike from here or walk to a cell with a fitting gap.
// Before a walk starts, the goal must be on the grid, unoccupied and not already the goal of a
// fellow walker.
void Battle2D::planAttack(int slot, SpineChara* c, AIExec& ai, int targetSlot, SpineChara* target, Side own, int far,
                          int near) {
    // Negative when the target has no cell: fillGrid resets every slot to -1 and then marks only
    // standing fighters.
    const int targetCell = slotCellOf(targetSlot);
    if (targetCell < 0) {
        ai.state = AIExec::Choose;
        return;
    }
    const int cells = m_gridColumns * m_gridRows;
    const int e = c->x / kCell, d = targetCell % m_gridColumns, w = target->widthTiles;
    // Ranges in whole cells: 300 pixels make 18 cells of 16. h is the near range widened by the
    // target's width.
    const int F = far / kCell, N = near / kCell, h = N + w;
    const int gap = std::abs(e - d);
    int goal;
    // Far enough away: inside F the fighter attacks from where it stands, otherwise it heads for a
    // cell on its own side of the target. With F 18 and width 4 the offset is 23 columns.
    if (gap >= N) {
        if (gap < F) {
            ai.state = AIExec::Attack;
            return;
        }
        goal = goalCell(targetCell, e >= d ? F + w + 1 : -F - w - 1, cells);
    } else if (e < d) {
        // Too close on the left side. With room behind, back off by h + 1; otherwise pass to the
        // other side by 3h + 1, unless the target is near the right edge. For h 8 the offsets are
        // -9 and 25. The branch for the right side mirrors this.
        if (d - h >= 0 && target->x >= 400) {
            goal = goalCell(targetCell, -h - 1, cells);
        } else if (target->x >= m_stageWidth - 400) {
            ai.state = AIExec::Choose;
            return;
        } else {
            goal = goalCell(targetCell, 3 * h + 1, cells);
        }
    } else {
        if (d < m_gridColumns - h - 1 && target->x < m_stageWidth - 400) {
            goal = goalCell(targetCell, h + 1, cells);
        } else if (target->x < 400) {
            ai.state = AIExec::Choose;
            return;
        } else {
            goal = goalCell(targetCell, -3 * h - 1, cells);
        }
    }
    // A goal beyond the grid is never read or reserved.
    if (goal < 0) {
        ai.state = AIExec::Choose;
        return;
    }
    // 0 means an empty cell. A cell already holding this fighter's own number leads to a new plan,
    // anyone else's to a new choice.
    const int holder = m_cellGrid[std::size_t(goal)];
    if (holder == slot) {
        ai.state = AIExec::PlanNow;
        return;
    }
    if (holder != 0) {
        ai.state = AIExec::Choose;
        return;
    }
    const int gx = goal % m_gridColumns * kCell, gy = kGroundTop + goal / m_gridColumns * kCell;
    // fillGrid wipes reservations when it rebuilds the grid, so the goals of fellow walkers are
    // compared as well; otherwise two of them could head for the same spot.
    for (SpineChara* o : own == Side::Allies ? m_allies : m_enemies) {
        const AIExec* other = aiOf(o);
        if (o != c && other && other->state == AIExec::WalkToGoal && other->goalX == gx && other->goalY == gy) {
            ai.state = AIExec::Choose;
            return;
        }
    }
    ai.moveTo(gx, gy);
    m_cellGrid[std::size_t(goal)] = slot;
}

void Battle2D::walkToGoal(SpineChara* c, AIExec& ai) {
    c->setFacing(ai.goalX < c->x);
    // Steps are cut to the remaining distance so that the equality test below can be met: from x
    // 100 to 110 at speed 8 the fighter moves 8, then 2.
    const int dx = std::clamp(ai.goalX - c->x, -c->moveSpeed, c->moveSpeed);
    const int dy = std::clamp(ai.goalY - c->groundY, -c->depthSpeed, c->depthSpeed);
    if (!moveAI(c, dx, dy)) {
        ai.state = AIExec::Choose;
        return;
    }
    if (c->x == ai.goalX && c->groundY == ai.goalY && ai.state == AIExec::WalkToGoal) {
        ai.state = AIExec::Choose;
        ai.counter = ai.interval;
    }
}

// Casts one random support skill from the given range of kinds. The list is built again here,
// since MP, orders or a seal may have changed after chooseAction picked this state.
void Battle2D::castSupport(SpineChara* c, AIExec& ai, int low, int high) {
    // Set first, so that leaving early returns the fighter to choosing.
    ai.state = AIExec::Choose;
    const std::vector<const Skill*> usable = supportSkills(c, low, high);
    if (usable.empty() || (c->status & Seal)) return;
    const Skill* s = usable[std::size_t(m_random->getRand(int(usable.size()) - 1, 0))];
    c->castSkill(s->kind, s->id);
    if (isAlly(c)) Logger::print(&g_mainLog, "Battle2D: ally %d casts %d", c->team, s->id);
    ai.targetSlot = 0;
    ai.state = AIExec::Plan;
    ai.skillId = s->id;
    m_effects->start(c->x, c->groundY + c->height - 32, kCastEffect);
}

// Tries the whole step, then depth alone, then sideways alone, and applies the first that fits.
// False means nothing moved, which callers take as the signal to choose again.
bool Battle2D::moveAI(SpineChara* c, int dx, int dy) {
    const std::vector<SpineChara*>& opponents = isAlly(c) ? m_enemies : m_allies;
    const auto free = [&](int x, int y) { return isBlocked(c, x, y, opponents) == 0; };
    int sx, sy;
    if (free(dx, dy)) {
        sx = dx, sy = dy;
    } else if (free(0, dy) || (!isAlly(c) && (c->x <= 300 || c->x >= m_stageWidth - 300))) {
        // Also taken by an enemy within 300 pixels of either stage edge, even when the depth step
        // is blocked.
        sx = 0, sy = dy;
    } else if (isAlly(c) && free(dx, 0)) {
        sx = dx, sy = 0;
    } else if (!isAlly(c) && free(dx, 0)) {
        // An enemy that cannot pass steps aside, away from the middle of the stage.
        sx = c->x >= m_stageWidth / 2 ? std::abs(dy) : -std::abs(dy);
        sy = 0;
    } else {
        return false;
    }
    if (sx == 0 && sy == 0) return false;
    // Paralysis halves the step but never down to nothing: 5 becomes 2 and 1 stays 1, so
    // walkToGoal can still cover its last pixel.
    if (c->status & Paralysis) {
        if (sx / 2 != 0) sx /= 2;
        if (sy / 2 != 0) sy /= 2;
    }
    c->setPosition(float(c->x + sx), float(c->height));
    c->groundY = std::clamp(c->groundY + sy, kGroundTop, kGroundTop + kCell * m_gridRows);
    c->idle = false;
    if (sx != 0) c->playRun();
    else c->playWalk();
    c->positionDirty = true;
    c->setScale(depthScale(c->groundY));
    return true;
}

// Rebuilds both directions of the lookup from scratch: cell to fighter number, and number to cell.
// Enemies are written last, so they win a shared cell in m_cellGrid, while m_slotCell still knows
// both fighters.
void Battle2D::fillGrid() {
    m_slotCell.fill(-1);
    std::fill(m_cellGrid.begin(), m_cellGrid.end(), 0);
    if (m_cellGrid.empty()) return;
    const auto mark = [&](SpineChara* c, bool move) {
        // Division drops toward zero, so x from -15 to -1 still counts as column 0; only from -16
        // is a fighter off the grid. Then an ally is moved to the edge column, while an enemy is
        // merely counted there.
        int column = c->x / kCell;
        if (column < 0) {
            column = 0;
            if (move) c->setPosition(0, float(c->height));
        } else if (column >= m_gridColumns) {
            column = m_gridColumns - 1;
            if (move) c->setPosition(float(column * kCell), float(c->height));
        }
        // moveAI lets groundY reach the lower end of the last row, which divides to m_gridRows,
        // one too many; the clamp keeps the index valid.
        const int row = std::clamp((c->groundY - kGroundTop) / kCell, 0, m_gridRows - 1);
        const int cell = row * m_gridColumns + column;
        m_cellGrid[std::size_t(cell)] = c->team;
        if (c->team >= 0 && c->team < kSlots) m_slotCell[std::size_t(c->team)] = cell;
    };
    for (SpineChara* c : m_allies) {
        const Mikata* m = memberOf(c);
        if (c->state != SpineChara::Fainted && m && m->hp > 0) mark(c, true);
    }
    for (SpineChara* c : m_enemies) {
        const Enemy* e = enemyOf(c);
        if (c->state != SpineChara::Dead && e && e->hp > 0) mark(c, false);
    }
}

// Sets up a party member for battle. The battle keeps pointers to the member, so it must outlive
// them, and the order of calls matters: it fixes the team numbers and the leader.
void Battle2D::addMikata(Mikata& member) {
    Logger::print(&g_mainLog, "addMikata no:%d", member.id);
    SpineChara* c = m_kari->getSpineChara(member.id);
    if (!c) {
        // A party state without a device makes no characters: the battle keeps its own.
        auto& owned = m_allyCharas[member.id];
        if (!owned || owned->charaName != member.charaName)
            owned = std::make_unique<SpineChara>(m_graphics, m_images, this, member.charaName, member.alternateLook);
        c = owned.get();
    }
    // In battle the character's effects and actions go through the battle.
    c->kari = this;
    c->resetAction();
    // Formation places are 64 pixels apart across and 48 in depth: place (2, 1) stands at x 128,
    // 48 below the top of the ground.
    c->groundY = kGroundTop + member.formationY * 48;
    c->setPosition(float(member.formationX * 64), 0);
    c->positionDirty = true;
    c->setFacing(false);
    c->setScale(depthScale(c->groundY));
    c->blockedLeft = c->blockedRight = 0;
    c->ceiling = 0;
    if (c->jumpTimer == 0) c->groundKind = 1;
    c->member = &member;
    auto ai = std::make_unique<AIExec>(m_random.get(), member.orders[OrderMode] ? 2 : 1, 5, 100, m_stageWidth - 100);
    c->ai = ai.get();
    // m_ai owns the AI and c->ai only points to it. A former entry for the same character is
    // destroyed here, after c->ai has already moved to the new one.
    m_ai[c] = std::move(ai);
    // Counted before the push, so the first ally is 1 and 0 stays free to mean an empty cell or no
    // target.
    c->team = int(m_allies.size()) + 1;
    c->update(0, 0);
    m_allies.push_back(c);
    if (m_allies.size() == 1) {
        m_leader = c;
        m_leaderMember = &member;
    }
    c->leftLimit = 100;
    c->rightLimit = m_stageWidth - 100;
    c->topLimit = kGroundTop;
    c->bottomLimit = kGroundBottom;
}

// Adds one enemy at the end of the line-up, or nothing if the number is unknown. Its place on the
// stage comes from arrangeEnemies.
void Battle2D::addEnemy(int enemyNo) {
    Logger::print(&g_mainLog, "addEnemy no:%d", enemyNo);
    const Enemy* master = m_kari->getEnemy(enemyNo);
    if (!master) return;
    // The battle works on a copy, so the new level and later damage leave the master record as it
    // was.
    std::unique_ptr<Enemy> e = master->clone();
    const Quest* quest = m_kari->getAcceptedQuest() != 0 ? m_kari->getQuest(m_kari->getAcceptedQuest()) : nullptr;
    const int questBonus = quest ? quest->battleFactor : 0;
    // Master level 10 with a quest factor of 3 and difficulty 2 gives level 17.
    e->setLevel(master->level + questBonus + 2 * m_kari->getDifficulty(), m_kari->getBaseData());
    e->slot = int(m_enemies.size()) + kFirstEnemySlot;
    e->enemyNo = enemyNo;
    auto c = std::make_unique<SpineChara>(m_graphics, m_images, this, e->charaName, 0);
    if (c->jumpTimer == 0) c->setAnimation(c->waitAnimation, true, false);
    c->setFacing(true);
    c->blockedLeft = c->blockedRight = 0;
    c->ceiling = 0;
    if (c->jumpTimer == 0) c->groundKind = 1;
    c->leftLimit = 0;
    c->rightLimit = m_stageWidth;
    c->topLimit = kGroundTop;
    c->bottomLimit = kGroundBottom;
    c->member = e.get();
    auto ai = std::make_unique<AIExec>(m_random.get(), e->aiMode, 10, 0, m_stageWidth);
    c->ai = ai.get();
    m_ai[c.get()] = std::move(ai);
    c->team = e->slot;
    // m_enemies holds plain pointers, while the two lists below own the character and its record.
    // get() has to come before the move, which empties c; the objects themselves stay where they
    // are.
    m_enemies.push_back(c.get());
    m_enemyCharas.push_back(std::move(c));
    m_enemyRecords.push_back(std::move(e));
}

// The first character of the code selects the formation. Without a code one of three is drawn; "1"
// has no case of its own and so takes the default line.
void Battle2D::arrangeEnemies(const std::string& text) {
    std::string code = text;
    if (code.empty()) {
        const int r = m_random->getRand(2, 0);
        code = r == 0 ? "1" : r == 1 ? "2" : "3";
    }
    const int n = int(m_enemies.size()), C = m_gridColumns, R = m_gridRows, W = m_stageWidth;
    // Half of the enemies, rounded down; a lone enemy keeps 1, so the divisions by m below still
    // work.
    const int m = n / 2 != 0 ? n / 2 : n;
    const auto put = [&](int j, int x, int y) {
        SpineChara* c = m_enemies[std::size_t(j)];
        c->groundY = kGroundTop + y;
        c->setPosition(float(x), 0);
        c->setScale(depthScale(c->groundY));
    };
    // Splits the enemies over two columns: the last m - 1 go to nearX and the rest to farX, spread
    // evenly in depth. With 5 enemies and 20 rows, one stands near and four stand far, 80 pixels
    // apart.
    const auto sides = [&](int nearX, int farX) {
        for (int i = 0; i < m - 1; ++i) put(n - 1 - i, nearX, i * kCell * (R / m));
        const int M = n - m + 1;
        for (int j = M - 1; j >= 0; --j) put(j, farX, kCell * j * (R / M));
    };
    switch (code[0]) {
        case '2':
            for (int j = 0; j < n; ++j) put(j, (C - 2) * kCell - 64 * j, j % 2 == 0 ? kCell * R - kCell : 0);
            break;
        case '3':
            for (int j = 0; j < n; ++j) {
                const int y = j % 3 == 0 ? 0 : j % 3 == 1 ? kCell * R - kCell : (R / 2) * kCell;
                put(j, (C - 2) * kCell - 64 * j, y);
            }
            break;
        case '9':
            // Enemies on both sides: the allies shift toward the middle and the enemies alternate
            // between the left and right edges. The first pair stands at 0 and W, right on the
            // limits, from where rangeStep walks them in.
            m_cameraX = W / 8;
            for (SpineChara* a : m_allies) {
                a->place(a->x + W / 2 - 32, 0, m_cameraX, m_cameraY);
                a->update(m_cameraX, m_cameraY);
            }
            for (int j = 0; j < n; ++j) {
                const int k = j / 2;
                const int y = k == 1 ? kCell * R - kCell : k == 2 ? (R / 2) * kCell : 0;
                put(j, j % 2 == 0 ? kCell * k : W - kCell * k, y);
            }
            break;
        case 'f':
            sides((C - 5) * kCell, (C - 20) * kCell);
            break;
        case 'b':
            sides((C - 20) * kCell, (C - 5) * kCell);
            break;
        case 'c': {
            const int x = (C - 12) * kCell;
            // With 20 rows these are depths 160, 64 and 256: middle, upper and lower. Only the
            // first three enemies are placed; further ones keep their position.
            const int ys[] = {(R / 2) * kCell, (R / 5) * kCell, (R / 5) * 64};
            for (int j = 0; j < std::min(n, 3); ++j) put(j, x, ys[j]);
            break;
        }
        default:
            for (int j = 0; j < n; ++j) put(j, (C - 2) * kCell - 64 * j, (R / 2) * kCell);
    }
}
