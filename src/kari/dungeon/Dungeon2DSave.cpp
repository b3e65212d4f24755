// The dungeon's part of the "game" save block, and the rebuild after a
// device reset. A block is read whole into a staging record and checked
// before anything of the scene changes, so a damaged one changes nothing.
#include <cstdio>
#include <utility>
#include <vector>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Logger.h"
#include "core/NovelLoader.h"
#include "core/SceneBase.h"
#include "graphics/SplitTexture.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/dungeon/Dungeon2D.h"
#include "scenes/NovelPart.h"

namespace {

// First versions that carry the defeated-monster records, and then the NPC animations, second dark
// colour and lights. Reading these from an older block would take the bytes that follow for them,
// so each such read is tied to its version.
constexpr int kDefeatedVersion = 25, kAnimationVersion = 26;
constexpr int kCharaBlock = SpineChara::kSaveRecordSize;

using Block = std::vector<char>;

// Serves monsters and NPCs alike: no and animation are filled for NPCs, enemy for monsters. The
// character's data stays as raw bytes until readChara hands it to a real character.
struct SavedChara {
    int no = 0;
    std::string name;
    Block block;
    std::string animation;
    DungeonState::DungeonEnemy enemy;
};

// Staging copy of a whole block. A dungeon of -1 means that no room was entered, and loadData then
// leaves out goDungeon. darkColor2 and lights keep their defaults for blocks older than version
// 26.
struct SavedDungeon {
    int tileX = 0, tileY = 0, darkColor = 0, dungeon = -1, room = -1, scrollX = 0, scrollY = 0;
    Block player;
    std::vector<DungeonState::Stone> stones;
    AutoWalk playerWalk;
    std::map<int, AutoWalk> npcWalks;
    std::vector<SavedChara> monsters, npcs;
    std::vector<MoveFloor> floors;
    std::vector<DungeonState::MonsterPit> pits;
    int minimap = 0;
    std::map<int, std::vector<DungeonState::DefeatRecord>> defeated;
    int darkColor2 = 0;
    std::vector<DungeonState::LightSpot> lights;
};

// A count that cannot fit in the bytes left (each element at least minBytes) is damage.
bool readCount(BinaryReader& r, int minBytes, int& count) {
    count = r.readInt();
    // With 100 bytes left and 21 per element, 4 passes and 5 fails. This bounds the loops that
    // follow before anything is stored; the max keeps a minimum of 0 from dividing by zero.
    return !r.failed() && count >= 0 && count <= r.remaining() / std::max(1, minBytes);
}

bool readBlock(BinaryReader& r, Block& out) {
    const char* bytes = r.readBytes(kCharaBlock);
    if (!bytes) return false;
    out.assign(bytes, bytes + kCharaBlock);
    return true;
}

// The closing zero byte is written too, since no length goes before the text.
void writeString(BinaryWriter& w, const std::string& text) { w.writeBytes(text.c_str(), text.size() + 1); }

void writeFloat(BinaryWriter& w, float value) { w.writeBytes(&value, sizeof value); }

// Reads from a reader of its own over just this record, so the character's loading does not move
// the position in the main block.
void readChara(SpineChara& c, const Block& block) {
    BinaryReader reader(block.data(), static_cast<int>(block.size()));
    c.loadData(reader);
}

}  // namespace

