#pragma once
// The party and world state of the role-playing game and the owner of every
// master table: who is in the party and where, gold and inventory, the kill
// and room-move counters, the accepted quest and the battle about to start.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kari/Action.h"
#include "kari/BaseData.h"
#include "kari/Buki.h"
#include "kari/DungeonData.h"
#include "kari/Enemy.h"
#include "kari/EnemyGroup.h"
#include "kari/Item.h"
#include "kari/Mikata.h"
#include "kari/OuterSpineChara.h"
#include "kari/Quest.h"
#include "kari/Skill.h"
#include "kari/Skit.h"

class BinaryReader;
class DirectGraphic;
class FlagValue;
class ImageLayer;
class Logger;
class MersenneTwister;
class MusicLib;
class SpineChara;

class EffectDraw;

class Kari : public OuterSpineChara {
public:
    static constexpr int kMaxGold = 9999999;
    static constexpr int kMaxItemCount = 30;
    static constexpr int kFormationColumns = Mikata::kFormationColumns;
    static constexpr int kFormationRows = Mikata::kFormationRows;
    // The integer value that holds the episode number.
    static constexpr int kEpisodeValue = 620;
    static constexpr int kDefaultDifficulty = 2;

    // What a member was like when the battle started.
    struct PartySnapshot {
        int hp = 0;
        int mp = 0;
        std::array<int, Mikata::kEquipSlots> equipment{};
        std::array<int, Mikata::kSkillSlots> skillSlots{};
        std::array<unsigned char, Mikata::kOrderSwitches> orders{};
    };
    // An effect the status menu asks the battle to play on a member.
    struct EffectRequest {
        int adventurerId = 0;
        int kind = 0;  // 6 heal, 7 cure, 8 revive
    };
    // InventoryFull: changed, but the item taken off was beyond the inventory's cap and is gone.
    enum class EquipResult { Changed, NotHeld, InventoryFull, NoSuchSlot };
    // What the skeletal characters draw and sound with. Without a device and
    // an image registry no character is made (the tables alone still work).
    struct Services {
        DirectGraphic* graphics = nullptr;
        ImageLayer* images = nullptr;
        MusicLib* music = nullptr;
    };

    // Loads every master table from category "data" and sets the start state
    // (episode 1 in flags). The tables must be sound: a missing record that
    // another table needs ends the program naming both.
    Kari(MersenneTwister* random, FlagValue& flags, const Services& services);
    Kari(MersenneTwister* random, FlagValue& flags);
    ~Kari() override;
    Kari(const Kari&) = delete;
    Kari& operator=(const Kari&) = delete;

    int saveData(std::vector<char>& out, Logger* log);
    // A damaged block returns -1, leaves the reader failed and changes nothing.
    int loadData(BinaryReader& reader, int version, Logger* log);
    // Reads the block as loadData would, changing nothing: false when damaged.
    bool checkData(BinaryReader& reader, int version, Logger* log) const;

    // Party and members.
    Mikata* getMikata(int id) const;
    // Finds the first free formation cell from the adventurer's own, sets the
    // level when level >= 1 and appends it to the party. Null, with a log line,
    // for an unknown id or when all 32 cells are taken.
    Mikata* joinParty(int id, int level);
    void leaveParty(int id);
    // Puts the adventurer at the front of the party (taking it out where it was).
    void setLeader(int id);
    void calcEquipBonus(Mikata* member);
    void updateUsedSkillPoint(Mikata* member);
    void backupParty();
    void restoreParty();
    // Wears itemId in the slot (0 to 3), or empties it for -1: the worn item
    // goes back to the inventory and the new one is taken from it. An item
    // whose inventory is full stays worn, since the cap would destroy it.
    EquipResult changeEquipment(Mikata& member, int slot, int itemId);
    const std::vector<Mikata*>& getParty() const { return m_party; }
    std::vector<Mikata*>& getParty() { return m_party; }
    const std::map<int, std::unique_ptr<Mikata>>& getMikataList() const { return m_mikata; }

    // Gold and inventory.
    void addGold(int amount);
    int getGold() const { return m_gold; }
    void addItem(int id, int count);
    bool removeItem(int id, int count);
    bool hasItem(int id) const;
    int getItemCount(int id) const;
    const std::map<int, int>& getInventory() const { return m_inventory; }
    // The inventory as it was when the battle started, and putting it back.
    void backupInventory();
    void restoreInventory();

    // Master records; null when absent.
    const Item* getItem(int id) const;
    const Buki* getBuki(int id) const;
    const Skill* getSkill(int id) const;
    const Enemy* getEnemy(int id) const;
    const DungeonData* getDungeon(int number) const;
    const Quest* getQuest(int id) const;
    const BaseDataList& getBaseData() const { return m_baseData; }
    const std::map<int, Skit>& getSkits() const { return m_skits; }
    const std::map<int, EnemyGroup>& getEnemyGroups() const { return m_enemyGroups; }
    const std::map<int, Item>& getItems() const { return m_items; }
    const std::map<int, Skill>& getSkills() const { return m_skills; }
    const ActionList& getActions() const { return m_actions; }

    // Skeletal characters, one per adventurer. id < 1 makes them all anew;
    // id >= 1 remakes that adventurer's (after its look changed).
    void createSpineChara(int id);
    // Remakes the characters whose adventurer's look is no longer the one they were made with.
    void remakeChangedLooks();
    SpineChara* getSpineChara(int id) const;
    // The first character, by adventurer id, whose character name is name.
    SpineChara* findSpineChara(const std::string& name) const;
    // The adventurer id of that character; 0 when there is none.
    int findSpineCharaId(const std::string& name) const;

