/*
 * Builds the adventurers from their table rows, works out their values for a level and carries
 * their state to and from the save block. Rows become members keyed by id, with starting skills
 * spread over the battle slots. Loading takes two steps: readSave fills and limits a separate
 * SaveRecord, and applySave copies it into the member only after the whole block was read.
 * saveData and readSave must name the same fields in the same order and widths, because the block
 * carries no field tags.
 */
#include "kari/Mikata.h"

#include <algorithm>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Message.h"
#include "core/StringUtil.h"

namespace {
// Columns 0 to 17 are indexed without a further check, so a row needs 18 cells; the voice columns
// from 18 on may be absent.
constexpr std::size_t kMinCells = 18;
constexpr std::size_t kFirstModifierColumn = 5;
constexpr std::size_t kFirstVoiceColumn = 18;
// A skill id that saves never bring back: a slot keeps what it held, the learned list drops it.
constexpr int kReservedSkill = 13;

const std::vector<std::string> kNoTexts;

// A column past the end of the row gives an empty list, which is how rows without voice cells stay
// valid.
std::vector<std::string> textList(const CsvRow& row, std::size_t column) {
    return column < row.size() ? splitString(row[column], '#') : kNoTexts;
}

std::unique_ptr<Mikata> readMikata(const CsvRow& row) {
    using namespace mastertable;
    auto m = std::make_unique<Mikata>();
    m->id = number(row, 0);
    m->name = row[1];
    m->classId = number(row, 3);
    for (std::size_t i = 0; i < kStatCount; ++i) m->modifier[i] = number(row, kFirstModifierColumn + i);
    m->charaName = row[11];
    m->faceName = "bface_" + m->charaName;
    m->learnedSkills = numberList(row, 12);
    // A cell of "3,1" gives column 3, row 1, and a missing number counts as 0. The values are not
    // limited here; formationCell cuts them when it is asked.
    const std::vector<int> cell = splitInts(row[13], ',');
    m->formationX = cell.size() > 0 ? cell[0] : 0;
    m->formationY = cell.size() > 1 ? cell[1] : 0;
    m->fieldAction = number(row, 14);
    m->column15 = number(row, 15);
    const std::vector<int> orders = numberList(row, 16);
    // Surplus switches are ignored and missing ones stay off.
    for (std::size_t i = 0; i < orders.size() && i < Mikata::kOrderSwitches; ++i) m->orders[i] = orders[i] != 0;
    const std::vector<int> equipment = numberList(row, 17);
    // This must come before the copy: the target array has exactly four slots, and a longer list
    // would be written past its end.
    if (equipment.size() != Mikata::kEquipSlots) g_message.fatal("Mikata read soubi error:%s", m->name.c_str());
    std::copy(equipment.begin(), equipment.end(), m->equipment.begin());
    m->damageVoices = textList(row, kFirstVoiceColumn);
    m->faintVoices = textList(row, kFirstVoiceColumn + 1);
    m->reviveVoices = textList(row, kFirstVoiceColumn + 2);
    m->winVoices = textList(row, kFirstVoiceColumn + 3);
    // Fills the slots from the left, any value of 0 or less counting as free. Learned skills 3 and
    // 7 give the slots 3, 7, 0, 0, 0; from a sixth skill on, they are only in the learned list.
    for (int skill : m->learnedSkills) {
        const auto free = std::find_if(m->skillSlots.begin(), m->skillSlots.end(), [](int s) { return s <= 0; });
        if (free == m->skillSlots.end()) break;
        *free = skill;
    }
    return m;
}

int stat(int value) { return std::clamp(value, 0, Mikata::kMaxStat); }

// A save's numbers cut to what the game computes with: the level and the
// formation to their limits, the values to [0, kMaxStat] (bonuses may be
// negative), the experience and the spent points to their own bounds.
void clampRecord(Mikata::SaveRecord& r) {
    r.level = std::clamp(r.level, 0, Mikata::kMaxLevel);
    r.experience = std::clamp(r.experience, 0, Mikata::kMaxExperience);
    // The maxima must be limited before the gauges below use them as upper bounds: a negative
    // maximum would give std::clamp a reversed range, and an oversized one would overflow when
    // multiplied by 100. The largest gauge is 9999999 * 100 = 999999900, which fits an int. hp is
    // not cut to maxHp, since a bonus can lift fullHp above it.
    for (int* v : {&r.hp, &r.maxHp, &r.mp, &r.maxMp, &r.attack, &r.defence, &r.magic, &r.magicResist}) *v = stat(*v);
    // Shown in hundredths.
    r.displayHp = std::clamp(r.displayHp, 0, r.maxHp * 100);
    r.displayMp = std::clamp(r.displayMp, 0, r.maxMp * 100);
    r.formationX = std::clamp(r.formationX, 0, Mikata::kFormationColumns - 1);
    r.formationY = std::clamp(r.formationY, 0, Mikata::kFormationRows - 1);
    for (int& v : r.bonus) v = std::clamp(v, -Mikata::kMaxStat, Mikata::kMaxStat);
    r.usedSkillPoint = std::clamp(r.usedSkillPoint, 0, Mikata::kMaxExperience);
}

// Makes the reader fail when count entries of entrySize bytes cannot follow.
bool countFits(BinaryReader& reader, int count, int entrySize) {
    // The count comes from the save, so it is checked before anything loops over it. The product
    // is taken in 64 bits: a huge count would otherwise wrap round and seem to fit. Five entries
    // of 4 bytes need 20 bytes left; a negative count is refused.
    if (reader.failed()) return false;
    if (count >= 0 && static_cast<long long>(count) * entrySize <= reader.remaining()) return true;
    reader.readBytes(reader.remaining() + 1);  // leaves the failure state for the save container
    return false;
}
}  // namespace