// The order of the writes is the file format: readSaved, readCharas and readRest must take the
// same fields in the same order. Both w and writeInt32 append to out. Without a player the block
// is a single zero byte.
int Dungeon2D::saveData(std::vector<char>& out, Logger*) {
    BinaryWriter w(out);
    w.writeByte(m_player ? 1 : 0);
    if (!m_player) return 0;
    // The player's position is saved in cells, so the part within a cell is lost: pixel 330 is
    // saved as 10 and comes back as 320.
    for (const int v : {m_player->x / kTile, m_player->height / kTile, int(m_s.darkColor), m_s.dungeonNo, m_s.roomNo,
                        m_s.scrollX, m_s.scrollY})
        writeInt32(v, out);
    m_player->saveData(w);
    writeInt32(int(m_s.stoneList.size()), out);
    for (const DungeonState::Stone& s : m_s.stoneList) {
        // One stone takes 21 bytes: three ints, a byte and two floats, which is the minimum
        // readSaved passes to readCount. The last float is a filler that the reader drops.
        writeInt32(s.id, out), writeInt32(s.x, out), writeInt32(s.y, out);
        w.writeByte(s.onFloor ? 1 : 0);
        writeFloat(w, s.floorSpeed), writeFloat(w, 0.0f);
    }
    m_s.playerWalk.saveData(w);
    writeInt32(int(m_s.npcWalkMap.size()), out);
    for (const auto& [no, walk] : m_s.npcWalkMap) writeInt32(no, out), walk.saveData(w);
    writeInt32(int(m_s.monsterList.size()), out);
    for (const DungeonState::Monster& m : m_s.monsterList) {
        writeString(w, m.chara->charaName);
        m.chara->saveData(w);
        writeInt32(m.enemy.homeX, out), writeInt32(m.enemy.homeY, out);
        w.writeByte(m.enemy.walkLeft ? 1 : 0);
        w.writeByte(static_cast<unsigned char>(m.enemy.type));
        writeInt32(m.enemy.chaseTimer, out), writeInt32(m.enemy.contactCooldown, out);
    }
    // The count goes before the entries, and NPCs without a character are left out, so the ones to
    // save are gathered first. Writing npcMap's size instead could announce more entries than
    // follow.
    std::vector<std::pair<int, const SpineChara*>> npcs;
    for (const auto& [no, npc] : m_s.npcMap)
        if (const SpineChara* c = npcChara(npc)) npcs.emplace_back(no, c);
    writeInt32(int(npcs.size()), out);
    for (const auto& [no, chara] : npcs) {
        const SpineChara& c = *chara;
        writeInt32(no, out);
        writeString(w, c.charaName);
        c.saveData(w);
        // A fainted NPC is saved under its faint animation whatever is playing; loadData compares
        // against that name to bring the fainted state back.
        writeString(w, c.state == SpineChara::Fainted ? c.faintAnimation : c.currentAnimation);
    }
    writeInt32(int(m_s.moveFloorList.size()), out);
    // Nine floats and a byte make 37 bytes, the minimum readRest asks for.
    for (const MoveFloor& f : m_s.moveFloorList) {
        for (const float v : {f.startX, f.startY, f.endX, f.endY, f.velX, f.velY, f.curX, f.curY, f.speed})
            writeFloat(w, v);
        w.writeByte(f.forward ? 1 : 0);
    }
    writeInt32(int(m_s.monsterPitList.size()), out);
    // Seven ints, the type byte and at least the closing zero of the name make 30 bytes, the
    // minimum in readRest. A field added here must raise that number and be read in the same
    // place.
    for (const DungeonState::MonsterPit& p : m_s.monsterPitList) {
        for (const int v : {p.x, p.y, p.timer, p.speed, p.max, p.monsterNo}) writeInt32(v, out);
        writeString(w, p.enemy);
        writeInt32(p.count, out);
        w.writeByte(static_cast<unsigned char>(p.type));
    }
    w.writeByte(static_cast<unsigned char>(m_s.minimapScale));
    writeInt32(int(m_s.defeatedMap.size()), out);
    for (const auto& [room, records] : m_s.defeatedMap) {
        writeInt32(room, out);
        writeInt32(int(records.size()), out);
        for (const DungeonState::DefeatRecord& d : records)
            writeInt32(d.x, out), writeInt32(d.y, out), writeInt32(d.moves, out);
    }
    // The dark colour is written a second time here; from version 26 on loadData takes this one
    // over the first.
    writeInt32(int(m_s.darkColor), out);
    writeInt32(int(m_s.lightList.size()), out);
    for (const DungeonState::LightSpot& l : m_s.lightList) writeInt32(l.cell, out), writeInt32(l.frame, out);
    return 0;
}