    // What the characters ask of the game. A missing action ends the program
    // naming the table, the character and the number.
    const Action* getAction(const std::string& section, int number) override;
    void startEffect(int effect, int x, int y) override;
    // A character's line in battle: ".wav" is added and "linsya" speaks as "rinsya".
    void playVoice(const std::string& section, const std::string& voice) override;
    void playSound(const std::string& name) override;

    // The battle about to start.
    void setBattle(int dungeon, int group, const std::string& formation, const std::string& music,
                   const std::string& scripts);
    // The group of the pending battle; ends the program when there is none.
    const EnemyGroup& getEnemyGroup() const;
    int getCurrentDungeon() const { return m_currentDungeon; }
    void setCurrentDungeon(int dungeon) { m_currentDungeon = dungeon; }
    int getBattleGroup() const { return m_battleGroup; }
    void setBattleGroup(int group) { m_battleGroup = group; }
    const std::string& getBattleMusic() const { return m_battleMusic; }
    const std::string& getBattleScripts() const { return m_battleScripts; }
    const std::string& getFormationText() const { return m_formationText; }
    std::pair<int, int> getBattleMonsterPosition() const { return {m_battleMonsterX, m_battleMonsterY}; }
    void setBattleMonsterPosition(int x, int y) { m_battleMonsterX = x, m_battleMonsterY = y; }
    bool isInBattle() const { return m_inBattle; }
    void setInBattle(bool on) { m_inBattle = on; }
    bool isEscaped() const { return m_escaped; }
    void setEscaped(bool on) { m_escaped = on; }
    bool isLeaderChanged() const { return m_leaderChanged; }
    void setLeaderChanged(bool on) { m_leaderChanged = on; }
    int getDifficulty() const { return m_difficulty; }
    void setDifficulty(int difficulty) { m_difficulty = difficulty; }
    std::vector<EffectRequest>& getEffectRequests() { return m_effectRequests; }
    // The effect animations the characters' actions start, in stage or map
    // coordinates: the dungeon and the battle update and draw them.
    EffectDraw* getEffectDraw() const { return m_effectDraw.get(); }

    // Counters.
    int getKillCount(int dungeon, int enemyId) const;
    void addKill(int dungeon, int enemyId);
    void clearKillCount(int dungeon);
    int getDungeonCount(int dungeon) const;
    void addDungeonCount(int dungeon);
    void clearDungeonCount(int dungeon);

    // Quests and the lists the hub and the dungeon show.
    // The shop's stock level, set by the hub from the episode before the shop opens.
    int getShopLevel() const { return m_shopLevel; }
    void setShopLevel(int level) { m_shopLevel = level; }
    int getAcceptedQuest() const { return m_acceptedQuest; }
    void setAcceptedQuest(int id) { m_acceptedQuest = id; }
    std::vector<int>& getRejoinList() { return m_rejoin; }
    void getOfferedQuestList(std::vector<const Quest*>& out) const;
    void getAcceptedQuestList(std::vector<const Quest*>& out) const;
    void getDungeonQuestList(int dungeon, std::vector<const Quest*>& out) const;
    void getOpenDungeonList(std::vector<const DungeonData*>& out) const;
    void getSkitList(int dungeon, int room, std::vector<const Skit*>& out) const;

    // A character of the game's own (a monster, an NPC); null without graphics.
    std::unique_ptr<SpineChara> makeSpineChara(const std::string& name, int skin);

    MersenneTwister* getRandom() const { return m_random; }
    FlagValue& getFlags() const { return m_flags; }

private:
    struct SaveRecord;

    void loadTables();
    void checkQuestItems() const;
    void createEffectDraw();
    bool isFlagSet(int flag) const;
    bool readSave(BinaryReader& reader, SaveRecord& record, Logger* log) const;
    void applySave(const SaveRecord& record);

    std::vector<Mikata*> m_party;
    std::map<int, std::unique_ptr<Mikata>> m_mikata;
    std::map<int, std::unique_ptr<Enemy>> m_enemies;
    int m_gold = 0;
    std::map<int, int> m_inventory;
    std::map<int, int> m_spare;  // saved and restored with the inventory; nothing else uses it
    std::map<int, int> m_inventoryCopy;
    std::map<int, int> m_spareCopy;
    BaseDataList m_baseData;
    ActionList m_actions;
    std::map<int, Buki> m_bukis;
    std::map<int, Item> m_items;
    std::map<int, Skill> m_skills;
    std::map<int, EnemyGroup> m_enemyGroups;
    std::map<int, DungeonData> m_dungeons;
    std::map<int, Quest> m_quests;
    std::map<int, std::unique_ptr<SpineChara>> m_charas;
    std::map<int, int> m_charaSkins;  // the look each character was made with
    Services m_services;
    std::map<int, Skit> m_skits;
    MersenneTwister* m_random;
    FlagValue& m_flags;
    bool m_inBattle = false;
    int m_difficulty = kDefaultDifficulty;
    bool m_leaderChanged = false;
    std::string m_battleMusic;
    bool m_escaped = false;
    std::string m_battleScripts;
    int m_currentDungeon = 0;
    int m_battleGroup = 0;
    int m_battleMonsterX = -1;
    int m_battleMonsterY = -1;
    std::string m_formationText;
    std::map<const Mikata*, PartySnapshot> m_snapshot;
    std::vector<int> m_snapshotOrder;
    std::vector<EffectRequest> m_effectRequests;
    std::unique_ptr<EffectDraw> m_effectDraw;
    std::map<int, std::map<int, int>> m_kills;
    std::map<int, int> m_roomMoves;
    int m_acceptedQuest = 0;
    int m_shopLevel = 1;
    std::vector<int> m_rejoin;
};
