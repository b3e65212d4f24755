/*
 * Draws a member's figures at a given origin and looks up the names and sums shown with them. draw
 * takes level, experience, HP and MP first, then either the skill names or the values with the
 * equipment, both starting at the same height. The lookups turn an id without an entry into kNone
 * or a bonus of nothing. The text object may be null, in which case the numbers are still drawn.
 */
#include "kari/status/MemberStatusDraw.h"

#include "graphics/FreeTypeTexture.h"
#include "graphics/NumberDraw.h"
#include "kari/Kari.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusText.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kLineHeight = 24;
// The value rows in the order the sheet labels them.
constexpr Stat kValueRows[] = {Stat::Attack, Stat::Defence, Stat::Magic, Stat::MagicResist};

// Gives the member's own value without bonus or equipment; for Hp and Mp that is the maximum, not
// the current amount.
int valueOf(const Mikata& member, Stat stat) {
    switch (stat) {
        case Stat::Attack:
            return member.attack;
        case Stat::Defence:
            return member.defence;
        case Stat::Magic:
            return member.magic;
        case Stat::MagicResist:
            return member.magicResist;
        case Stat::Hp:
            return member.maxHp;
        case Stat::Mp:
            return member.maxMp;
    }
    return 0;
}

}  // namespace

// stat indexes each piece's bonus array unchecked, so it has to be a valid Stat value. Empty slots
// and ids without a Buki add nothing: bonuses of 5 and 3 beside two empty slots give 8.
int MemberStatusDraw::equipmentSum(const StatusContext& context, const Mikata& member, int stat) {
    int sum = 0;
    for (int id : member.equipment) {
        const Buki* buki = id == Mikata::kNoEquipment ? nullptr : context.kari.getBuki(id);
        if (buki) sum += buki->bonus[std::size_t(stat)];
    }
    return sum;
}

std::string MemberStatusDraw::equipmentName(const StatusContext& context, const Mikata& member, int slot) {
    const int id = member.equipment[std::size_t(slot)];
    const Item* item = id == Mikata::kNoEquipment ? nullptr : context.kari.getItem(id);
    return item ? item->name : kNone;
}

// The slot's id goes to getSkill as it is, and a null result is what stands for an empty slot.
std::string MemberStatusDraw::skillName(const StatusContext& context, const Mikata& member, int slot) {
    const Skill* skill = context.kari.getSkill(member.skillSlots[std::size_t(slot)]);
    return skill ? skill->name : kNone;
}

void MemberStatusDraw::draw(const StatusContext& context, int x, int y, const Mikata& member, bool parametersView) {
    const int digits = context.digitImage;
    FreeTypeTexture* text = context.text;
    drawNumber(context.gui.graphic, digits, x, y + 8, member.level, 24, false, 0);
    drawNumber(context.gui.graphic, digits, x - 25, y + 44, member.experience, 16, true, 6);
    const int next = statustext::nextLevelExp(member.level);
    // A negative result means there is no next level, and a text takes the number's place.
    if (next >= 0) {
        drawNumber(context.gui.graphic, digits, x + 75, y + 44, next, 16, true, 6);
    } else if (text) {
        text->addString(x + 75, y + 44, kNoNextLevel, 0, kWhite);
    }
    drawNumber(context.gui.graphic, digits, x + 10, y + 68, member.hp, 16, false, 4);
    drawNumber(context.gui.graphic, digits, x + 85, y + 68, member.fullHp(), 16, false, 4);
    drawNumber(context.gui.graphic, digits, x + 10, y + 92, member.mp, 16, false, 4);
    drawNumber(context.gui.graphic, digits, x + 85, y + 92, member.fullMp(), 16, false, 4);
    if (!parametersView) {
        for (int k = 0; k < Mikata::kSkillSlots; ++k) {
            if (text)
                text->addString(x - 20, y + 116 + kLineHeight * k, skillName(context, member, k).c_str(), 0, kWhite);
        }
        // The skill names fill the area the value rows would use, so the two views exclude each
        // other.
        return;
    }
    int row = 0;
    for (Stat stat : kValueRows) {
        const int rowY = y + 116 + kLineHeight * row++;
        // The left column is the member's own value plus its bonus. The equipment's share stands
        // apart in the right column and is not added in.
        drawNumber(context.gui.graphic, digits, x + 10, rowY, valueOf(member, stat) + statOf(member.bonus, stat), 16,
                   false, 4);
        drawNumber(context.gui.graphic, digits, x + 85, rowY, equipmentSum(context, member, int(stat)), 16, false, 4);
    }
    if (!text) return;
    for (int slot = 0; slot < Mikata::kEquipSlots; ++slot) {
        text->addString(x - 40, y + 211 + kLineHeight * slot, equipmentName(context, member, slot).c_str(), 0, kWhite);
    }
    // y + 307 is four line heights of 24 below y + 211, so this line follows directly on four
    // equipment rows; a fifth would overlap it.
    text->addString(x - 40, y + 307, member.alternateLook ? "変更" : "通常", 0, kWhite);
}
