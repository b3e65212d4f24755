/*
 * Strings the party state and the optional dungeon part together into one save block and sets up a
 * new game's party. No marker separates the two parts, so saving, checking and loading must visit
 * them in the same order, Kari first.
 */
#include "kari/GameSaveBlock.h"

#include <utility>

#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/TextProperty.h"
#include "kari/Kari.h"

namespace {
constexpr int kFirstAdventurer = 1;
constexpr int kStartingGold = 300;
constexpr std::pair<int, int> kStartingItems[] = {{1, 5}, {2, 3}, {3, 1}, {20, 5}, {21, 5}, {22, 5}, {26, 5}};
}  // namespace

GameSaveBlock::GameSaveBlock(Kari& kari, FlagValue& flags) : m_kari(kari), m_flags(flags) {}

int GameSaveBlock::saveData(std::vector<char>& out, Logger* log) {
    m_kari.saveData(out, log);
    if (m_dungeon) m_dungeon->saveData(out, log);
    return 0;
}

bool GameSaveBlock::checkData(BinaryReader& reader, int version, Logger* log) {
    if (!m_kari.checkData(reader, version, log)) return false;
    return m_dungeon == nullptr || m_dungeon->checkData(reader, version, log);
}

int GameSaveBlock::loadData(BinaryReader& reader, int version, Logger* log) {
    if (m_kari.loadData(reader, version, log) != 0) return -1;
    if (m_dungeon && m_dungeon->loadData(reader, version, log) != 0) return -1;
    // Both flags are overwritten after a successful load. Without the data file the option is not
    // consulted, and both go off.
    if (m_dataFileChecked) {
        m_flags.getFlags().set(kDataFileFlag, true);
        const bool on = g_config && g_config->getInt("game", "hadaka", 0) != 0;
        m_flags.getFlags().set(kHadakaFlag, on);
    } else {
        m_flags.getFlags().set(kHadakaFlag, false);
        m_flags.getFlags().set(kDataFileFlag, false);
    }
    return 0;
}

// Items and gold are added to what is there, so the exact starting amounts need an empty inventory
// and no gold.
void giveStartingParty(Kari& kari) {
    if (Mikata* first = kari.joinParty(kFirstAdventurer, 1)) first->setLevel(1, kari.getBaseData());
    for (const auto& [item, count] : kStartingItems) kari.addItem(item, count);
    kari.addGold(kStartingGold);
}
