/*
 * Builds the gallery's two lists from numbered ini sections and decides whether an entry is
 * unlocked. parse walks the numbers up to the maximum in the "system" section and gives each
 * listed entry its flag, either written in its section or derived from a base. isGalleryUnlocked
 * later compares such a flag with the stored system data.
 */
#include "scenes/GalleryTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/BinProperty.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"

namespace {

// A list longer than four-digit section numbers reach is damaged data; without
// a bound a huge maximum would keep the gallery looking for sections forever.
constexpr int kMaxEntries = 9999;
// A flag number that no store can hold: the entry stays locked.
constexpr int kUnreachableFlag = -1;

// The sum is made in a wider type because a large base plus n could overflow int; base 100 and n 7
// give 107.
int defaultFlag(int base, int n) {
    const long long flag = static_cast<long long>(base) + n;
    return flag > std::numeric_limits<int>::max() ? kUnreachableFlag : static_cast<int>(flag);
}

// Three digits are a minimum width: 7 becomes "cg007" and 1234 becomes "cg1234". The bound on
// entries keeps names well inside the buffer.
std::string sectionName(const char* prefix, int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", prefix, n);
    return name;
}

}  // namespace

void GalleryTable::parse(const TextProperty& ini) {
    cgs.clear();
    events.clear();
    // A missing, zero or negative maximum leaves the list empty, because the loop below then never
    // starts.
    const int maxCg = std::min(ini.getInt("system", "maxCG", 0), kMaxEntries);
    const int maxEvent = std::min(ini.getInt("system", "maxEvent", 0), kMaxEntries);
    const int flagCg = ini.getInt("system", "flagCG", 0);
    const int flagEvent = ini.getInt("system", "flagEvent", 0);
    for (int n = 1; n <= maxCg; ++n) {
        const std::string section = sectionName("cg", n);
        const char* list = ini.getString(section, "cglist", nullptr);
        if (list == nullptr) continue;
        GalleryCg cg;
        cg.pictures = splitString(list, ',');
        const char* thumbnail = ini.getString(section, "thumbnail", nullptr);
        if (thumbnail) cg.thumbnail = thumbnail;
        // The default follows the section number, not the place in the list: with cg002 missing,
        // cg003 still gets base + 3.
        cg.flag = ini.getInt(section, "flag", defaultFlag(flagCg, n));
        cgs.push_back(std::move(cg));
    }
    for (int n = 1; n <= maxEvent; ++n) {
        const std::string section = sectionName("ev", n);
        const char* script = ini.getString(section, "script", nullptr);
        if (script == nullptr) continue;
        GalleryEvent event;
        event.script = script;
        const char* thumbnail = ini.getString(section, "thumbnail", nullptr);
        if (thumbnail) event.thumbnail = thumbnail;
        event.flag = ini.getInt(section, "flag", defaultFlag(flagEvent, n));
        events.push_back(std::move(event));
    }
}

// The zero test comes first, so such entries are open even without system data; any other flag
// then stays locked.
bool isGalleryUnlocked(int flag, const BinProperty* sysData) {
    if (flag == 0) return true;
    if (sysData == nullptr) return false;
    const char* seen = sysData->getString(std::to_string(flag));
    return seen != nullptr && std::strcmp(seen, "1") == 0;
}
