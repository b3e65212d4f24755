/*
 * Keeps the party, inventory, counters and master tables and answers questions about them. The
 * constructor loads the tables, and lookups such as getItem then hand out pointers into them, null
 * for an unknown id. Adventurers are owned by m_mikata; m_party is an ordered list of pointers to
 * them with the leader in front. Quest, dungeon and skit lists are worked out on request from the
 * script flags. Saving writes the state in a fixed order, and loading reads it whole into a
 * SaveRecord before applying it.
 */
#include "kari/Kari.h"

#include <algorithm>
#include <climits>
#include <set>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "kari/SpineChara.h"
#include "kari/battle/EffectDraw.h"
#include "sound/MusicLib.h"

namespace {
constexpr int kFormationCells = Kari::kFormationColumns * Kari::kFormationRows;

// Sums are formed in long long and brought back through here, so an extreme value sticks at the
// int limit instead of overflowing.
int saturate(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// Returns a pointer into the map itself, not a copy; it holds as long as that entry stays in the
// map.
template <typename Map, typename Key>
auto findRecord(const Map& map, const Key& key) -> decltype(&map.begin()->second) {
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

// The count comes first, then key and value at 4 bytes each; readPairs relies on these 8 bytes per
// entry.
void writePairs(const std::map<int, int>& pairs, std::vector<char>& out) {
    writeInt32(static_cast<int>(pairs.size()), out);
    for (const auto& [key, value] : pairs) {
        writeInt32(key, out);
        writeInt32(value, out);
    }
}

// Makes the reader fail when count entries of entrySize bytes cannot follow.
bool countFits(BinaryReader& reader, int count, int entrySize) {
    if (reader.failed()) return false;
    // Three pairs need 3 * 8 = 24 bytes still unread. The product is formed in long long so that a
    // huge count cannot wrap to a small one, and a negative count is refused. Checking up front
    // keeps a damaged count from driving a long loop.
    if (count >= 0 && static_cast<long long>(count) * entrySize <= reader.remaining()) return true;
    reader.readBytes(reader.remaining() + 1);  // leaves the failure state for the save container
    return false;
}

constexpr int kMaxStoredCount = 999999999;

// Adds to the given map; a key that occurs twice keeps its later value. Values are clamped to 0 up
// to kMaxStoredCount, keys are taken as they are.
bool readPairs(BinaryReader& reader, std::map<int, int>& pairs) {
    const int count = reader.readInt();
    if (!countFits(reader, count, 8)) return false;
    for (int i = 0; i < count; ++i) {
        const int key = reader.readInt();
        // Counts (items, kills, room moves) only grow by small steps from here.
        pairs[key] = std::clamp(reader.readInt(), 0, kMaxStoredCount);
    }
    return !reader.failed();
}

// The ids are not compared with any table here; applySave does that for the party.
bool readIds(BinaryReader& reader, std::vector<int>& ids) {
    const int count = reader.readInt();
    if (!countFits(reader, count, 4)) return false;
    for (int i = 0; i < count; ++i) ids.push_back(reader.readInt());
    return !reader.failed();
}
}  // namespace

// Everything the Kari part of a save holds, read whole before any of it is used.
struct Kari::SaveRecord {
    // Already clamped to 0 up to kMaxGold by readSave.
    int gold = 0;
    int currentDungeon = 0;
    std::vector<Mikata::SaveRecord> members;  // in adventurer id order
    std::map<int, int> inventory;
    std::map<int, int> spare;
    std::vector<int> party;
    // Dungeon number, then enemy id, then kills.
    std::map<int, std::map<int, int>> kills;
    std::map<int, int> roomMoves;
    int acceptedQuest = 0;
    std::vector<int> rejoin;
};

// The tables must be loaded before the quest check, which compares quests with items, and before
// the characters, which are made from the adventurer table. Building the state also puts the
// episode value back to 1.
Kari::Kari(MersenneTwister* random, FlagValue& flags, const Services& services)
    : m_services(services), m_random(random), m_flags(flags) {
    loadTables();
    checkQuestItems();
    createEffectDraw();
    createSpineChara(-1);
    m_flags.setInt(kEpisodeValue, 1);
    m_difficulty = g_config ? g_config->getInt("game", "difficulty", kDefaultDifficulty) : kDefaultDifficulty;
}

// With empty services there are no graphics, images or music: character creation and sounds are
// skipped, while tables and party rules work as usual.
Kari::Kari(MersenneTwister* random, FlagValue& flags) : Kari(random, flags, Services{}) {}

// Defined here, where SpineChara and EffectDraw are complete types, as deleting them through
// unique_ptr requires.
Kari::~Kari() = default;

// Items come before Buki, whose list is built with m_items at hand.
void Kari::loadTables() {
    createBaseDataList(m_baseData);
    Mikata::createMikataList(m_mikata);
    Action::createActionList(m_actions);
    Item::createItemList(m_items);
    Buki::createBukiList(m_bukis, m_items);
    Skill::createSkillList(m_skills);
    Enemy::createEnemyList(m_enemies);
    EnemyGroup::createEnemyGroupList(m_enemyGroups);
    DungeonData::createDungeonList(m_dungeons);
    Quest::createQuestList(m_quests);
    Skit::createSkitList(m_skits);
}

void Kari::checkQuestItems() const {
    // Checked once at the start, so a quest for a missing item stops the program here instead of
    // surfacing when the quest is played.
    for (const auto& [id, quest] : m_quests) {
        if (quest.kind == Quest::kItem && getItem(quest.targetId) == nullptr) {
            g_message.fatal("quest.csv: quest %d asks for item %d, which item.csv does not have", id, quest.targetId);
        }
    }
}

// ---- skeletal characters ----

void Kari::createSpineChara(int id) {
    // Without a device m_charas stays empty, and the lookups below return null or 0.
    if (m_services.graphics == nullptr || m_services.images == nullptr) return;
    // Remembers the look each character was built with, which remakeChangedLooks later compares
    // with the adventurer's present one.
    auto make = [this](const Mikata& member) {
        m_charaSkins[member.id] = member.alternateLook;
        return std::make_unique<SpineChara>(*m_services.graphics, *m_services.images, this, member.charaName,
                                            member.alternateLook);
    };
    // Any id below 1 rebuilds the whole set.
    if (id < 1) {
        m_charas.clear();
        m_charaSkins.clear();
        for (const auto& [memberId, member] : m_mikata) m_charas[memberId] = make(*member);
        return;
    }
    const auto chara = m_charas.find(id);
    const Mikata* member = getMikata(id);
    // A single rebuild replaces an existing entry; it does not add a character that the full build
    // did not make.
    if (chara == m_charas.end() || member == nullptr) return;
    chara->second.reset();  // the old one lets go of its pictures before the new one takes them
    chara->second = make(*member);
}

void Kari::remakeChangedLooks() {
    // Loops over a copy because createSpineChara writes to m_charaSkins and, for an id below 1,
    // clears it.
    for (const auto& [id, skin] : std::map<int, int>(m_charaSkins)) {
        const Mikata* member = getMikata(id);
        if (member != nullptr && member->alternateLook != skin) createSpineChara(id);
    }
}

// The character stays owned by m_charas, and a rebuild of this id destroys it, so ask again after
// createSpineChara or a load instead of keeping the pointer.
SpineChara* Kari::getSpineChara(int id) const {
    const auto found = m_charas.find(id);
    return found != m_charas.end() ? found->second.get() : nullptr;
}

SpineChara* Kari::findSpineChara(const std::string& name) const {
    for (const auto& [id, chara] : m_charas)
        if (chara && chara->charaName == name) return chara.get();
    return nullptr;
}

// 0 means "not found"; ids below 1 do not name a single character in createSpineChara either.
int Kari::findSpineCharaId(const std::string& name) const {
    for (const auto& [id, chara] : m_charas)
        if (chara && chara->charaName == name) return id;
    return 0;
}

// A missing action ends in a fatal message instead of a null result, so callers can use the
// pointer directly.
const Action* Kari::getAction(const std::string& section, int number) {
    const Action* action = Action::find(m_actions, section, number);
    if (action == nullptr) g_message.fatal("action.csv has no action %d for the character %s", number, section.c_str());
    return action;
}

void Kari::createEffectDraw() {
    // Without a device, or without the sheet (a party state for the tables
    // alone), the effects still run their timing but draw nothing.
    if (m_services.graphics != nullptr && m_services.images != nullptr && g_fileManager.exists("image", "effect.png")) {
        m_effectDraw = std::make_unique<EffectDraw>(*m_services.graphics, *m_services.images, m_random);
    } else {
        m_effectDraw = std::make_unique<EffectDraw>(m_random);
    }
    m_effectDraw->loadFile();
}

void Kari::startEffect(int effect, int x, int y) {
    if (m_effectDraw) m_effectDraw->start(x, y, effect);
}

void Kari::playVoice(const std::string& section, const std::string& voice) {
    if (m_services.music == nullptr) return;
    // The voices of section "linsya" are filed under "rinsya": voice "a01" plays "a01.wav" from
    // "vrinsya". Other sections use their own name after the "v".
    const std::string speaker = section == "linsya" ? std::string("rinsya") : section;
    m_services.music->play("v" + speaker, voice + ".wav", 0, true);
}

void Kari::playSound(const std::string& name) {
    if (m_services.music != nullptr) m_services.music->play("se", name, 0, false);
}

bool Kari::isFlagSet(int flag) const { return m_flags.getFlags().get(flag); }

// ---- party and members ----

Mikata* Kari::getMikata(int id) const {
    const auto found = m_mikata.find(id);
    return found != m_mikata.end() ? found->second.get() : nullptr;
}

// Finds a formation cell, refreshes the bonus, sets the level if one is given and appends the
// adventurer to the party. Null means an unknown id or a full formation, and in both cases nothing
// has been changed.
Mikata* Kari::joinParty(int id, int level) {
    Mikata* member = getMikata(id);
    if (member == nullptr) {
        Logger::print(&g_mainLog, "joinParty: no adventurer %d", id);
        return nullptr;
    }
    // Every member stands on its own cell; the newcomer takes the first free
    // cell from its own, row after row, wrapping after the last row.
    std::set<int> taken;
    for (const Mikata* other : m_party) taken.insert(other->formationCell());
    const int start = member->formationCell();
    int cell = -1;
    // Visits each cell once at most. If the newcomer's own cell is the last one and is taken, the
    // next candidate is cell 0.
    for (int step = 0; step < kFormationCells && cell < 0; ++step) {
        const int candidate = (start + step) % kFormationCells;
        if (taken.count(candidate) == 0) cell = candidate;
    }
    if (cell < 0) {
        Logger::print(&g_mainLog, "joinParty: the formation is full, adventurer %d does not join", id);
        return nullptr;
    }
    // Cells are numbered along the rows, so the remainder is the column and the quotient the row.
    member->formationX = cell % kFormationColumns;
    member->formationY = cell / kFormationColumns;
    calcEquipBonus(member);
    if (level >= 1) member->setLevel(level, m_baseData);
    // Keeps an adventurer from being listed twice when the script adds someone who is already
    // there.
    if (std::find(m_party.begin(), m_party.end(), member) == m_party.end()) m_party.push_back(member);
    return member;
}

// Takes the adventurer off the list alone. The record in m_mikata keeps its level and equipment,
// so a later joinParty picks up where it stopped.
void Kari::leaveParty(int id) {
    std::erase_if(m_party, [id](const Mikata* m) { return m->id == id; });
}

void Kari::setLeader(int id) {
    Mikata* member = getMikata(id);
    if (member == nullptr) return;
    // Removing before inserting keeps the others in order: 1, 2, 3 with leader 3 becomes 3, 1, 2.
    // An adventurer outside the party is put in front as well, without the search for a free cell
    // that joinParty makes.
    std::erase(m_party, member);
    m_party.insert(m_party.begin(), member);
}

// Sums from zero over the worn equipment, so it can be repeated without adding up twice, and must
// run after every equipment change. Empty slots and ids without a Buki record add nothing.
void Kari::calcEquipBonus(Mikata* member) {
    StatArray sum{};
    for (int itemId : member->equipment) {
        const Buki* buki = itemId == Mikata::kNoEquipment ? nullptr : getBuki(itemId);
        if (buki == nullptr) continue;
        for (std::size_t i = 0; i < kStatCount; ++i) sum[i] = saturate(static_cast<long long>(sum[i]) + buki->bonus[i]);
    }
    member->bonus = sum;
}

// Recomputed from the learned skills instead of adjusted step by step; ids missing from the skill
// table cost nothing.
void Kari::updateUsedSkillPoint(Mikata* member) {
    long long used = 0;
    for (int skillId : member->learnedSkills) {
        if (const Skill* skill = getSkill(skillId)) used += skill->learningCost;
    }
    member->usedSkillPoint = saturate(used);
}

// There is one snapshot, and a new backup replaces it. The order is stored separately because the
// map is keyed by member and does not keep it.
void Kari::backupParty() {
    m_snapshot.clear();
    m_snapshotOrder.clear();
    for (const Mikata* m : m_party) {
        m_snapshotOrder.push_back(m->id);
        m_snapshot[m] = PartySnapshot{m->hp, m->mp, m->equipment, m->skillSlots, m->orders};
    }
}

// Needs a preceding backupParty: with no snapshot the rebuilt party would be empty.
void Kari::restoreParty() {
    for (Mikata* m : m_party) {
        const auto saved = m_snapshot.find(m);
        if (saved == m_snapshot.end()) continue;
        m->hp = std::min(saved->second.hp, m->fullHp());
        m->mp = std::min(saved->second.mp, m->fullMp());
        m->equipment = saved->second.equipment;
        m->skillSlots = saved->second.skillSlots;
        m->orders = saved->second.orders;
        // The worn equipment may differ from what the bonus was summed over.
        calcEquipBonus(m);
    }
    // The party returns to the stored order, limited to those still in it. Stored 1, 2, 3 and now
    // 3, 1, 4 gives 1, 3: whoever left stays away, and whoever joined since is dropped.
    std::vector<Mikata*> rebuilt;
    for (int id : m_snapshotOrder) {
        const auto member = std::find_if(m_party.begin(), m_party.end(), [id](const Mikata* m) { return m->id == id; });
        if (member != m_party.end()) rebuilt.push_back(*member);
    }
    m_party = std::move(rebuilt);
}

Kari::EquipResult Kari::changeEquipment(Mikata& member, int slot, int itemId) {
    // Slot and possession are tested before anything is touched, so NoSuchSlot and NotHeld leave
    // member and inventory as they were.
    if (slot < 0 || slot >= Mikata::kEquipSlots) return EquipResult::NoSuchSlot;
    const int worn = member.equipment[slot];
    if (itemId != Mikata::kNoEquipment && !hasItem(itemId)) return EquipResult::NotHeld;
    if (worn == itemId) return EquipResult::Changed;
    // The item taken off goes back under the inventory's cap: beyond it, it is gone.
    const bool lost = worn != Mikata::kNoEquipment && getItemCount(worn) >= kMaxItemCount;
    // The cap is tested before addItem runs, because addItem cuts the number silently.
    // InventoryFull therefore reports a change that was made, at the cost of the old item.
    if (lost)
        Logger::print(&g_mainLog, "changeEquipment: %d of item %d are held already, the one %s took off is gone",
                      kMaxItemCount, worn, member.name.c_str());
    if (itemId != Mikata::kNoEquipment) removeItem(itemId, 1);
    if (worn != Mikata::kNoEquipment) addItem(worn, 1);
    member.equipment[slot] = itemId;
    calcEquipBonus(&member);
    return lost ? EquipResult::InventoryFull : EquipResult::Changed;
}

// ---- gold and inventory ----

void Kari::addGold(int amount) {
    // The sum is widened before the cap is applied; in int it could overflow first.
    m_gold = saturate(std::min<long long>(static_cast<long long>(m_gold) + amount, kMaxGold));
}

void Kari::addItem(int id, int count) {
    const auto held = m_inventory.find(id);
    if (held != m_inventory.end()) {
        held->second = saturate(std::min<long long>(static_cast<long long>(held->second) + count, kMaxItemCount));
    } else if (count > 0) {
        // Adding none (or a negative number) of an item the party lacks makes no entry.
        m_inventory[id] = std::min(count, kMaxItemCount);
    }
}

bool Kari::removeItem(int id, int count) {
    const auto held = m_inventory.find(id);
    // All or nothing: with 2 held, a request for 3 returns false and leaves the 2.
    if (held == m_inventory.end() || held->second < count) return false;
    held->second -= count;
    // An item used up loses its entry, so the inventory and the save do not carry it on with a
    // count of zero.
    if (held->second == 0) m_inventory.erase(held);
    return true;
}

bool Kari::hasItem(int id) const { return getItemCount(id) > 0; }

int Kari::getItemCount(int id) const {
    const auto held = m_inventory.find(id);
    return held != m_inventory.end() ? held->second : 0;
}

// Covers m_inventory and m_spare together, so that restoring cannot bring back one without the
// other. The copy outlives a restore and can be used again until the next backup.
void Kari::backupInventory() {
    m_inventoryCopy = m_inventory;
    m_spareCopy = m_spare;
}

void Kari::restoreInventory() {
    m_inventory = m_inventoryCopy;
    m_spare = m_spareCopy;
}

// ---- master records ----

const Item* Kari::getItem(int id) const { return findRecord(m_items, id); }
const Buki* Kari::getBuki(int id) const { return findRecord(m_bukis, id); }
const Skill* Kari::getSkill(int id) const { return findRecord(m_skills, id); }
const DungeonData* Kari::getDungeon(int number) const { return findRecord(m_dungeons, number); }
const Quest* Kari::getQuest(int id) const { return findRecord(m_quests, id); }

const Enemy* Kari::getEnemy(int id) const {
    // Enemies are held through owning pointers, so findRecord would give the address of the
    // pointer instead of the enemy.
    const auto found = m_enemies.find(id);
    return found != m_enemies.end() ? found->second.get() : nullptr;
}

// ---- battle ----

void Kari::setBattle(int dungeon, int group, const std::string& formation, const std::string& music,
                     const std::string& scripts) {
    // Also moves the current dungeon, which getEnemyGroup combines with the group number and which
    // is written to the save.
    m_currentDungeon = dungeon;
    m_battleGroup = group;
    m_battleScripts = scripts;
    // Overwrites whatever position an earlier battle left behind.
    m_battleMonsterX = m_battleMonsterY = -1;
    m_formationText = formation;
    m_battleMusic = music;
}

const EnemyGroup& Kari::getEnemyGroup() const {
    const EnemyGroup* group = findRecord(m_enemyGroups, EnemyGroup::key(m_currentDungeon, m_battleGroup));
    // A group is known by dungeon and number together, so a number valid in one dungeon can be
    // fatal in another.
    if (group == nullptr) g_message.fatal("getEnemyGroup error:%d", m_battleGroup);
    return *group;
}

// ---- counters ----

int Kari::getKillCount(int dungeon, int enemyId) const {
    const auto kills = m_kills.find(dungeon);
    if (kills == m_kills.end()) return 0;
    // Enemy 0 asks for the total. With 2 kills of enemy 5 and 3 of enemy 7, asking for 7 gives 3
    // and asking for 0 gives 5.
    if (enemyId != 0) {
        const auto count = kills->second.find(enemyId);
        return count != kills->second.end() ? count->second : 0;
    }
    long long total = 0;
    for (const auto& [enemy, count] : kills->second) total += count;
    return saturate(total);
}

void Kari::addKill(int dungeon, int enemyId) {
    // The [] creates missing entries at 0, so a first kill counts as 1.
    int& count = m_kills[dungeon][enemyId];
    count = saturate(static_cast<long long>(count) + 1);
}

void Kari::clearKillCount(int dungeon) { m_kills.erase(dungeon); }

int Kari::getDungeonCount(int dungeon) const {
    const auto count = m_roomMoves.find(dungeon);
    return count != m_roomMoves.end() ? count->second : 0;
}

void Kari::addDungeonCount(int dungeon) {
    int& count = m_roomMoves[dungeon];
    count = saturate(static_cast<long long>(count) + 1);
}

void Kari::clearDungeonCount(int dungeon) { m_roomMoves.erase(dungeon); }

// ---- lists ----

void Kari::getOfferedQuestList(std::vector<const Quest*>& out) const {
    // Results are appended to out, which is not cleared first. In the tests below a flag or end
    // episode of 0 means "no such condition".
    const int episode = m_flags.getInt(kEpisodeValue);
    for (const auto& [id, q] : m_quests) {
        if (q.requiredFlag != 0 && !isFlagSet(q.requiredFlag)) continue;
        if (q.firstEpisode > episode) continue;
        // The end episode is excluded and the first one included: a quest with first 3 and end 5
        // is offered in episodes 3 and 4.
        if (q.endEpisode != 0 && q.endEpisode <= episode) continue;
        if (q.completionFlag != 0 && isFlagSet(q.completionFlag)) continue;
        out.push_back(&q);
    }
}

void Kari::getAcceptedQuestList(std::vector<const Quest*>& out) const {
    std::vector<const Quest*> offered;
    getOfferedQuestList(offered);
    for (const Quest* q : offered) {
        // Accepted here means offered and flagged as accepted, or needing no acceptance. It is
        // independent of m_acceptedQuest, the single quest being pursued.
        if (q->acceptanceFlag == 0 || isFlagSet(q->acceptanceFlag)) out.push_back(q);
    }
}

void Kari::getDungeonQuestList(int dungeon, std::vector<const Quest*>& out) const {
    std::vector<const Quest*> accepted;
    getAcceptedQuestList(accepted);
    for (const Quest* q : accepted) {
        if (q->dungeon == dungeon) out.push_back(q);
    }
}

void Kari::getOpenDungeonList(std::vector<const DungeonData*>& out) const {
    for (const auto& [number, d] : m_dungeons) {
        if (d.openFlag == 0 || isFlagSet(d.openFlag)) out.push_back(&d);
    }
}

void Kari::getSkitList(int dungeon, int room, std::vector<const Skit*>& out) const {
    const long long first = static_cast<long long>(dungeon) * Skit::kDungeonKey;
    // The range starts at the dungeon's first key and ends with the last key of the given room. It
    // is computed in long long, since the multiplied keys could exceed int.
    const long long last = first + static_cast<long long>(room) * Skit::kRoomKey + (Skit::kRoomKey - 1);
    const auto anySet = [this](const std::vector<int>& flags) {
        return std::any_of(flags.begin(), flags.end(), [this](int f) { return isFlagSet(f); });
    };
    for (const auto& [key, s] : m_skits) {
        // Keys below kRoomKey belong to no particular dungeon and are considered everywhere.
        if (!((key >= first && key <= last) || key < Skit::kRoomKey)) continue;
        // A killEnemy of 0 makes getKillCount return the dungeon's total, so the condition then
        // counts kills of any enemy.
        if (s.killCount != 0 && getKillCount(dungeon, s.killEnemy) < s.killCount) continue;
        if (s.quest != 0 && s.quest != m_acceptedQuest) continue;
        if (s.seenFlag != 0 && isFlagSet(s.seenFlag)) continue;
        if (s.minRoomMoves != 0 && getDungeonCount(dungeon) < s.minRoomMoves) continue;
        if (anySet(s.noFlags)) continue;
        if (!std::all_of(s.allFlags.begin(), s.allFlags.end(), [this](int f) { return isFlagSet(f); })) continue;
        // The emptiness test is needed because any_of over no flags is false, which would shut out
        // skits without this condition. The all_of above is true for an empty list and needs no
        // such test.
        if (!s.anyFlags.empty() && !anySet(s.anyFlags)) continue;
        out.push_back(&s);
    }
}

// ---- the save block ----

int Kari::saveData(std::vector<char>& out, Logger* log) {
    // The order of these writes is the format. readSave must consume the same fields in the same
    // order, so a change here needs its counterpart there.
    writeInt32(m_gold, out);
    writeInt32(m_currentDungeon, out);
    for (const auto& [id, member] : m_mikata) {
        writeInt32(id, out);
        member->saveData(out, log);
    }
    writePairs(m_inventory, out);
    writePairs(m_spare, out);
    writeInt32(static_cast<int>(m_party.size()), out);
    for (const Mikata* m : m_party) writeInt32(m->id, out);
    writeInt32(static_cast<int>(m_kills.size()), out);
    for (const auto& [dungeon, kills] : m_kills) {
        writeInt32(dungeon, out);
        writePairs(kills, out);
    }
    writePairs(m_roomMoves, out);
    writeInt32(m_acceptedQuest, out);
    writeInt32(static_cast<int>(m_rejoin.size()), out);
    for (int id : m_rejoin) writeInt32(id, out);
    return 0;
}

// Fills the record and leaves the game state alone, which lets checkData and loadData share it.
// False means a damaged or short block, and the record is then incomplete.
bool Kari::readSave(BinaryReader& reader, SaveRecord& r, Logger* log) const {
    r.gold = std::clamp(reader.readInt(), 0, kMaxGold);
    r.currentDungeon = reader.readInt();
    // The members' blocks follow in table order without a count: a save matches the table it was written with.
    for (std::size_t i = 0; i < m_mikata.size(); ++i) {
        // The stored id is read past and dropped; a member's place in the sequence decides whom
        // the data belongs to.
        reader.readInt();
        Mikata::SaveRecord member;
        if (!Mikata::readSave(reader, member)) return false;
        r.members.push_back(std::move(member));
    }
    if (!readPairs(reader, r.inventory) || !readPairs(reader, r.spare) || !readIds(reader, r.party)) return false;
    const int dungeons = reader.readInt();
    // An entry takes at least 8 bytes: the dungeon number and the count of its pairs, which may be
    // zero.
    if (!countFits(reader, dungeons, 8)) return false;
    for (int i = 0; i < dungeons; ++i) {
        const int dungeon = reader.readInt();
        if (!readPairs(reader, r.kills[dungeon])) return false;
    }
    if (!readPairs(reader, r.roomMoves)) return false;
    r.acceptedQuest = reader.readInt();
    if (!readIds(reader, r.rejoin)) return false;
    if (reader.failed()) Logger::print(log, "Kari::loadData: the block ends too early");
    return !reader.failed();
}

void Kari::applySave(const SaveRecord& r) {
    m_gold = r.gold;
    m_currentDungeon = r.currentDungeon;
    auto member = m_mikata.begin();
    // The iterator stays in range because readSave stored exactly one record per entry of
    // m_mikata.
    for (const Mikata::SaveRecord& record : r.members) (member++)->second->applySave(record);
    m_inventory = r.inventory;
    m_spare = r.spare;
    m_party.clear();
    for (int id : r.party) {
        Mikata* m = getMikata(id);
        // A pointer must not enter the party twice, and an unknown id has no adventurer to point
        // to. Such entries are logged and skipped while the rest still loads.
        if (m == nullptr || std::find(m_party.begin(), m_party.end(), m) != m_party.end()) {
            Logger::print(&g_mainLog, "Kari::loadData: party member %d skipped (unknown or twice)", id);
            continue;
        }
        m_party.push_back(m);
    }
    m_kills = r.kills;
    m_roomMoves = r.roomMoves;
    m_acceptedQuest = r.acceptedQuest;
    m_rejoin = r.rejoin;
    // The battle group is not part of the save, so one from before the load is reset.
    m_battleGroup = 0;
}

// Reads into a record that is thrown away. The reader still moves past the Kari part, which is
// where the dungeon's check takes over.
bool Kari::checkData(BinaryReader& reader, int, Logger* log) const {
    SaveRecord record;
    return readSave(reader, record, log);
}

int Kari::loadData(BinaryReader& reader, int, Logger* log) {
    SaveRecord record;
    // Reading comes completely before applying, so a damaged block leaves the running game
    // unchanged.
    if (!readSave(reader, record, log)) {
        Logger::print(log, "Kari::loadData: damaged block, nothing loaded");
        return -1;
    }
    applySave(record);
    // Only the changed ones: the rest keep their loaded pictures and whoever holds them.
    remakeChangedLooks();
    return 0;
}

// ---- characters of the game's own

std::unique_ptr<SpineChara> Kari::makeSpineChara(const std::string& name, int skin) {
    if (m_services.graphics == nullptr || m_services.images == nullptr) return nullptr;
    // The caller owns this character. It is not entered in m_charas, so the find methods do not
    // see it and a load does not remake it.
    return std::make_unique<SpineChara>(*m_services.graphics, *m_services.images, this, name, skin);
}
