// The item page: which items are listed, the use rules of healing, curing
// and reviving items, the member choice and what one use costs.
#include "gui/PageSelectDialog.h"
#include "kari/SpineChara.h"
#include "kari/spine_fixture.h"
#include "kari/status/ItemCl.h"
#include "status_world.h"

namespace statustest {
namespace {

// Tests the item page on two levels. useItem alone decides whether an item acts on a member,
// changes HP, MP or ailments and queues an effect request; the page lists the items, lets a member
// be chosen and takes one item away for each use that worked. Ailments and fainting live in the
// SpineChara handed over with the member, and the tests without one pass null. The constants are
// item ids.
constexpr int kPotion = 1, kEther = 3, kAntidote = 20, kUnseal = 22, kRevive = 26, kMoss = 34, kShortSword = 100;

// Answers a character's calls to its surroundings with nothing, so one can be built without a
// battle around it.
class NoOuter : public OuterSpineChara {
public:
    const Action* getAction(const std::string&, int) override { return nullptr; }
    void startEffect(int, int, int) override {}
    void playVoice(const std::string&, const std::string&) override {}
    void playSound(const std::string&) override {}
};

class ItemTabTest : public StatusWorld {
protected:
    void SetUp() override {
        StatusWorld::SetUp();
        party({1, 2, 3});
    }
    // k is the place in the party, not the adventurer's id: member(0) is adventurer 1.
    Mikata& member(int k) { return *kari().getParty()[std::size_t(k)]; }
    const Item& item(int id) { return *kari().getItem(id); }
    // Builds a character from a small skeleton, with every motion it is given mapped to "wave".
    std::unique_ptr<SpineChara> chara() {
        spinetest::writeCharacter(env, "doll", spinetest::skeletonJson());
        const std::string ini = "[doll]\n_defskel=doll\n_wait=wave\n_run=wave\n_walk=wave\n_jump=wave\n";
        world->data.write("spine.ini", ini);
        // Settings read earlier are dropped so that the new spine.ini counts, and dropped again
        // below so that this one does not stay behind for other tests.
        SpineChara::forgetSettings();
        auto c = std::make_unique<SpineChara>(env.graphics(), env.layer(), &outer, "doll", 0);
        SpineChara::forgetSettings();
        return c;
    }
    // Characters get its address, so it belongs to the fixture and outlives those made inside a
    // test.
    NoOuter outer;
};

TEST_F(ItemTabTest, OnlyHealingCuringAndRevivingItemsAreListed) {
    kari().addItem(kMoss, 2);
    kari().addItem(kShortSword, 1);
    ItemCl& page = openOn<ItemCl>("icon_item1");
    EXPECT_TRUE(page.getListItems().empty());
    kari().addItem(kRevive, 3);
    kari().addItem(kPotion, 12);
    // The page is closed and opened again so that its list takes in the items just added.
    page.close();
    page.open();
    ASSERT_EQ(page.getListItems().size(), 2u);
    EXPECT_EQ(page.getListItems()[0]->id, kPotion);
    EXPECT_EQ(page.getList()->items[0].text, "ポーション　　　　 12");
    EXPECT_EQ(page.getList()->items[1].second, item(kRevive).description);
}

TEST_F(ItemTabTest, HealingNeedsSomethingToHeal) {
    Mikata& m = member(0);
    m.hp = m.fullHp();
    m.mp = m.fullMp();
    auto& requests = kari().getEffectRequests();
    // At full HP and MP a use is refused and queues no request.
    EXPECT_FALSE(ItemCl::useItem(kari(), item(kPotion), m, nullptr));
    EXPECT_FALSE(ItemCl::useItem(kari(), item(kEther), m, nullptr));
    EXPECT_TRUE(requests.empty());
    m.hp = 10;
    EXPECT_TRUE(ItemCl::useItem(kari(), item(kPotion), m, nullptr));
    // The potion gives 60: 10 becomes 70, or the member's maximum if that is lower.
    EXPECT_EQ(m.hp, std::min(70, m.fullHp()));
    m.hp = m.fullHp() - 5;
    EXPECT_TRUE(ItemCl::useItem(kari(), item(kPotion), m, nullptr));
    EXPECT_EQ(m.hp, m.fullHp());
    // One request for each use that worked, none for the two refused.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].adventurerId, 1);
    EXPECT_EQ(requests[1].kind, 6);
}

TEST_F(ItemTabTest, CuringRemovesOnlyTheAilmentsTheMemberHas) {
    auto c = chara();
    Mikata& m = member(1);
    // Low enough for the HP that the seal cure restores to show.
    m.hp = 1;
    const struct {
        int ailments;
        int itemId;
        bool used;
        int left;
    } cases[] = {
        {0, kAntidote, false, 0},    {2, kAntidote, false, 2}, {1, kAntidote, true, 0},
        {1 | 2, kAntidote, true, 2}, {4, kUnseal, true, 0},    {1 | 2, kUnseal, false, 1 | 2},
    };
    // Ailments are bits: the antidote clears only 1 and the seal cure only 4. With 1 | 2 the
    // antidote leaves 2, while the seal cure finds nothing to do and is refused.
    for (const auto& k : cases) {
        c->status = k.ailments;
        EXPECT_EQ(ItemCl::useItem(kari(), item(k.itemId), m, c.get()), k.used) << k.ailments << " " << k.itemId;
        EXPECT_EQ(c->status, k.left) << k.ailments << " " << k.itemId;
    }
    // 1 + 10: of the two tries with the seal cure one worked, and the antidote gives no HP.
    EXPECT_EQ(m.hp, 11);  // the seal cure restores 10 HP
    EXPECT_EQ(kari().getEffectRequests().back().kind, 7);
}

TEST_F(ItemTabTest, RevivingWorksOnAFaintedMemberOnly) {
    auto c = chara();
    Mikata& m = member(2);
    m.hp = 0;
    // The state decides, not the HP: with 0 HP but not fainted the item is refused, and so it is
    // without a character.
    c->state = SpineChara::Free;
    EXPECT_FALSE(ItemCl::useItem(kari(), item(kRevive), m, c.get()));
    EXPECT_FALSE(ItemCl::useItem(kari(), item(kRevive), m, nullptr));
    c->state = SpineChara::Fainted;
    c->status = 1 | 4;
    EXPECT_TRUE(ItemCl::useItem(kari(), item(kRevive), m, c.get()));
    EXPECT_EQ(c->state, SpineChara::Free);
    // Reviving clears the ailments as well.
    EXPECT_EQ(c->status, 0);
    EXPECT_EQ(m.hp, std::min(50, m.fullHp()));
    EXPECT_EQ(kari().getEffectRequests().back().kind, 8);
}

TEST_F(ItemTabTest, ChoosingAMemberUsesOneItemAndTheLastEndsTheChoice) {
    kari().addItem(kPotion, 2);
    member(0).hp = member(0).fullHp();
    member(1).hp = 1;
    member(2).hp = 1;
    ItemCl& page = openOn<ItemCl>("icon_item1");
    pressKey(DIK_Z);
    EXPECT_EQ(page.getTarget(), 0);  // the leader first
    EXPECT_EQ(page.getPending()->id, kPotion);
    pressKey(DIK_Z);  // the leader is at full HP: nothing used, still choosing
    EXPECT_EQ(kari().getItemCount(kPotion), 2);
    EXPECT_EQ(page.getTarget(), 0);
    pressKey(DIK_DOWN);
    pressKey(DIK_Z);
    // One potion is left, so the page goes on choosing with the same member selected.
    EXPECT_EQ(kari().getItemCount(kPotion), 1);
    EXPECT_EQ(page.getTarget(), 1);
    // Panels are 160 high from y 15, so y 355 lies in the third. The click uses the potion at
    // once, and as it was the last, the choice ends with target -1.
    EXPECT_EQ(clickUpdate(600, 15 + 160 * 2 + 20), 0);  // the third panel
    EXPECT_FALSE(kari().hasItem(kPotion));
    EXPECT_EQ(page.getTarget(), -1);
    EXPECT_TRUE(page.getListItems().empty());
}

TEST_F(ItemTabTest, BReturnsToTheListAndTheRightButtonCloses) {
    kari().addItem(kPotion, 1);
    ItemCl& page = openOn<ItemCl>("icon_item1");
    pressKey(DIK_Z);
    ASSERT_EQ(page.getTarget(), 0);
    EXPECT_EQ(pressKey(DIK_X), 0);
    EXPECT_EQ(page.getTarget(), -1);
    EXPECT_TRUE(page.getList()->focus);
    // Back into the member choice, to show that the right button closes the menu even from there.
    pressKey(DIK_Z);
    testsupport::pushMouseButton(SDL_BUTTON_RIGHT, true, 700, 650);
    // Press and release need a frame each to be seen as a click.
    frame();
    testsupport::pushMouseButton(SDL_BUTTON_RIGHT, false, 700, 650);
    frame();
    EXPECT_EQ(part->update(), 1);
}

TEST_F(ItemTabTest, TheTargetPanelIsTinted) {
    kari().addItem(kPotion, 1);
    ItemCl& page = openOn<ItemCl>("icon_item1");
    page.decide(0);
    EXPECT_EQ(page.getTarget(), 0);
    // The second panel starts at 15 + 160 = 175; the third at 335, with its sprite 20 below that.
    EXPECT_EQ(spriteAt("small_kaede"), std::make_pair(400, 175));
    EXPECT_EQ(spriteAt("status_para2", 2), std::make_pair(550, 355));
}

}  // namespace
}  // namespace statustest
