// The characters of a room besides the player: NPCs with their scripted
// walks, the moving floors, and the monsters with their pits.
#include <algorithm>
#include <cstdlib>

#include "core/FlagValue.h"
#include "core/Globals.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/dungeon/Dungeon2D.h"
#include "sound/MusicLib.h"

namespace {

// Counted in calls of updateMonsterPits, separately for each pit.
constexpr int kPitPeriod = 300;
constexpr int kSightColumns = 15;
// Sight sets the timer to 50 and the same update takes one off, so after the last sighting a
// chaser runs on for 48 more updates.
constexpr int kChaseFrames = 50;
constexpr int kTurnPeriod = 31;
constexpr int kHopFrames = 5;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF, kHalfWhite = 0x80FFFFFF;

}  // namespace

// Null without a Kari; the callers then add no NPC or monster.
std::unique_ptr<SpineChara> Dungeon2D::makeChara(const std::string& name) {
    return m_kari ? m_kari->makeSpineChara(name, 0) : nullptr;
}

// ---- NPCs and walks

void Dungeon2D::addNPC(int no, const std::string& name, int x, int y) {
    // A number that is taken again loses its old NPC and that NPC's walk first, even if no
    // character can be got for the new one.
    if (m_s.npcMap.count(no)) delNPC(no);
    DungeonState::Npc npc;
    // An id other than 0 means the character is lent by Kari: only the id is kept and npcChara
    // looks it up anew each time. With 0 the NPC owns a character of its own.
    npc.lender = m_kari ? m_kari->findSpineCharaId(name) : 0;
    if (npc.lender == 0) npc.owned = makeChara(name);
    SpineChara* chara = npcChara(npc);
    if (!chara) return;
    SpineChara& c = *chara;
    c.resetAction();
    prepareChara(c);
    c.setWait(0);
    c.setColor(kOpaqueWhite);
    c.groundY = 0;
    c.topLimit = c.bottomLimit = 0;
    // Tile to pixel, at the middle of the tile: column 3 gives 3 * 32 + 16 = 112.
    c.place(x * kTile + 16, y * kTile + 16, m_s.scrollX, m_s.scrollY);
    c.update(m_s.scrollX, m_s.scrollY);
    rememberNpc(npc, c);
    m_s.npcMap[no] = std::move(npc);
}

SpineChara* Dungeon2D::npcChara(const DungeonState::Npc& npc) const {
    if (npc.lender == 0) return npc.owned.get();
    return m_kari ? m_kari->getSpineChara(npc.lender) : nullptr;
}

// Taken when the NPC is added and after every step, so that a lent character moved elsewhere can
// be put back by settleLentNpcs.
void Dungeon2D::rememberNpc(DungeonState::Npc& npc, const SpineChara& chara) {
    npc.x = chara.x;
    npc.height = chara.height;
    npc.facingLeft = chara.isFacingLeft();
}

void Dungeon2D::delNPC(int no) {
    m_s.npcMap.erase(no);
    m_s.npcWalkMap.erase(no);
}

// A walk needs its NPC: one that is gone or never was would keep "waitNPC" waiting for ever.
void Dungeon2D::dropStrayWalks() {
    std::erase_if(m_s.npcWalkMap, [this](const auto& walk) { return m_s.npcMap.count(walk.first) == 0; });
}

void Dungeon2D::moveChara(int no, const std::string& text) {
    // A walk stored for an unknown number would have no NPC to finish it. For a known one the new
    // walk replaces a running one.
    if (m_s.npcMap.count(no) == 0) return;
    AutoWalk walk;
    walk.setCommand(text);
    m_s.npcWalkMap[no] = std::move(walk);
}

void Dungeon2D::moveCharaTo(int no, int x, int y, bool remove) {
    if (m_s.npcMap.count(no) == 0) return;
    AutoWalk walk;
    walk.walkTo(x, y, remove);
    m_s.npcWalkMap[no] = std::move(walk);
}

void Dungeon2D::movePlayer(const std::string& text) { m_s.playerWalk.setCommand(text); }

void Dungeon2D::movePlayerTo(int x, int y, bool remove) {
    // Changes the player's one walk object in place, whereas moveCharaTo starts from a fresh
    // AutoWalk.
    AutoWalk& w = m_s.playerWalk;
    w.targetX = x;
    w.targetY = y;
    w.removeAtTarget = remove;
    w.fade = 0;
    w.count = 10;
}

void Dungeon2D::addMoveFloor(int sx, int sy, int ex, int ey, float speed) {
    m_s.moveFloorList.emplace_back(sx, sy, ex, ey, speed);
}

