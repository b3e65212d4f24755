#pragma once
// One adventurer of "boukensya.csv", in the party or not: level, values,
// equipment, skills, formation cell, battle orders and voices.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kari/BaseData.h"
#include "kari/MasterTable.h"
#include "platform/gfx/Types.h"

class BinaryReader;
class Logger;

class Mikata {
public:
    static constexpr int kMaxLevel = 30;
    // The largest HP, MP or other value a member carries: its gauges count in
    // hundredths of it and must stay within an int.
    static constexpr int kMaxStat = 9999999;
    static constexpr int kMaxExperience = 999999999;
    static constexpr int kFormationColumns = 8;
    static constexpr int kFormationRows = 4;
    static constexpr int kEquipSlots = 4;
    static constexpr int kSkillSlots = 5;
    static constexpr int kOrderSwitches = 6;
    static constexpr int kNoEquipment = -1;
    // Accessories that keep an ailment away while worn in slot 3 or 4.
    static constexpr int kPoisonGuard = 805;
    static constexpr int kParaGuard = 806;
    static constexpr int kSealGuard = 807;

    // What the save block holds of a member, read whole before any of it is used.
    struct SaveRecord {
        int level = 0, experience = 0, hp = 0, maxHp = 0, mp = 0, maxMp = 0;
        int displayHp = 0, displayMp = 0, attack = 0, defence = 0, magic = 0, magicResist = 0;
        std::array<int, kEquipSlots> equipment{};
        int formationX = 0, formationY = 0;
        std::array<int, kSkillSlots> skillSlots{};
        std::array<unsigned char, kOrderSwitches> orders{};
        int fieldAction = 0;
        std::vector<int> learnedSkills;
        unsigned char alternateLook = 0;
        StatArray bonus{};
        int usedSkillPoint = 0;
    };

    virtual ~Mikata() = default;

    // Reads "boukensya.csv"; false when the file cannot be read.
    static bool createMikataList(std::map<int, std::unique_ptr<Mikata>>& list);
    // Rows with fewer than 18 cells are skipped; an equipment cell without
    // exactly four ids ends the program.
    static void readRows(const CsvRows& rows, std::map<int, std::unique_ptr<Mikata>>& list);

    // Sets the level (at most 30), the values and full HP and MP.
    void setLevel(int level, const BaseDataList& baseData);
    void addHp(int amount);
    // The maximum with the equipment's bonus, cut to [0, kMaxStat].
    int fullHp() const { return withBonus(maxHp, statOf(bonus, Stat::Hp)); }
    int fullMp() const { return withBonus(maxMp, statOf(bonus, Stat::Mp)); }
    bool hasPoisonGuard() const { return wearsAccessory(kPoisonGuard); }
    bool hasParaGuard() const { return wearsAccessory(kParaGuard); }
    bool hasSealGuard() const { return wearsAccessory(kSealGuard); }

    static int withBonus(int value, int bonus);
    // The formation cell, row by row, of the member's place cut to the formation.
    int formationCell() const {
        return std::clamp(formationY, 0, kFormationRows - 1) * kFormationColumns +
               std::clamp(formationX, 0, kFormationColumns - 1);
    }

    int saveData(std::vector<char>& out, Logger* log) const;
    // Reads the block; on a damaged block returns -1 and changes nothing.
    int loadData(BinaryReader& reader, int version, Logger* log);
    // The block's fields, or false when the reader ran out or a count is impossible.
    static bool readSave(BinaryReader& reader, SaveRecord& record);
    // Takes a record that readSave read.
    void applySave(const SaveRecord& record);

    int id = 0;
    int classId = 0;
    StatArray modifier{};
    int level = 0;
    int experience = 0;
    int hp = 0;
    int maxHp = 0;
    int mp = 0;
    int maxMp = 0;
    StatArray bonus{};
    int displayHp = 0;
    int displayMp = 0;
    int attack = 0;
    int defence = 0;
    int magic = 0;
    int magicResist = 0;
    std::array<int, kEquipSlots> equipment{kNoEquipment, kNoEquipment, kNoEquipment, kNoEquipment};
    std::string name;
    std::string faceName;
    std::string charaName;
    int formationX = 0;
    int formationY = 0;
    std::array<int, kSkillSlots> skillSlots{};
    std::array<unsigned char, kOrderSwitches> orders{};
    int fieldAction = 0;
    unsigned char alternateLook = 0;
    int column15 = 0;
    std::vector<int> learnedSkills;
    int usedSkillPoint = 0;
    std::vector<std::string> damageVoices;
    std::vector<std::string> faintVoices;
    std::vector<std::string> reviveVoices;
    std::vector<std::string> winVoices;
    // What the battle draws of the member while it runs (not saved): the normal
    // and the weak face frame, the vertex strips of the HP and MP gauges and
    // their triangle counts as last built. The shown gauge values are
    // displayHp and displayMp, in hundredths during a battle.
    struct BattleView {
        std::string face, weakFace;
        std::vector<gfx::Vertex3D> hpArc, mpArc;
        int hpTriangles = 0, mpTriangles = 0;
    };
    BattleView battleView;

private:
    bool wearsAccessory(int itemId) const { return equipment[2] == itemId || equipment[3] == itemId; }
};