namespace {

// The character record alone serves as the minimum per entry, as names and the other fields only
// add to it. After a failure out may hold some entries, which the callers throw away with the
// whole staging record.
bool readCharas(BinaryReader& r, std::vector<SavedChara>& out, bool npc, int version) {
    int count = 0;
    if (!readCount(r, kCharaBlock, count)) return false;
    for (int i = 0; i < count; ++i) {
        SavedChara c;
        if (npc) c.no = r.readInt();
        c.name = r.readString();
        if (r.failed() || !readBlock(r, c.block)) return false;
        if (npc) {
            if (version >= kAnimationVersion) c.animation = r.readString();
        } else {
            c.enemy.homeX = r.readInt();
            c.enemy.homeY = r.readInt();
            c.enemy.walkLeft = r.readByte() != 0;
            c.enemy.type = static_cast<char>(r.readByte());
            c.enemy.chaseTimer = r.readInt();
            c.enemy.contactCooldown = r.readInt();
        }
        if (r.failed()) return false;
        out.push_back(std::move(c));
    }
    return true;
}

bool readRest(BinaryReader& r, int version, SavedDungeon& s) {
    int count = 0;
    if (!readCount(r, 37, count)) return false;
    for (int i = 0; i < count; ++i) {
        MoveFloor f;
        for (float* v : {&f.startX, &f.startY, &f.endX, &f.endY, &f.velX, &f.velY, &f.curX, &f.curY, &f.speed})
            *v = r.readFloat();
        f.forward = r.readByte() != 0;
        s.floors.push_back(f);
    }
    // The reads inside the loop are not tested one by one; the count has already bounded them, and
    // a failure among them shows up here before the next count is trusted.
    if (r.failed() || !readCount(r, 30, count)) return false;
    for (int i = 0; i < count; ++i) {
        DungeonState::MonsterPit p;
        for (int* v : {&p.x, &p.y, &p.timer, &p.speed, &p.max, &p.monsterNo}) *v = r.readInt();
        p.enemy = r.readString();
        p.count = r.readInt();
        p.type = static_cast<char>(r.readByte());
        s.pits.push_back(p);
    }
    s.minimap = r.readByte();
    if (r.failed()) return false;
    if (version >= kDefeatedVersion) {
        if (!readCount(r, 8, count)) return false;
        for (int i = 0; i < count; ++i) {
            const int room = r.readInt();
            int records = 0;
            if (!readCount(r, 12, records)) return false;
            std::vector<DungeonState::DefeatRecord>& list = s.defeated[room];  // a room may keep an empty list
            for (int j = 0; j < records; ++j) {
                DungeonState::DefeatRecord d;
                d.x = r.readInt(), d.y = r.readInt(), d.moves = r.readInt();
                list.push_back(d);
            }
        }
    }
    if (version >= kAnimationVersion) {
        s.darkColor2 = r.readInt();
        if (!readCount(r, 8, count)) return false;
        for (int i = 0; i < count; ++i) {
            DungeonState::LightSpot l;
            l.cell = r.readInt(), l.frame = r.readInt();
            s.lights.push_back(l);
        }
    }
    return !r.failed();
}

// Fills only the staging record, so a false result leaves the scene as it was.
bool readSaved(BinaryReader& r, int version, SavedDungeon& s) {
    for (int* v : {&s.tileX, &s.tileY, &s.darkColor, &s.dungeon, &s.room, &s.scrollX, &s.scrollY}) *v = r.readInt();
    if (r.failed() || !readBlock(r, s.player)) return false;
    int count = 0;
    if (!readCount(r, 21, count)) return false;
    for (int i = 0; i < count; ++i) {
        DungeonState::Stone st;
        st.id = r.readInt(), st.x = r.readInt(), st.y = r.readInt();
        st.onFloor = r.readByte() != 0;
        st.floorSpeed = r.readFloat();
        r.readFloat();
        s.stones.push_back(st);
    }
    if (r.failed() || !s.playerWalk.loadData(r, version) || !readCount(r, 4, count)) return false;
    for (int i = 0; i < count; ++i) {
        const int no = r.readInt();
        if (!s.npcWalks[no].loadData(r, version)) return false;
    }
    // The short-circuit keeps the stored order, monsters, NPCs, then the rest, and stops at the
    // first damaged part.
    return readCharas(r, s.monsters, false, version) && readCharas(r, s.npcs, true, version) && readRest(r, version, s);
}

}  // namespace

// Runs the same reading as loadData and discards the result, so a block can be tested without
// touching the scene. On success the reader stands just behind the block.
bool Dungeon2D::checkData(BinaryReader& reader, int version, Logger* log) {
    const int start = reader.cursor;
    const bool hasPlayer = reader.readByte() != 0;
    SavedDungeon saved;
    if (!reader.failed() && (!hasPlayer || readSaved(reader, version, saved))) return true;
    Logger::print(log ? log : &g_mainLog, "dungeon save block damaged at byte %d", reader.cursor - start);
    return false;
}