void Dungeon2D::updateNpcs() {
    for (auto it = m_s.npcMap.begin(); it != m_s.npcMap.end();) {
        SpineChara* chara = npcChara(it->second);
        if (!chara) {
            // Only the NPC goes here; a walk left under its number is for dropStrayWalks. erase
            // gives the next entry, hence no ++it.
            it = m_s.npcMap.erase(it);
            continue;
        }
        SpineChara& c = *chara;
        bool platform = false, floorLeft = false, floorRight = false;
        checkGround(c, platform, floorLeft, floorRight);
        int left = 0, right = 0;
        if (auto walk = m_s.npcWalkMap.find(it->first); walk != m_s.npcWalkMap.end()) {
            const int r = walk->second.step(c, left, right);
            // A walk that faded out takes its NPC along, and the character is not stepped again.
            // One that merely finished is dropped while the NPC stays and still makes this frame's
            // step.
            if (r == AutoWalk::kFadedOut) {
                m_s.npcWalkMap.erase(walk);
                it = m_s.npcMap.erase(it);
                continue;
            }
            if (r == AutoWalk::kFinished) m_s.npcWalkMap.erase(walk);
        }
        stepChara(c, left, right, c.groundKind, false);
        rememberNpc(it->second, c);
        ++it;
    }
}

// ---- monsters

void Dungeon2D::spawnMonster(const std::string& name, int x, int y, char type) {
    DungeonState::Monster m;
    m.chara = makeChara(name);
    if (!m.chara) return;
    prepareChara(*m.chara);
    m.chara->setWait(0);
    m.chara->place(x * kTile + 16, y * kTile + 16, m_s.scrollX, m_s.scrollY);
    // The spawn tile is kept as the home tile. It is where a type '2' monster returns to, and
    // afterBattle finds the beaten monster and its pit by it.
    m.enemy = {x, y, true, type, 0, 0};
    m.chara->calcBodyBox();
    m.chara->calcHurtBox();
    m_s.monsterList.push_back(std::move(m));
}

void Dungeon2D::addMonsterPit(int x, int y, int monsterNo, const std::string& name, char type, int speed, int max,
                              bool makeEvent) {
    // The same monster number on the same tile is the same pit: a repeated call changes nothing
    // and adds no second event.
    for (const DungeonState::MonsterPit& p : m_s.monsterPitList)
        if (p.x == x && p.y == y && p.monsterNo == monsterNo) return;
    m_s.monsterPitList.push_back({x, y, 0, speed, max, monsterNo, name, 0, type});
    if (!makeEvent) return;
    DungeonEvent e;
    e.key = m_s.dungeonNo;
    e.text = "monsterpit";
    e.trigger = "no";
    // Type '2' gives "monsterpit2". afterBattle knows pit events by this prefix and leaves them in
    // the list.
    e.kind = std::string("monsterpit") + type;
    e.argument = name;
    e.monsterNo = monsterNo;
    e.areas = {Area(x, y, 1, 1)};
    m_s.eventList.push_back(std::move(e));
}

void Dungeon2D::updateMonsterPits() {
    for (DungeonState::MonsterPit& p : m_s.monsterPitList) {
        if (++p.timer < kPitPeriod) continue;
        // The timer restarts even when the pit is full. If a place comes free at 120, the next
        // monster appears 180 updates later.
        p.timer = 0;
        if (p.count >= p.max) continue;
        spawnMonster(p.enemy, p.x, p.y, p.type);
        ++p.count;
    }
}

// Picks a wanted direction from the type and the chase timer, then lets walls, ledges and map
// edges veto it before stepChara moves the monster. Types '2' and '3' chase; otherwise '2' goes
// home, '1' and '3' patrol and '0' stands facing the player.
void Dungeon2D::moveMonster(DungeonState::Monster& monster) {
    SpineChara& m = *monster.chara;
    DungeonState::DungeonEnemy& e = monster.enemy;
    const int col = m.x / kTile;
    // Below the map the last row counts, which keeps the floor lookups further down within the
    // grid's height.
    const int row = std::min(m.height / kTile, std::max(0, m_s.mapHeight - 1));
    const int speed = m.moveSpeed;
    bool platform = false, floorLeft = false, floorRight = false;
    checkGround(m, platform, floorLeft, floorRight);
    if (e.contactCooldown > 0) {
        --e.contactCooldown;
        m.setColor(kHalfWhite);
    } else {
        m.setColor(kOpaqueWhite);
    }
    const bool chaser = e.type == '2' || e.type == '3';
    if (chaser && m_player) {
        const int playerRow = m_player->height / kTile, playerCol = m_player->x / kTile;
        bool seen = false;
        // The player must be level with the monster's body: with row 10 and a height of 2 tiles,
        // rows 9 and 10 count.
        if (playerRow <= row && playerRow > row - m.heightTiles) {
            const int dir = m.isFacingLeft() ? -1 : 1;
            for (int i = 0, c = col; i <= kSightColumns; ++i, c += dir) {
                if (!m_s.grid.inside(c, row - 1)) continue;
                // Tested before the wall, so a player whose column has a wall cell on the sight
                // line is still seen. The search starts at the monster's own column and goes only
                // the way it faces.
                if (c == playerCol) {
                    seen = true;
                    break;
                }
                if (m_s.grid.isWallCell(c, row - 1)) break;
            }
        }
        if (seen) {
            // The hop marks the start of a chase; seeing the player again while the timer runs
            // only renews the timer.
            if (e.chaseTimer == 0) m.jumpTimer = kHopFrames;
            e.chaseTimer = kChaseFrames;
        }
        e.chaseTimer = std::max(0, e.chaseTimer - 1);
    }
    enum class Move { Stand, Left, Right };
    Move move = Move::Stand;
    const auto facePlayer = [&]() {
        if (m_player) m.setFacing(m_player->x < m.x);
    };
    if (chaser && e.chaseTimer > 0) {
        // A chaser turns towards the player only on every 31st frame and otherwise runs straight
        // on, so it can overshoot. On the turning frame it stands if the player is within its own
        // width, 64 pixels for 2 tiles.
        if (m_s.frameCounter % kTurnPeriod == 0) {
            facePlayer();
            if (m_player && std::abs(m.x - m_player->x) <= m.widthTiles * kTile) move = Move::Stand;
            else move = m.isFacingLeft() ? Move::Left : Move::Right;
        } else {
            move = m.isFacingLeft() ? Move::Left : Move::Right;
        }
    } else if (e.type == '2') {
        if (col < e.homeX) move = Move::Right;
        else if (col > e.homeX) move = Move::Left;
        else facePlayer();
    } else if (e.type == '1' || e.type == '3') {
        move = e.walkLeft ? Move::Left : Move::Right;
    } else if (e.type == '0') {
        facePlayer();
    }
    int left = 0, right = 0;
    // Turning round in column 0 also keeps the lookup of col - 1 below from going negative.
    if (move == Move::Left && col <= 0) move = Move::Right;
    if (move == Move::Left) {
        // Blocked, or no floor in the next column: the monster stands for this update and only
        // walkLeft flips, so a patrol goes the other way from the next one.
        if (m.blockedLeft || (m_s.grid.wall(col - 1, row) == 0 && !floorLeft)) e.walkLeft = false;
        else e.walkLeft = true, left = speed;
    } else if (move == Move::Right) {
        if (m.blockedRight || col >= m_s.mapWidth - 1 || (m_s.grid.wall(col + 1, row) == 0 && !floorRight))
            e.walkLeft = true;
        else e.walkLeft = false, right = speed;
    }
    stepChara(m, left, right, m.groundKind, false);
}

