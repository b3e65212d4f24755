/*
 * Lists the inventory items that heal, cure or revive and applies a chosen one to a party member.
 * open creates the list, which has to exist before update, decide or draw run, and close drops it.
 * Input has two modes split by m_target: below zero the list takes it, otherwise keys and pointer
 * pick the member for m_pending. decide either enters that second mode or uses the item at once,
 * and useOnTarget applies the pending one. Both go through useItem, take one item away only on
 * success, and rebuild the list to match.
 */
#include "kari/status/ItemCl.h"

#include <algorithm>

#include "graphics/FreeTypeTexture.h"
#include "gui/PageSelectDialog.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/status/StatusText.h"

namespace {

constexpr int kListRows = 22, kListColumn = 230, kListRowHeight = 21, kListTexture = 256;
constexpr int kListX = 100, kListY = 45;
constexpr int kPanelX = 400, kLabelsX = 550, kFiguresX = 600;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kAllAilments = 1 | 2 | 4;

// buildList leaves out whatever fails this test, so a new usable type has to be added here as well
// as in useItem's switch.
bool isUsable(const Item& item) {
    return item.type == Item::kHeal || item.type == Item::kCure || item.type == Item::kRevive;
}

// HP and MP are restored independently, each only when it is below its maximum and the item has a
// value for it. With HP 80 of 100 and value1 50, the sum of 130 is capped at 100. False means
// neither changed, and the item is then not spent.
bool heal(const Item& item, Mikata& member) {
    bool applied = false;
    if (member.hp < member.fullHp() && item.value1 != 0) {
        member.hp = std::min(member.hp + item.value1, member.fullHp());
        applied = true;
    }
    if (member.mp < member.fullMp() && item.value2 != 0) {
        member.mp = std::min(member.mp + item.value2, member.fullMp());
        applied = true;
    }
    return applied;
}

// value1 is a mask of ailment bits, and one bit in common with the status is enough. With status 5
// and value1 3, bit 1 matches and status becomes 4. value2 is added to HP, capped at full, but
// only when an ailment matched.
bool cure(const Item& item, Mikata& member, SpineChara* chara) {
    if (chara == nullptr || (chara->status & item.value1) == 0) return false;
    chara->status &= ~(item.value1 & kAllAilments);
    member.hp = std::min(member.hp + item.value2, member.fullHp());
    return true;
}

// Works only on a character in the Fainted state. HP is set to value1, capped at full, rather than
// added to, and all status bits are dropped.
bool revive(const Item& item, Mikata& member, SpineChara* chara) {
    if (chara == nullptr || chara->state != SpineChara::Fainted) return false;
    chara->resetAction();
    chara->status = 0;
    member.hp = std::min(item.value1, member.fullHp());
    return true;
}

}  // namespace

ItemCl::ItemCl(const StatusContext& context) : m_context(context), m_panels(context, kPanelX, kLabelsX, kFiguresX) {}

ItemCl::~ItemCl() { close(); }

SpineChara* ItemCl::charaOf(const Mikata& member) const { return m_context.kari.getSpineChara(member.id); }

// Changes the member and queues the effect under the member's id, but leaves the inventory alone:
// the caller removes the item when this returns true.
bool ItemCl::useItem(Kari& kari, const Item& item, Mikata& member, SpineChara* chara) {
    bool used = false;
    int effect = 0;
    switch (item.type) {
        case Item::kHeal:
            used = heal(item, member);
            effect = HealEffect;
            break;
        case Item::kCure:
            used = cure(item, member, chara);
            effect = CureEffect;
            break;
        case Item::kRevive:
            used = revive(item, member, chara);
            effect = ReviveEffect;
            break;
        default:
            break;
    }
    if (used) kari.getEffectRequests().push_back({member.id, effect});
    return used;
}

int ItemCl::open() {
    m_list = std::make_unique<PageSelectDialog>(m_context.gui, kListRows, kListColumn, kListRowHeight, kListTexture);
    // Reset before layoutFrames and buildList, which both read m_target.
    m_target = -1;
    m_pending = nullptr;
    layoutFrames();
    placeSprites();
    buildList();
    return 0;
}

void ItemCl::close() {
    m_list.reset();
    m_listItems.clear();
    m_target = -1;
    m_pending = nullptr;
}

void ItemCl::layoutFrames() {
    auto& vertices = m_frames.getVertices();
    vertices.clear();
    m_frames.layout(vertices, 100, 15, 250, 500, kWhite);
    m_panels.layoutFrames(m_frames, m_target);
}