// Works in stages: read into the staging record, make the characters, clear the scene, enter the
// saved room, then lay the saved values over what entering the room has set up.
int Dungeon2D::loadData(BinaryReader& reader, int version, Logger* log) {
    const int start = reader.cursor;
    const bool hasPlayer = reader.readByte() != 0;
    SavedDungeon saved;
    if (reader.failed() || (hasPlayer && !readSaved(reader, version, saved))) {
        Logger::print(log ? log : &g_mainLog, "dungeon save block damaged at byte %d", reader.cursor - start);
        reader.cursor = start;
        reader.readBytes(reader.remaining() + 1);  // leaves the reader failed
        return -1;
    }
    // Every character is made before the scene changes: an unknown name stops here.
    std::vector<std::unique_ptr<SpineChara>> monsters, npcs;
    for (const SavedChara& m : saved.monsters) monsters.push_back(makeChara(m.name));
    // Where Kari already has a character of that name the slot stays null, which keeps npcs in
    // step with saved.npcs by index. The later loop then borrows that character instead of owning
    // one.
    for (const SavedChara& n : saved.npcs)
        npcs.push_back(m_kari && m_kari->findSpineChara(n.name) ? nullptr : makeChara(n.name));
    // Comes before the player test, so a block saved without a player still clears the scene and
    // counts as loaded.
    dispose();
    if (!hasPlayer) return 0;
    init();
    m_s.menuOpened = true;
    if (m_kari) m_kari->createSpineChara(-1);
    if (m_kari && !m_kari->getParty().empty()) m_player = m_kari->getSpineChara(m_kari->getParty().front()->id);
    if (m_player) m_player->resetAction();
    // Entering the room sets its own scroll, player position and lists, so it has to come before
    // the saved values are copied in. The other way round it would overwrite them.
    if (saved.dungeon != -1) goDungeon(saved.dungeon, saved.room, saved.tileX, saved.tileY);
    m_s.darkColor = std::uint32_t(saved.darkColor);
    m_s.scrollX = saved.scrollX;
    m_s.scrollY = saved.scrollY;
    if (m_player) {
        readChara(*m_player, saved.player);
        // Placed after the character's own data is read, so that the saved cell and the restored
        // scroll decide where the player stands.
        m_player->place(saved.tileX * kTile, saved.tileY * kTile, m_s.scrollX, m_s.scrollY);
    }
    m_s.stoneList = saved.stones;
    m_s.playerWalk = saved.playerWalk;
    m_s.npcWalkMap = saved.npcWalks;
    m_s.monsterList.clear();
    for (std::size_t i = 0; i < saved.monsters.size(); ++i) {
        if (!monsters[i]) continue;
        DungeonState::Monster m{std::move(monsters[i]), saved.monsters[i].enemy};
        readChara(*m.chara, saved.monsters[i].block);
        prepareChara(*m.chara);
        m.chara->setWait(0);
        m.chara->update(m_s.scrollX, m_s.scrollY);
        m_s.monsterList.push_back(std::move(m));
    }
    m_s.npcMap.clear();
    for (std::size_t i = 0; i < saved.npcs.size(); ++i) {
        const SavedChara& n = saved.npcs[i];
        DungeonState::Npc npc;
        npc.owned = std::move(npcs[i]);
        npc.lender = npc.owned || !m_kari ? 0 : m_kari->findSpineCharaId(n.name);
        SpineChara* chara = npcChara(npc);
        if (!chara) continue;
        SpineChara& c = *chara;
        c.resetAction();
        prepareChara(c);
        c.setWait(0);
        readChara(c, n.block);
        c.update(m_s.scrollX, m_s.scrollY);
        if (!n.animation.empty()) {
            if (n.animation == c.faintAnimation) {
                // The lock is taken off and the state set to Free before the faint animation is
                // set; only then does Fainted return, so state and animation match what saveData
                // records.
                c.locked = false;
                c.state = SpineChara::Free;
                c.setAnimation(n.animation, true, true);
                c.state = SpineChara::Fainted;
            } else {
                c.setAnimation(n.animation, true, false);
            }
        }
        // Must come before the move into npcMap, which empties npc. The reference c stays valid,
        // because moving the owner does not move the character. If a number occurs twice, the
        // later entry replaces the earlier one.
        rememberNpc(npc, c);
        m_s.npcMap[n.no] = std::move(npc);
    }
    m_s.moveFloorList = saved.floors;
    m_s.monsterPitList = saved.pits;
    // The saved byte can hold up to 255, so it is brought into the range 0 to 4 before use.
    m_s.minimapScale = std::clamp(saved.minimap, 0, 4);
    // The script that entering the room started is gone once the scene's own block has been read,
    // and with it what the room's init script builds (opened walls, pictures): it runs again when
    // the running script is the dungeon's.
    m_s.pendingScript.clear();
    const NovelLoader* novel = m_scene ? m_scene->getNovelLoader() : nullptr;
    if (saved.dungeon != -1 && novel && novel->isDungeonScript()) {
        char name[64];
        std::snprintf(name, sizeof name, "dun_init%d-%d.scr", saved.dungeon, saved.room);
        m_s.pendingScript = name;
    }
    if (version >= kDefeatedVersion) m_s.defeatedMap = saved.defeated;
    if (version >= kAnimationVersion) {
        m_s.darkColor = std::uint32_t(saved.darkColor2);
        // A colour of 0 builds no dark texture. A nonzero one goes through setDarkColor because
        // setting the value alone would leave the texture missing.
        if (m_s.darkColor != 0) setDarkColor(m_s.darkColor);
        m_s.lightList = saved.lights;
    }
    // Done last, so that the stored position is the loaded one; setLeader puts a new leader there.
    storePlayerPosition();
    return 0;
}

void Dungeon2D::reset() {
    if (m_background) m_background->reload();
    if (m_s.hasDarkTexture) {
        // Cleared first so that releaseDarkTexture, called by makeDarkTexture, does not release an
        // entry that is already gone.
        m_darkTexture = nullptr;  // lost with the device
        makeDarkTexture();
    }
}