// Runs in the first draw after the battle pushed by a contact (or a script) has popped.
void Dungeon2D::afterBattle() {
    if (!m_kari) return;
    if (const DungeonData* data = m_kari->getDungeon(m_s.dungeonNo); data && g_musicLib)
        g_musicLib->play("bgm", data->bgm, 0, false);
    const auto [x, y] = m_kari->getBattleMonsterPosition();
    m_s.defeatedMap[m_s.roomNo].push_back({m_kari->getDungeonCount(m_s.dungeonNo), y, x});
    const bool escaped = m_kari->isEscaped();
    // The battle's position is compared with home tiles, not with where the monster had walked to.
    auto found = std::find_if(
        m_s.monsterList.begin(), m_s.monsterList.end(),
        [&, x = x, y = y](const DungeonState::Monster& m) { return m.enemy.homeX == x && m.enemy.homeY == y; });
    if (found != m_s.monsterList.end() && !escaped) {
        // Frees the pit's place so that it can spawn again; after an escape the monster stays and
        // so does the count.
        for (DungeonState::MonsterPit& p : m_s.monsterPitList)
            if (p.x == x && p.y == y && p.count > 0) --p.count;
        m_s.monsterList.erase(found);
    }
    if (const Quest* quest = m_kari->getAcceptedQuest() ? m_kari->getQuest(m_kari->getAcceptedQuest()) : nullptr) {
        // Kind 'M' counts kills in this dungeon, kind 'I' the items held. Reaching the target only
        // brings up the question whether to leave.
        const bool done =
            (quest->kind == 'M' && m_kari->getKillCount(m_s.dungeonNo, quest->targetId) >= quest->targetCount) ||
            (quest->kind == 'I' && m_kari->getItemCount(quest->targetId) >= quest->targetCount);
        if (done) exitDungeon("クエスト条件を達成しました。\nダンジョンから出ますか？", "");
    }
    // A battle may have made the party's characters anew, so the leader is set before m_player is
    // used below.
    setLeader();
    // The attack that started the battle is over: its box must not start another before the next draw.
    if (m_player) m_player->calcAttackBox();
    settleLentNpcs();
    coolDownTouchingMonsters();
    if (!escaped) {
        // The monster's own event goes, not whatever else starts on its tile (a box may share it).
        int ex = x, ey = y;
        DungeonEvent* e = DungeonEvent::findMonsterEvent(ex, ey, m_s.eventList, m_kari->getFlags().getFlags());
        // A pit's event outlives its monsters, since the pit goes on spawning.
        if (e && e->kind.rfind("monsterpit", 0) != 0) {
            m_s.eventList.erase(m_s.eventList.begin() + (e - m_s.eventList.data()));
            // Erasing shifts the later events, so the remembered one must not be kept across it.
            forgetAuto();
        }
    }
    refreshSkitList();
    // Cleared only now, after the steps above have read how the battle ended.
    m_kari->setEscaped(false);
    m_kari->setBattleGroup(0);
    if (m_input) m_input->clear();
}
