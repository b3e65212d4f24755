// The equipment page: the marks against what is worn, wearing and taking off
// items through the inventory, the comparison text and the rows and members.
#include "gui/PageSelectDialog.h"
#include "kari/status/EquipCl.h"
#include "status_world.h"

namespace statustest {
namespace {

constexpr int kShortSword = 100, kLongSword = 101, kOakStaff = 110, kRing = 300;

class EquipTabTest : public StatusWorld {
protected:
    void SetUp() override {
        StatusWorld::SetUp();
        party({1, 2, 3});
    }
    // Opens the menu on this tab, outside battle.
    EquipCl& page() { return openOn<EquipCl>("icon_equip1"); }
    Mikata& first() { return *kari().getParty()[0]; }
    // Worn items count through bonus, so the sum is what changes with the equipment.
    int attack(const Mikata& m) { return m.attack + statOf(m.bonus, Stat::Attack); }
};

TEST_F(EquipTabTest, MarksCompareWithTheWornValue) {
    // The offered value comes first, the worn one second.
    EXPECT_STREQ(EquipCl::mark(7, 6), "↑");
    EXPECT_STREQ(EquipCl::mark(6, 6), "＝");
    EXPECT_STREQ(EquipCl::mark(5, 6), "↓");
    EXPECT_STREQ(EquipCl::mark(1, 0), "↑");  // an empty slot compares against 0
}

TEST_F(EquipTabTest, TheWeaponListOffersOnlyWhatTheMemberMayWearThere) {
    kari().addItem(kLongSword, 1);
    kari().addItem(kOakStaff, 2);  // a weapon the first adventurer may not wear
    kari().addItem(kRing, 1);      // an accessory
    kari().addItem(kShortSword, 1);
    EquipCl& equip = page();
    equip.openRow(0);
    ASSERT_TRUE(equip.isListMode());
    const auto& items = equip.getListItems();
    // The line for taking off, which has no item, and two swords. The staff fails on the member
    // and the ring on the slot. The short sword comes first although it was added last.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], nullptr);
    EXPECT_EQ(items[1]->id, kShortSword);
    EXPECT_EQ(items[2]->id, kLongSword);
    const auto& lines = equip.getList()->items;
    EXPECT_EQ(lines[0].text, "装備を外す");
    // Equal to the worn short sword, then better.
    EXPECT_NE(lines[1].text.find(" 1 ＝"), std::string::npos) << lines[1].text;
    EXPECT_NE(lines[2].text.find(" 1 ↑"), std::string::npos) << lines[2].text;
    EXPECT_EQ(lines[1].text.size(), lines[2].text.size());  // names padded to one width
}

TEST_F(EquipTabTest, EquippingMovesOneItemEachWayAndChangesTheAttack) {
    kari().addItem(kLongSword, 1);
    EquipCl& equip = page();
    const int before = attack(first());
    pressKey(DIK_Z);  // the weapon row's list
    ASSERT_TRUE(equip.isListMode());
    // The cursor starts on the take-off line; one step down is the long sword.
    pressKey(DIK_DOWN);
    EXPECT_FALSE(equip.getComparison().empty());
    pressKey(DIK_Z);
    EXPECT_EQ(first().equipment[0], kLongSword);
    // The long sword's 14 replaces the short sword's 6.
    EXPECT_EQ(attack(first()), before + 14 - 6);
    EXPECT_FALSE(kari().hasItem(kLongSword));  // the last one left the list
    EXPECT_EQ(kari().getItemCount(kShortSword), 1);
    // The list is rebuilt after the exchange: the short sword, now back in the inventory, takes
    // the long sword's line, and the cursor stays there.
    ASSERT_EQ(equip.getListItems().size(), 2u);
    EXPECT_EQ(equip.getListItems()[1]->id, kShortSword);
    EXPECT_EQ(equip.getList()->cursor, 1);
}

TEST_F(EquipTabTest, TakingOffAnEmptySlotChangesNothing) {
    EquipCl& equip = page();
    equip.openRow(2);
    // A copy, so it can be compared after the call.
    const auto inventory = kari().getInventory();
    equip.equip(0);
    EXPECT_EQ(first().equipment[2], Mikata::kNoEquipment);
    EXPECT_EQ(kari().getInventory(), inventory);
    equip.openRow(0);
    equip.equip(0);
    EXPECT_EQ(first().equipment[0], Mikata::kNoEquipment);
    EXPECT_EQ(kari().getItemCount(kShortSword), 1);
}

TEST_F(EquipTabTest, TakingOffIntoAFullInventoryTellsThePlayer) {
    // 30 is the most the inventory holds of one item.
    kari().addItem(kShortSword, 30);
    EquipCl& equip = page();
    equip.openRow(0);
    scene.calls.clear();
    // The slot is emptied even though the sword finds no room: the count stays at 30 and the
    // player gets a notice.
    equip.equip(0);
    EXPECT_EQ(first().equipment[0], Mikata::kNoEquipment);
    EXPECT_EQ(kari().getItemCount(kShortSword), 30);
    ASSERT_EQ(scene.calls.size(), 1u);
    EXPECT_EQ(scene.calls[0].rfind("showInfo " + kari().getBuki(kShortSword)->name, 0), 0u) << scene.calls[0];
    // With room in the inventory nothing is said.
    kari().removeItem(kShortSword, 1);
    equip.openRow(0);
    // 29 swords are left: wearing one makes 28, and taking it off returns to 29 without a notice.
    equip.equip(1);
    equip.equip(0);
    EXPECT_EQ(scene.calls.size(), 1u);
}

TEST_F(EquipTabTest, ComparisonListsValuesAndDifferences) {
    kari().addItem(kRing, 1);
    EquipCl& equip = page();
    equip.openRow(2);  // an empty accessory slot: the differences are the ring's own values
    EXPECT_EQ(equip.comparisonText(*kari().getBuki(kRing)), "力の指輪(攻撃5)\n攻撃+ 5");
    equip.openRow(0);  // against the worn short sword
    // 14 - 6 = 8.
    EXPECT_EQ(equip.comparisonText(*kari().getBuki(kLongSword)), "ロングソード(攻撃14)\n攻撃+ 8");
    // Attack falls by 2 - 6 = -4. Magic and MP rise by the full 5, as the sword gives neither, and
    // the third difference goes on a new line.
    EXPECT_EQ(equip.comparisonText(*kari().getBuki(kOakStaff)), "樫の杖(攻撃2魔力5ＭＰ5)\n攻撃 -4魔力+ 5\nＭＰ+ 5");
}

TEST_F(EquipTabTest, RowsAndMembersWrapAndBLeavesTheListFirst) {
    EquipCl& equip = page();
    // Up from row 0 wraps to the look row, and left from the first member wraps to the third.
    pressKey(DIK_UP);
    EXPECT_EQ(equip.getRow(), EquipCl::kLookRow);
    pressKey(DIK_DOWN);
    EXPECT_EQ(equip.getRow(), 0);
    pressKey(DIK_LEFT);
    EXPECT_EQ(equip.getMemberIndex(), 2);
    EXPECT_EQ(spriteAt("equip_waku"), std::make_pair(360, 370));
    EXPECT_EQ(spriteAt("face_sora"), std::make_pair(110, 25));
    pressKey(DIK_Z);
    EXPECT_TRUE(equip.isListMode());
    // 0 means the menu stays open and only the list was left; the second press gives 1 and closes
    // the menu.
    EXPECT_EQ(pressKey(DIK_X), 0);
    EXPECT_FALSE(equip.isListMode());
    EXPECT_EQ(pressKey(DIK_X), 1);
}

TEST_F(EquipTabTest, SmallFacesStandOnTheHighlightAndPickTheMember) {
    EquipCl& equip = page();
    const auto& faces = equip.getFaceButtons();
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[1]->x, 260);
    // The bottom edge is checked, so it holds for a face of any height.
    EXPECT_EQ(faces[1]->y + faces[1]->getHeight(), 370 + 112 - 16);
    click(faces[1]->x + 5, faces[1]->y + 5);
    part->update();
    EXPECT_EQ(equip.getMemberIndex(), 1);
}

TEST_F(EquipTabTest, TheLookRowTogglesOutsideBattleOnly) {
    EquipCl& equip = page();
    // This row has no list; opening it flips the look at once.
    equip.openRow(EquipCl::kLookRow);
    EXPECT_EQ(first().alternateLook, 1);
    EXPECT_FALSE(equip.isListMode());
    equip.openRow(EquipCl::kLookRow);
    EXPECT_EQ(first().alternateLook, 0);
    EquipCl& inBattle = openOn<EquipCl>("icon_equip1", true);
    inBattle.openRow(EquipCl::kLookRow);
    EXPECT_EQ(first().alternateLook, 0);
}

TEST_F(EquipTabTest, TheRowHighlightIsDrawnAtTheRow) {
    EquipCl& equip = page();
    pressKey(DIK_DOWN);
    // Drops the draws made so far, so the rectangle must come from the draw below.
    device().draws.clear();
    part->draw();
    EXPECT_TRUE(hasRect(420, 255, 220, 24, 0x404080FFu)) << "fill alpha 64 at the first frame of a row";
    (void)equip;
}

}  // namespace
}  // namespace statustest
