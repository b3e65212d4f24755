// The battle's damage rule, the combo's turn into MP, the rewards of a won
// battle and the test that keeps fighters from walking through each other.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/Globals.h"
#include "core/Logger.h"
#include "core/MersenneTwister.h"
#include "core/StringUtil.h"
#include "graphics/WindowImageDraw.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/Battle2D.h"

namespace {

// Settles what a hit costs and what a fight earns. calcDamage picks the stats of both sides, lets
// damageFor turn them into a number, shows it as a popup and takes it from the target's HP,
// marking the target as fainted or dead at zero. endCombo pays the combo out as MP, while
// giveRewards books kills, experience, gold and drops and builds the text for the message window.
// isBlocked stands apart and answers whether a step would run into an opponent.
enum : int { kQuestItem = 34, kQuestOfQuestItem = 6, kDrop1Chance = 25, kDrop2Chance = 10 };

}  // namespace

// With 150 percent, attack 40 and defence 20 the base is 60, the spread at most 7 and half the
// defence 10, so the hit lies between 50 and 57. Guarding quarters that to 12 to 14, and however
// high the defence, 1 point gets through.
int Battle2D::damageFor(int percent, int attack, int defence, bool guarding, MersenneTwister& random) {
    // A negative base would have no square root: it counts as no attack at all.
    const int base = std::max(0, int(double(float(percent)) / 100.0 * attack));
    // The spread grows with the square root, so strong hits vary relatively less: up to 10 on a
    // base of 100, up to 100 on a base of 10000.
    const int spread = random.getRand(int(std::sqrt(double(base))), 0);
    int damage = base + spread - defence / 2;
    if (guarding) damage /= 4;
    return std::max(damage, 1);
}

// Returns true just for the hit that brings the target to 0 HP; a target already down takes
// nothing and gives false. Attack stays 0 when attacker and target are not on opposite sides,
// which leaves the minimum damage of 1.
bool Battle2D::calcDamage(SpineChara* attacker, int percent, bool magical, SpineChara* target) {
    if (isDown(target)) return false;
    int attack = 0, defence = 0;
    if (Mikata* m = memberOf(target)) {
        defence = magical ? m->magicResist + statOf(m->bonus, Stat::MagicResist)
                          : m->defence + statOf(m->bonus, Stat::Defence);
        if (const Enemy* e = enemyOf(attacker)) attack = magical ? e->magic : e->attack;
    } else if (Enemy* e = enemyOf(target)) {
        defence = magical ? e->magicResist : e->defence;
        if (const Mikata* a = memberOf(attacker))
            attack = magical ? a->magic + statOf(a->bonus, Stat::Magic) : a->attack + statOf(a->bonus, Stat::Attack);
    }
    const int damage = damageFor(percent, attack, defence, target->state == SpineChara::Guard, *m_random);
    // The camera is subtracted now, so the number keeps its place on the screen even if the view
    // scrolls afterwards.
    addPopup(target->x - m_cameraX, target->groundY - m_cameraY, damage, 0);
    target->hitThisFrame = true;
    if (Mikata* m = memberOf(target)) {
        m->hp -= damage;
        if (m->hp > 0) {
            // The list must not be empty, or the index would be drawn from a range ending at -1.
            if (!m->damageVoices.empty())
                playVoice(m->charaName,
                          m->damageVoices[std::size_t(m_random->getRand(int(m->damageVoices.size()) - 1, 0))]);
            return false;
        }
        m->hp = 0;
        target->faint();
        if (!m->faintVoices.empty())
            playVoice(m->charaName, m->faintVoices[std::size_t(m_random->getRand(int(m->faintVoices.size()) - 1, 0))]);
        return true;
    }
    Enemy* e = enemyOf(target);
    if (!e) return false;
    e->hp -= damage;
    if (e->hp >= 1) return false;
    e->hp = 0;
    // Read before the state is overwritten, so a fall is logged once. HP and state are settled
    // before logFall counts who is still standing.
    const bool fell = target->state != SpineChara::Dead;
    target->state = SpineChara::Dead;
    target->locked = true;
    target->fade = 1.0f;
    if (fell) logFall(*e);
    return true;
}

// Which side of the leader is clear now, for whoever follows the fight in the log.
void Battle2D::logFall(const Enemy& fallen) const {
    int left = 0, right = 0;
    for (const SpineChara* o : m_enemies) {
        if (isDown(o) || !m_leader) continue;
        // An enemy at exactly the leader's x counts as right.
        ++(o->x < m_leader->x ? left : right);
    }
    Logger::print(&g_mainLog, "Battle2D: enemy %d down; standing left of the leader %d, right %d", fallen.enemyNo, left,
                  right);
}

