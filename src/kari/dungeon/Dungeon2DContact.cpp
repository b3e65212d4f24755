// The two ways a roaming monster starts a battle: the player's attack reaching
// it, or the player running into it. Either keeps the player's place and the
// monster's home tile, so the return from the battle can find both again.
#include <algorithm>
#include <cstdlib>

#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/SceneBase.h"
#include "graphics/ChangePart.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/dungeon/Dungeon2D.h"
#include "sound/MusicLib.h"

namespace {

constexpr int kAttackReach = 20;          // the attack box grows by this on every side
constexpr int kContactCooldown = 300;     // frames a touched monster cannot start another battle
const char* const kTouchFormation = "9";  // the touched party is caught in the enemies' midst

bool absent(const Area& a) { return a.x == SpineChara::kAbsent; }

// Near enough to touch: the boxes (grown by a tile) meet, or the feet stand
// within the two characters' half widths and a tile, their heights overlapping.
bool touching(const SpineChara& player, const SpineChara& monster) {
    constexpr int kTile = SpineChara::kTile;
    const Area& p = player.bodyBox;
    const Area& m = monster.bodyBox;
    if (!absent(p) && !absent(m) && Area(p.x - kTile, p.y - kTile, p.w + 2 * kTile, p.h + 2 * kTile).intersects(m))
        return true;
    const int reach = (player.widthTiles + monster.widthTiles) * kTile / 2 + kTile;
    const int playerTop = player.height - std::max(1, player.heightTiles) * kTile;
    const int monsterTop = monster.height - std::max(1, monster.heightTiles) * kTile;
    return std::abs(player.x - monster.x) <= reach && playerTop < monster.height && monsterTop < player.height;
}

}  // namespace

DungeonEvent* Dungeon2D::monsterEventOf(const DungeonState::Monster& monster) {
    if (!m_kari) return nullptr;
    int x = monster.enemy.homeX, y = monster.enemy.homeY;
    return DungeonEvent::findMonsterEvent(x, y, m_s.eventList, m_kari->getFlags().getFlags());
}

bool Dungeon2D::checkAttackHantei(SpineChara& player) {
    if (absent(player.attackBox)) return false;
    const Area& a = player.attackBox;
    const Area reach(a.x - kAttackReach, a.y - kAttackReach, a.w + 2 * kAttackReach, a.h + 2 * kAttackReach);
    for (DungeonState::Monster& m : m_s.monsterList) {
        if (absent(m.chara->bodyBox) || !m.chara->bodyBox.intersects(reach)) continue;
        const DungeonEvent* e = monsterEventOf(m);
        if (!e) continue;
        startBattle(m, e->monsterNo, "", "dungeon2d checkAttackHantei battle");
        return true;
    }
    return false;
}

bool Dungeon2D::checkAtariHantei(SpineChara& player) {
    if (absent(player.hurtBox)) return false;
    const Area& h = player.hurtBox;
    const int w = h.w / 2, ht = h.h / 2;
    const Area core(h.x + w / 2, h.y + ht / 2, w, ht);
    for (DungeonState::Monster& m : m_s.monsterList) {
        const SpineChara& c = *m.chara;
        if (m.enemy.contactCooldown != 0) continue;
        if (c.x + c.hurtBox.w < 0 || c.x > m_s.scrollX + kViewWidth) continue;
        if (c.height + c.hurtBox.h < 0 || c.height > m_s.scrollY + kViewHeight) continue;
        if (absent(c.hurtBox) || !c.hurtBox.intersects(core)) continue;
        const DungeonEvent* e = monsterEventOf(m);
        if (!e) continue;
        startBattle(m, e->monsterNo, kTouchFormation, "dungeon2d checkAtariHantei battle");
        m.enemy.contactCooldown = kContactCooldown;
        return true;
    }
    return false;
}

void Dungeon2D::coolDownTouchingMonsters() {
    if (!m_player) return;
    for (DungeonState::Monster& m : m_s.monsterList) {
        if (touching(*m_player, *m.chara))
            m.enemy.contactCooldown = std::max(m.enemy.contactCooldown, kContactCooldown);
    }
}

void Dungeon2D::startBattle(const DungeonState::Monster& monster, int group, const std::string& formation,
                            const char* logLine) {
    std::string music;
    if (const DungeonData* data = m_kari->getDungeon(m_s.dungeonNo)) {
        music = data->battleBgm;
        if (g_musicLib) g_musicLib->play("bgm", music, 0, false);
    }
    storePlayerPosition();
    m_kari->setBattle(m_s.dungeonNo, group, formation, music, "");
    m_kari->setBattleMonsterPosition(monster.enemy.homeX, monster.enemy.homeY);
    if (m_scene) {
        if (ChangePart* change = m_scene->getChangePart()) change->capture();
    }
    Logger::print(&g_mainLog, logLine);
    if (m_scene) m_scene->pushScenePart("battle", 0);
}