bool Mikata::createMikataList(std::map<int, std::unique_ptr<Mikata>>& list) {
    CsvRows rows;
    if (!mastertable::read("boukensya.csv", rows)) return false;
    readRows(rows, list);
    return true;
}

void Mikata::readRows(const CsvRows& rows, std::map<int, std::unique_ptr<Mikata>>& list) {
    for (const CsvRow& row : rows) {
        if (row.size() < kMinCells) continue;
        std::unique_ptr<Mikata> m = readMikata(row);
        // For a repeated id the first row stays and the later member is destroyed. std::move only
        // casts here, so m->id can still be read in the same call.
        list.emplace(m->id, std::move(m));
    }
}

// Every value is computed from the modifier and the class rule, not from the previous level, so
// calling it twice with one level gives the same result. Experience and the equipment bonus are
// untouched; fullHp and fullMp add the bonus when asked.
void Mikata::setLevel(int newLevel, const BaseDataList& baseData) {
    const int capped = std::min(newLevel, kMaxLevel);
    const BaseData& rule = findBaseData(baseData, classId, "adventurer", id);
    StatArray values{};
    for (std::size_t i = 0; i < kStatCount; ++i) {
        values[i] = mastertable::levelValue(modifier[i], capped, rule.growth[i], rule.base[i]);
    }
    level = capped;
    maxHp = hp = displayHp = statOf(values, Stat::Hp);
    maxMp = mp = displayMp = statOf(values, Stat::Mp);
    attack = statOf(values, Stat::Attack);
    defence = statOf(values, Stat::Defence);
    magic = statOf(values, Stat::Magic);
    magicResist = statOf(values, Stat::MagicResist);
}

// Adds in 64 bits so that the sum cannot overflow before it is cut: 9999990 + 20 gives 9999999,
// and 5 - 9 gives 0.
int Mikata::withBonus(int value, int bonus) {
    return static_cast<int>(std::clamp(static_cast<long long>(value) + bonus, 0LL, static_cast<long long>(kMaxStat)));
}