// The gain is cut to a whole number: rate 0.5 with 7 hits gives 3. Each member gets the full gain
// up to its maximum MP, and the popup shows the gain even where the cap swallowed part of it.
void Battle2D::endCombo() {
    const int gain = int(m_comboRate * float(m_comboCount));
    for (SpineChara* c : m_allies) {
        Mikata* m = memberOf(c);
        if (!m) continue;
        m->mp = std::min(m->mp + gain, m->fullMp());
        addPopup(c->x - m_cameraX, c->groundY - m_cameraY, gain, 1);
    }
    m_comboCount = 0;
}

// Adds to the stored kills, gold, items and experience directly, so it has to run once per won
// battle.
void Battle2D::giveRewards() {
    Logger::print(&g_mainLog, "Battle2D::giveRewards");
    const DungeonData* d = m_kari->getDungeon(m_kari->getCurrentDungeon());
    const int expBase = d ? d->expBase : 0, goldBase = d ? d->goldBase : 0;
    int exp = 0, gold = 0;
    std::map<int, int> drops;
    const int quest = m_kari->getAcceptedQuest();
    const Quest* accepted = quest != 0 ? m_kari->getQuest(quest) : nullptr;
    // Item 34 falls only for the quest that asks for it while another quest is accepted.
    const auto questBlocks = [&](int item) {
        return quest != 0 && item == kQuestItem && !(accepted && accepted->id == kQuestOfQuestItem);
    };
    for (SpineChara* c : m_enemies) {
        const Enemy* e = enemyOf(c);
        if (!e) continue;
        m_kari->addKill(m_kari->getCurrentDungeon(), e->enemyNo);
        // The enemy's percentage is an offset from 100: a base of 200 with 50 gives 300, with -100
        // nothing.
        exp += (e->expPercent + 100) * expBase / 100;
        gold += (e->goldPercent + 100) * goldBase / 100;
        if (e->dropItem1 != 0) {
            if (questBlocks(e->dropItem1)) continue;
            if (m_random->getRand(99, 0) < kDrop1Chance) ++drops[e->dropItem1];
        }
        if (e->dropItem2 != 0) {
            if (questBlocks(e->dropItem2)) continue;
            if (m_random->getRand(99, 0) < kDrop2Chance) ++drops[e->dropItem2];
        }
    }
    if (quest != 0) {
        const int q = accepted ? accepted->battleFactor : 0;
        // The quest bonus is 40 percent per factor point: 300 with factor 2 becomes 540. Gold is
        // not raised.
        exp = int(double(float(q * exp) * 0.4f) + double(exp));
    }
    std::string number;
    if (exp != 0) {
        intToText(exp, number, true);
        m_messageText += number + "ＥＸＰを獲得した\n";
    }
    if (gold != 0) {
        intToText(gold, number, true);
        m_messageText += number + "Ｇｏｌｄを獲得した\n";
        m_kari->addGold(gold);
    }
    for (const auto& [id, count] : drops) {
        const Item* item = m_kari->getItem(id);
        intToText(count, number, true);
        m_messageText += (item ? item->name : std::string("?")) + "を" + number + "個手に入れた\n";
        m_kari->addItem(id, count);
    }
    // Each member below the top level gets the whole sum, not a share. Level 5 needs 10 * 5 * 5 *
    // 5 = 1250, so 1300 leaves 50 towards the next. One battle raises a member by one level at
    // most; any surplus waits for the next rewards.
    for (SpineChara* c : m_allies) {
        Mikata* m = memberOf(c);
        if (!m || m->level >= Mikata::kMaxLevel) continue;
        m->experience += exp;
        const int need = 10 * m->level * m->level * m->level;
        if (m->experience >= need) {
            m->experience -= need;
            m->setLevel(m->level + 1, m_kari->getBaseData());
            m_messageText += m->name + "がレベルアップ！\n";
        }
    }
    int items = 0;
    for (const auto& drop : drops) items += drop.second;
    Logger::print(&g_mainLog, "Battle2D: rewards exp:%d gold:%d items:%d", exp, gold, items);
    m_messageWindow = std::make_unique<WindowImageDraw>(m_graphics, "window_battleget.png");
    m_messageWindow->layout(m_messageWindow->getVertices(), 385, 200, 755, 350, 0xFFFFFFFF);
}

// Tests the hurt box as it would lie after the step. The result is 0 for a free way, -1 if the
// blocker is further right and 1 otherwise; the first match in the list decides.
int Battle2D::isBlocked(SpineChara* c, int dx, int dy, const std::vector<SpineChara*>& opponents) const {
    const Area box(c->hurtBox.x + dx, c->hurtBox.y + dy, c->hurtBox.w, c->hurtBox.h);
    const int depth = c->groundY + dy;
    for (SpineChara* o : opponents) {
        // Overlapping boxes are not enough: fighters at different depths can cover each other on
        // the screen without meeting, so the ground lines must be close too.
        if (std::abs(o->groundY - depth) <= m_depthTolerance && box.intersects(o->hurtBox))
            return c->hurtBox.x < o->hurtBox.x ? -1 : 1;
    }
    return 0;
}
