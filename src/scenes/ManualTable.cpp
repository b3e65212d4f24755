/*
 * Keeps the manuals in a map ordered by number and decides whether one may be shown. parse() fills
 * the map, and lookups then hand out pointers into it.
 */
#include "scenes/ManualTable.h"

#include <cstdio>
#include <cstdlib>

#include "core/BinProperty.h"
#include "core/FlagValue.h"

namespace {

constexpr std::size_t kManualColumns = 5;

}  // namespace

std::string ManualEntry::pageFile(int page) const {
    char name[32];
    // Two digits are a minimum: manual 3, page 1 gives "man03_01.png", manual 120 gives
    // "man120_01.png".
    std::snprintf(name, sizeof name, "man%02d_%02d.png", id, page);
    return name;
}

void ManualTable::parse(const std::vector<std::vector<std::string>>& rows) {
    for (const std::vector<std::string>& row : rows) {
        // Short rows are dropped whole. In the others atoi turns text that is no number into 0,
        // which means "no condition" in the last two columns.
        if (row.size() < kManualColumns) continue;
        ManualEntry entry;
        entry.id = std::atoi(row[0].c_str());
        entry.title = row[1];
        entry.pageCount = std::atoi(row[2].c_str());
        entry.shownKey = std::atoi(row[3].c_str());
        entry.requiredFlag = std::atoi(row[4].c_str());
        m_manuals.emplace(entry.id, entry);  // the first row of a number stays
    }
}

const ManualEntry* ManualTable::find(int id) const {
    auto it = m_manuals.find(id);
    return it == m_manuals.end() ? nullptr : &it->second;
}

bool ManualTable::hasManual(int id, const FlagValue* flags, BinProperty* sysData) const {
    const ManualEntry* entry = find(id);
    if (entry == nullptr) return false;
    // Tested before the key, so a request refused for its flag does not use up the single showing.
    if (entry->requiredFlag != 0 && (flags == nullptr || !flags->getFlags().get(entry->requiredFlag))) return false;
    if (entry->shownKey != 0) {
        if (sysData == nullptr || sysData->getInt(entry->shownKey, 0) != 0) return false;
        // The method is const but writes here: a second call for the same manual returns false.
        sysData->setInt(entry->shownKey, 1);
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> ManualTable::getList() const {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& [id, entry] : m_manuals) list.emplace_back(entry.title, entry.secondText);
    return list;
}