// Only the top is limited, by the maximum with bonus. A negative amount can take hp below 0: 10
// with -15 becomes -5.
void Mikata::addHp(int amount) {
    hp = static_cast<int>(std::min(static_cast<long long>(hp) + amount, static_cast<long long>(fullHp())));
}

// Switches go out as full ints but alternateLook as a single byte, and the learned list follows
// its own length. readSave depends on each of these widths.
int Mikata::saveData(std::vector<char>& out, Logger*) const {
    for (int v : {level, experience, hp, maxHp, mp, maxMp}) writeInt32(v, out);
    for (int v : {displayHp, displayMp, attack, defence, magic, magicResist}) writeInt32(v, out);
    for (int v : equipment) writeInt32(v, out);
    writeInt32(formationX, out);
    writeInt32(formationY, out);
    for (int v : skillSlots) writeInt32(v, out);
    for (unsigned char v : orders) writeInt32(v, out);
    writeInt32(fieldAction, out);
    writeInt32(static_cast<int>(learnedSkills.size()), out);
    for (int v : learnedSkills) writeInt32(v, out);
    out.push_back(static_cast<char>(alternateLook));
    for (int v : bonus) writeInt32(v, out);
    writeInt32(usedSkillPoint, out);
    return 0;
}

bool Mikata::readSave(BinaryReader& reader, SaveRecord& r) {
    for (int* v : {&r.level, &r.experience, &r.hp, &r.maxHp, &r.mp, &r.maxMp}) *v = reader.readInt();
    for (int* v : {&r.displayHp, &r.displayMp, &r.attack, &r.defence, &r.magic, &r.magicResist}) *v = reader.readInt();
    for (int& v : r.equipment) v = reader.readInt();
    r.formationX = reader.readInt();
    r.formationY = reader.readInt();
    for (int& v : r.skillSlots) v = reader.readInt();
    for (unsigned char& v : r.orders) v = reader.readInt() != 0;
    r.fieldAction = reader.readInt();
    const int count = reader.readInt();
    if (!countFits(reader, count, 4)) return false;
    r.learnedSkills.clear();
    // Reads every entry even when it is dropped, so the fields after the list stay aligned: 4, 13,
    // 9 is kept as 4, 9.
    for (int i = 0; i < count; ++i) {
        const int skill = reader.readInt();
        if (skill != kReservedSkill) r.learnedSkills.push_back(skill);
    }
    r.alternateLook = reader.readByte() != 0;
    for (int& v : r.bonus) v = reader.readInt();
    r.usedSkillPoint = reader.readInt();
    clampRecord(r);
    return !reader.failed();
}

void Mikata::applySave(const SaveRecord& r) {
    level = r.level;
    experience = r.experience;
    hp = r.hp;
    maxHp = r.maxHp;
    mp = r.mp;
    maxMp = r.maxMp;
    displayHp = r.displayHp;
    displayMp = r.displayMp;
    attack = r.attack;
    defence = r.defence;
    magic = r.magic;
    magicResist = r.magicResist;
    equipment = r.equipment;
    formationX = r.formationX;
    formationY = r.formationY;
    // Copied slot by slot, unlike the other arrays, because a reserved id must leave the member's
    // present slot alone: a slot holding 4 stays 4 when the record says 13.
    for (int i = 0; i < kSkillSlots; ++i) {
        if (r.skillSlots[i] != kReservedSkill) skillSlots[i] = r.skillSlots[i];
    }
    orders = r.orders;
    fieldAction = r.fieldAction;
    learnedSkills = r.learnedSkills;
    alternateLook = r.alternateLook;
    bonus = r.bonus;
    usedSkillPoint = r.usedSkillPoint;
}

int Mikata::loadData(BinaryReader& reader, int, Logger*) {
    SaveRecord record;
    if (!readSave(reader, record)) return -1;
    applySave(record);
    return 0;
}
