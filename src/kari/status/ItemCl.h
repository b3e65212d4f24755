#pragma once
// The item page: the usable items of the inventory (healing, curing and
// reviving) on the left, the members with their figures on the right. An item
// for one member asks for the member; using it changes HP, MP or ailments,
// takes one from the inventory and asks the battle for the member's effect.
#include <memory>
#include <vector>

#include "graphics/WindowImageDraw.h"
#include "kari/status/PartyPanels.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class Item;
class Kari;
class Mikata;
class PageSelectDialog;
class SpineChara;

class ItemCl : public StatusPart::SubPart {
public:
    static constexpr int kMaxMembers = PartyPanels::kMaxMembers;
    static constexpr int kNameColumns = 18;
    enum Effect : int { HealEffect = 6, CureEffect = 7, ReviveEffect = 8 };

    explicit ItemCl(const StatusContext& context);
    ~ItemCl() override;

    int open() override;
    void close() override;
    int update() override;
    void draw() override;

    // Uses the item on the member (whose character is chara, null when it has
    // none); true when it took effect, and then the effect is queued.
    static bool useItem(Kari& kari, const Item& item, Mikata& member, SpineChara* chara);
    // Decides list line i as the list would.
    void decide(int line);
    // Uses the pending item on the target member.
    void useOnTarget();

    int getTarget() const { return m_target; }
    const Item* getPending() const { return m_pending; }
    PageSelectDialog* getList() const { return m_list.get(); }
    const std::vector<const Item*>& getListItems() const { return m_listItems; }
    void setTarget(int target);

private:
    void buildList();
    void layoutFrames();
    void placeSprites();
    int memberCount() const { return m_panels.count(); }
    SpineChara* charaOf(const Mikata& member) const;

    StatusContext m_context;
    WindowImageDraw m_frames{m_context.gui.graphic, "window_item.png"};
    PartyPanels m_panels;
    std::unique_ptr<PageSelectDialog> m_list;
    std::vector<const Item*> m_listItems;
    int m_target = -1;
    const Item* m_pending = nullptr;
};