void ItemCl::placeSprites() {
    m_context.sheet->clearImages();
    m_panels.placeSprites();
}

void ItemCl::buildList() {
    // The cursor is saved before the refill and put back if its line still exists. Cursor 4 stays
    // with five lines left, but goes to 0 with four.
    const int keep = m_list->cursor;
    std::vector<PageSelectItem> lines;
    m_listItems.clear();
    for (const auto& [id, count] : m_context.kari.getInventory()) {
        const Item* item = m_context.kari.getItem(id);
        // Skipped entries are missing from lines and m_listItems alike, so one index names the
        // same item in both; decide relies on this.
        if (item == nullptr || !isUsable(*item)) continue;
        lines.push_back({statustext::format("%s %2d", statustext::padColumns(item->name, kNameColumns).c_str(), count),
                         item->description});
        m_listItems.push_back(item);
    }
    m_list->setItems(lines, 0, nullptr);
    m_list->frameOption = false;
    m_list->cancelOption = false;
    m_list->setPosition(kListX, kListY);
    m_list->focus = m_target < 0;
    m_list->cursor = keep >= 0 && keep < int(lines.size()) ? keep : 0;
}

void ItemCl::setTarget(int target) {
    m_target = target;
    layoutFrames();
}

void ItemCl::decide(int line) {
    if (line < 0 || line >= int(m_listItems.size())) return;
    const Item* item = m_listItems[std::size_t(line)];
    if (item->target == 0) {
        // This points at the item itself, not into m_listItems, so it outlives the clearing in
        // buildList below.
        m_pending = item;
        setTarget(0);
    } else {
        // An item meant for no chosen member acts on the leader, the one
        // member every such item can reach.
        Mikata& leader = *m_context.kari.getParty()[0];
        if (useItem(m_context.kari, *item, leader, charaOf(leader))) m_context.kari.removeItem(item->id, 1);
    }
    buildList();
    m_list->cursor = line < int(m_list->items.size()) ? line : m_list->cursor;
}

void ItemCl::useOnTarget() {
    if (m_pending == nullptr || m_target < 0 || m_target >= memberCount()) return;
    Mikata& member = *m_context.kari.getParty()[std::size_t(m_target)];
    if (!useItem(m_context.kari, *m_pending, member, charaOf(member))) return;
    const int id = m_pending->id;
    m_context.kari.removeItem(id, 1);
    // While some are left the item stays pending and can be used again, on this member or another.
    // After the last one, setTarget(-1) has to come before buildList, which then gives the list
    // its focus back.
    if (!m_context.kari.hasItem(id)) {
        m_pending = nullptr;
        setTarget(-1);
    }
    buildList();
}

int ItemCl::update() {
    InputDevice& in = m_context.gui.input;
    if (m_target < 0) {
        if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) return 1;
    } else if (in.checkA() == BUTTON_RELEASED) {
        useOnTarget();
        return 0;
    } else if (in.checkB() == BUTTON_RELEASED) {
        m_pending = nullptr;
        setTarget(-1);
        // Cancelling does not rebuild the list, so the focus is returned by hand.
        m_list->focus = true;
        return 0;
    } else if (in.checkUp() == BUTTON_RELEASED) {
        // Adding the count first keeps the modulo from going negative: from member 0 of 4, (0 + 4
        // - 1) % 4 gives 3.
        setTarget((m_target + memberCount() - 1) % memberCount());
        return 0;
    } else if (in.checkDown() == BUTTON_RELEASED) {
        setTarget((m_target + 1) % memberCount());
        return 0;
    } else if (const int k = m_panels.panelUnderPointer(); k >= 0) {
        if (k != m_target) setTarget(k);
        if (in.mouseLeft == BUTTON_RELEASED) {
            useOnTarget();
            return 0;
        }
    }
    if (m_target < 0 && m_list->shown) {
        int result = m_list->updateMouse();
        if (result == PageSelectDialog::RESULT_NONE) result = m_list->updateKey();
        if (result == PageSelectDialog::RESULT_DECIDED) {
            decide(m_list->cursor);
            return 0;
        }
    }
    return in.mouseRight == BUTTON_RELEASED ? 1 : 0;
}

void ItemCl::draw() {
    m_frames.draw();
    m_context.sheet->draw();
    m_panels.drawFigures();
    if (m_context.text) {
        if (m_target >= 0 && m_pending)
            m_context.text->addString(100, 600, statustext::format("%sを使用します", m_pending->name.c_str()).c_str(),
                                      0, kWhite);
        m_context.text->draw();
    }
    m_list->draw();
}
