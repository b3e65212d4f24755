/*
 * Lets a member's equipment be changed from a list built out of the inventory. openRow picks the
 * slot and fills the list, moving the cursor there rebuilds the comparison text, and a decided
 * line goes through decideLine to equip, which changes the item and fills the list again. The
 * lines shown and m_listItems share their indices, so both must be built together. The look row
 * opens no list and switches the member's look at once.
 */
#include "kari/status/EquipCl.h"

#include "core/SceneBase.h"
#include "gui/PageSelectDialog.h"
#include "kari/Kari.h"
#include "kari/status/StatusText.h"

namespace {

constexpr int kNameColumns = 30;
constexpr const char* kNoRoomText = "はもう持てないので、外した物は手放しました";
constexpr MemberRowLayout kLayout{
    "window_equip.png", "status_para",       500,           400, 700, 39, EquipCl::kRowX, EquipCl::kRowY,
    EquipCl::kRowWidth, EquipCl::kRowHeight, EquipCl::kRows};

struct ValueLabel {
    Stat stat;
    const char* label;
};
// The order of the comparison text.
constexpr ValueLabel kCompared[] = {{Stat::Attack, "攻撃"},      {Stat::Defence, "防御"}, {Stat::Magic, "魔力"},
                                    {Stat::MagicResist, "耐魔"}, {Stat::Hp, "ＨＰ"},      {Stat::Mp, "ＭＰ"}};

}  // namespace

EquipCl::EquipCl(const StatusContext& context) : MemberRowTab(context, kLayout) {}

EquipCl::~EquipCl() { close(); }

int EquipCl::open() {
    m_page.open();
    m_page.getList()->listener = this;
    m_comparison.clear();
    return 0;
}

void EquipCl::close() {
    m_page.close();
    m_listItems.clear();
}

// Row 0 is judged by attack and the other rows by defence; an empty slot counts as 0, so a first
// weapon with attack 5 is marked ↑.
int EquipCl::rowValue(const Buki* item) const {
    if (item == nullptr) return 0;
    return getRow() == 0 ? statOf(item->bonus, Stat::Attack) : statOf(item->bonus, Stat::Defence);
}

const char* EquipCl::mark(int value, int current) { return value > current ? "↑" : value == current ? "＝" : "↓"; }

void EquipCl::fillList(int cursor) {
    const Mikata& m = member();
    const int row = getRow();
    const int wornId = m.equipment[std::size_t(row)];
    const int current = rowValue(wornId > 0 ? m_context.kari.getBuki(wornId) : nullptr);
    std::vector<PageSelectItem> lines{{kTakeOff, ""}};
    // The null stands for the take-off line, which keeps item lines at the same index in both
    // lists.
    m_listItems.assign(1, nullptr);
    for (const auto& [id, count] : m_context.kari.getInventory()) {
        const Buki* item = m_context.kari.getBuki(id);
        // Unknown ids, other kinds and items this member may not wear stay out of both lists.
        if (item == nullptr || item->kind != rowKind(row) || !item->allowedMembers.contains(m.id)) continue;
        lines.push_back({statustext::format("%s %2d %s", statustext::padColumns(item->name, kNameColumns).c_str(),
                                            count, mark(rowValue(item), current)),
                         item->description});
        m_listItems.push_back(item);
    }
    PageSelectDialog& list = *m_page.getList();
    list.setItems(lines, 0, nullptr);
    list.frameOption = false;
    list.setPosition(kLayout.listX, kLayout.listY);
    list.cursor = 0;
    // A cursor beyond the new last line falls back to the first, as when the list shrank after a
    // change.
    if (cursor > 0 && cursor < int(lines.size())) list.cursor = cursor;
}

void EquipCl::openRow(int row) {
    if (!m_page.hasMember()) return;
    m_page.setRow(row);
    m_comparison.clear();
    if (row == kLookRow) {
        // In battle the look stays as it is; otherwise the character is made anew after the
        // switch.
        if (!m_context.kari.isInBattle()) {
            Mikata& m = member();
            m.alternateLook = m.alternateLook ? 0 : 1;
            m_context.kari.createSpineChara(m.id);
        }
        return;
    }
    m_page.showList();
    fillList(0);
}

void EquipCl::equip(int line) {
    if (line < 0 || line >= int(m_listItems.size())) return;
    const int newId = line == 0 ? Mikata::kNoEquipment : m_listItems[std::size_t(line)]->id;
    // Read before the change, which may overwrite the slot; the message below needs the item that
    // was worn.
    const int worn = member().equipment[std::size_t(getRow())];
    if (m_context.kari.changeEquipment(member(), getRow(), newId) == Kari::EquipResult::InventoryFull) {
        // The player is told that the item taken off did not fit back.
        const Buki* item = m_context.kari.getBuki(worn);
        const std::string text = (item ? item->name : std::string("装備")) + kNoRoomText;
        if (m_context.scene) m_context.scene->showInfo(text.c_str());
    }
    fillList(line);
}

std::string EquipCl::comparisonText(const Buki& item) const {
    std::string text = item.name + "(";
    for (const ValueLabel& v : kCompared) {
        const int value = statOf(item.bonus, v.stat);
        if (value != 0) text += statustext::format("%s%d", v.label, value);
    }
    text += ")\n";
    const int wornId = member().equipment[std::size_t(getRow())];
    const Buki* worn = wornId > 0 ? m_context.kari.getBuki(wornId) : nullptr;
    int entries = 0;
    for (const ValueLabel& v : kCompared) {
        const int d = statOf(item.bonus, v.stat) - (worn ? statOf(worn->bonus, v.stat) : 0);
        if (d == 0) continue;
        // Both forms fill three places after the label: +5 gives "+ 5" and -5 gives " -5".
        text += statustext::format(d > 0 ? "%s+%2d" : "%s%3d", v.label, d);
        // Two differences share a line; with attack +5, defence -3 and magic +2 the break follows
        // defence. After ＭＰ, the last label, no break is added.
        if (++entries % 2 == 0 && v.stat != Stat::Mp) text += "\n";
    }
    return text;
}

void EquipCl::onCursor(PageSelectDialog*, int, int newIndex) {
    // Cleared first, so the take-off line shows no comparison.
    m_comparison.clear();
    if (newIndex > 0 && newIndex < int(m_listItems.size()) && m_listItems[std::size_t(newIndex)])
        m_comparison = comparisonText(*m_listItems[std::size_t(newIndex)]);
}

void EquipCl::draw() { m_page.draw(true, m_comparison.c_str()); }
