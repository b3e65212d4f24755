/*
 * Formats, pads and cuts text for the status menu's tabs, and derives a member's face key and next
 * experience threshold; the functions keep no state between calls.
 */
#include "kari/status/StatusText.h"

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/FlagValue.h"
#include "core/StringUtil.h"
#include "kari/Mikata.h"

namespace statustext {

namespace {
constexpr int kFirstAdventurer = 1;
constexpr int kGrownUpFlag = 1100;
constexpr long long kExpFactor = 10;
}  // namespace

const char kNoMemberText[] = "パーティーにメンバーがいません";

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    // The first pass only measures and uses up its argument list, so it works on a copy and leaves
    // args for the second.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string out;
    if (length > 0) {
        std::vector<char> buffer(std::size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, args);
        out.assign(buffer.data(), std::size_t(length));
    }
    va_end(args);
    return out;
}

std::string faceKey(const Mikata& member, const FlagValue* flags) {
    const bool grownUp = flags != nullptr && flags->getFlags().get(kGrownUpFlag);
    if (member.id == kFirstAdventurer && !grownUp) return member.charaName + "2";
    return member.charaName;
}

int nextLevelExp(int level) {
    if (level >= Mikata::kMaxLevel) return -1;
    // The long long factor comes first so the product cannot overflow an int on the way: level 5
    // gives 1250, while 599 would give 2149217990, too big for an int.
    const long long need = kExpFactor * level * level * level;
    if (need > std::numeric_limits<int>::max() || need < std::numeric_limits<int>::min()) return -1;
    return int(need);
}

std::string padColumns(const std::string& text, int columns) {
    std::string out = text;
    padText(out, columns, false);
    return out;
}

std::string cutSjis(const std::string& text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + sjisCharLength(text, end);
        // With a limit of 2, a single-byte character followed by a double-byte one stops at 1, as
        // the second would end at 3.
        if (next > maxBytes) break;
        end = next;
    }
    return text.substr(0, end);
}

}  // namespace statustext
