#pragma once
// The "game" block of every save file: the party and world state, then the
// dungeon's part, back to back with nothing of its own around them.
#include <vector>

#include "core/SaveBase.h"

class FlagValue;
class Kari;

class GameSaveBlock : public SaveBase {
public:
    // Flags that follow the installation rather than the save.
    static constexpr int kDataFileFlag = 5099;
    static constexpr int kHadakaFlag = 5000;

    GameSaveBlock(Kari& kari, FlagValue& flags);

    // The dungeon's part, once there is a dungeon; none writes and reads nothing.
    void setDungeonPart(SaveBase* dungeon) { m_dungeon = dungeon; }
    // Whether the option scene found its optional data file.
    void setDataFileChecked(bool passed) { m_dataFileChecked = passed; }

    // A damaged Kari part leaves everything as it was and returns -1 with the reader failed.
    int loadData(BinaryReader& reader, int version, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;

private:
    Kari& m_kari;
    FlagValue& m_flags;
    SaveBase* m_dungeon = nullptr;  // the dungeon scene's part
    bool m_dataFileChecked = false;
};

// What a new game starts with: adventurer 1 at level 1, the first items and 300 gold.
void giveStartingParty(Kari& kari);
