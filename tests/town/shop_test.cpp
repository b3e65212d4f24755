// The shop's carts and lists: the 30-per-item limit, the gold limit, checkout,
// selling within what is held, the stock of each episode and the weapon
// comparison.
#include <gtest/gtest.h>

#include "kari/town/RPGShopPart.h"
#include "kari/town/ShopCart.h"
#include "town/TownFixture.h"

using towntest::TownWorld;

namespace {

// Item 15 costs 15 so that halving it truncates.
const std::map<std::string, std::string> kShopTables = {
    {"item.csv",
     "1,薬,H,60,0,0,0,0,30,HP回復\n15,草,H,10,0,0,0,0,15,草\n100,剣,H,9,9,9,0,0,80,剣です\n"
     "101,大剣,H,0,0,0,0,0,300,大剣\n200,鎧,B,0,0,0,0,0,60,鎧\n300,指輪,B,0,0,0,0,0,500,指輪\n"
     "34,苔,K,0,0,1,0,0,10,苔\n805,毒除け,B,0,0,0,0,0,250,護符\n806,麻痺除け,B,0,0,0,0,0,250,護符\n"
     "807,封印除け,B,0,0,0,0,0,250,護符\n"},
    {"buki.csv",
     "100,剣,1,0,0,6,0,0,0,1#2\n101,大剣,1,5,0,14,-2,0,0,1\n200,鎧,2,10,0,0,6,0,2,1#2\n300,指輪,3,0,5,5,0,1,0,\n"
     "805,毒除け,3,0,0,0,1,0,1,1\n806,麻痺除け,3,0,0,0,1,0,1,1\n807,封印除け,3,0,0,0,1,0,1,1\n"},
};

// Returns a reference, so a missing id can only be recorded with EXPECT_NE; the ASSERT_ macros
// need a function that returns void. Pass only ids that have a row in the item.csv of kShopTables.
const Item& item(const Kari& kari, int id) {
    const Item* found = kari.getItem(id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

}  // namespace

// Potions start at 28 held, so the cart takes two and the third call leaves the count at 2. That
// call still returns true: the result does not tell whether the count moved, which is why the
// count is read as well.
TEST(ShopCart, AtMostThirtyOfAnItemCountingWhatIsHeld) {
    TownWorld world(kShopTables);
    Kari& kari = *world.kari;
    // Far more gold than the cart needs, so that the item limit is what stops the buying and not
    // the price.
    kari.addGold(10000);
    kari.addItem(1, 28);
    ShopCart cart(kari);
    EXPECT_TRUE(cart.addBuyCount(item(kari, 1), +1));
    EXPECT_TRUE(cart.addBuyCount(item(kari, 1), +1));
    EXPECT_TRUE(cart.addBuyCount(item(kari, 1), +1));  // at the limit: nothing more goes in
    EXPECT_EQ(cart.getBuyCount(1), 2);
    EXPECT_EQ(cart.getBuyTotal(), 60);
    kari.addItem(15, 30);
    // With 30 held and none in the cart the call returns false, unlike the third potion above,
    // where the cart already had some.
    EXPECT_FALSE(cart.addBuyCount(item(kari, 15), +1));
    EXPECT_EQ(cart.getBuyCount(15), 0);
    // Settling moves the cart into the held items and takes the price: 28 + 2 = 30 potions, 2 x 30
    // = 60 gold.
    ASSERT_TRUE(cart.settleBuy());
    EXPECT_EQ(kari.getItemCount(1), 30);
    EXPECT_EQ(kari.getGold(), 10000 - 60);
}

// The cart's total counts as spent before checkout. Three potions at 30 take 90 of the 100 gold,
// and a fourth would need 120.
TEST(ShopCart, TheGoldLimitRefusesOneUnitAtATime) {
    TownWorld world(kShopTables);
    Kari& kari = *world.kari;
    kari.addGold(100);
    ShopCart cart(kari);
    const Item& potion = item(kari, 1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cart.addBuyCount(potion, +1)) << i;
    // The purse still holds 100 here, so this is false only because canAfford subtracts the 90
    // already in the cart.
    EXPECT_FALSE(cart.canAfford(potion));
    EXPECT_FALSE(cart.addBuyCount(potion, +1));
    EXPECT_EQ(cart.getBuyTotal(), 90);
    EXPECT_TRUE(cart.canAfford(item(kari, 15)) == false);  // 10 gold left, the herb costs 15
    // Taking one potion out brings the total down to 60 and leaves 40 gold, enough for the herb at
    // 15.
    EXPECT_TRUE(cart.addBuyCount(potion, -1));
    EXPECT_TRUE(cart.canAfford(item(kari, 15)));
    EXPECT_FALSE(cart.addBuyCount(item(kari, 15), -1));  // nothing to take out
    // Gold spent elsewhere before checkout: nothing at all is bought.
    EXPECT_TRUE(cart.addBuyCount(potion, +1));
    // A negative amount takes gold away: 50 is left against a cart of 90. One potion would still
    // fit, but settleBuy must refuse the whole cart and leave both gold and items as they were.
    kari.addGold(-50);
    EXPECT_FALSE(cart.settleBuy());
    EXPECT_EQ(kari.getItemCount(1), 0);
    EXPECT_EQ(kari.getGold(), 50);
}

// Halving is done per unit and truncates: 15 / 2 = 7, so two herbs pay 14, where halving their
// joint price of 30 would give 15.
TEST(ShopCart, SellingPaysHalfWithinTheCountHeldAndTheGoldCap) {
    TownWorld world(kShopTables);
    Kari& kari = *world.kari;
    kari.addItem(15, 3);
    ShopCart cart(kari);
    EXPECT_EQ(cart.unitSellPrice(item(kari, 15)), 7);
    EXPECT_TRUE(cart.addSellCount(item(kari, 15), +1));
    EXPECT_TRUE(cart.addSellCount(item(kari, 15), +1));
    EXPECT_EQ(cart.getSellTotal(), 14);
    cart.addSellCount(item(kari, 15), +1);
    cart.addSellCount(item(kari, 15), +1);  // only three are held
    EXPECT_EQ(cart.getSellCount(15), 3);
    EXPECT_FALSE(cart.addSellCount(item(kari, 1), +1));  // not held at all
    EXPECT_EQ(cart.getSellTotal(), 21);
    // Adding the difference sets the purse to exactly 9999990, whatever it held. The sale of 21
    // would then reach 10000011, so the payment has to be cut at kMaxGold, while all three herbs
    // still go.
    kari.addGold(9999990 - kari.getGold());
    cart.settleSell();
    EXPECT_EQ(kari.getGold(), Kari::kMaxGold);
    EXPECT_EQ(kari.getItemCount(15), 0);
    EXPECT_EQ(cart.getSellTotal(), 0);
}

// Wearing one of the two swords takes it out of the held count, which leaves one to sell for 300 /
// 2 = 150. The sale must not touch the equipment slot.
TEST(ShopCart, AWornItemCannotBeSold) {
    TownWorld world(kShopTables);
    Kari& kari = *world.kari;
    Mikata* ann = kari.joinParty(1, 1);
    ASSERT_NE(ann, nullptr);
    kari.addItem(101, 2);
    // Stops the test on failure, since the counts below hold only when one sword is really worn.
    ASSERT_EQ(kari.changeEquipment(*ann, 0, 101), Kari::EquipResult::Changed);
    ShopCart cart(kari);
    EXPECT_TRUE(cart.addSellCount(item(kari, 101), +1));
    EXPECT_TRUE(cart.addSellCount(item(kari, 101), +1));  // the worn one stays out of the cart
    EXPECT_EQ(cart.getSellCount(101), 1);
    EXPECT_EQ(cart.getSellTotal(), 150);
    cart.settleSell();
    EXPECT_EQ(ann->equipment[0], 101);
    EXPECT_EQ(kari.getItemCount(101), 0);
    // Nothing held of what is worn: the sale adds nothing.
    EXPECT_FALSE(cart.addSellCount(item(kari, 101), +1));
    EXPECT_EQ(cart.getSellTotal(), 0);
}

TEST(ShopList, EachStockLevelTakesItsOwnRows) {
    // A row holds the stock level, the caption, the kind and the item ids joined by '#'. The row
    // with three fields is expected to be dropped, and the one of kind 5 to stay with an empty
    // item list.
    const CsvRows rows = {{"1", "道具", "0", "1#15"}, {"1", "売る", "1", ""}, {"2", "道具", "0", "1#15#100"},
                          {"2", "飾り", "5", "9"},    {"2", "短い", "0"},     {"3", "武器", "0", "101"}};
    const struct {
        int level;
        std::vector<std::string> captions;
    } cases[] = {{1, {"道具", "売る"}}, {2, {"道具", "飾り"}}, {3, {"武器"}}, {4, {}}};
    // Captions are compared in order, so the categories must keep the order of their rows. Level 4
    // has no rows and gives an empty list.
    for (const auto& c : cases) {
        const auto categories = RPGShopPart::readShopList(rows, c.level);
        std::vector<std::string> captions;
        for (const auto& category : categories) captions.push_back(category.caption);
        EXPECT_EQ(captions, c.captions) << c.level;
    }
    const auto two = RPGShopPart::readShopList(rows, 2);
    EXPECT_EQ(two[0].itemIds, (std::vector<int>{1, 15, 100}));
    EXPECT_TRUE(two[1].itemIds.empty());  // only a buy row lists items
    EXPECT_EQ(RPGShopPart::readShopList(rows, 1)[1].kind, ShopCategory::Sell);
}

TEST(ShopList, TheEpisodeSetsTheStockLevel) {
    // The index is the episode, so the loop's upper bound has to follow the length of this array.
    const int levels[] = {1, 1, 1, 2, 2, 3, 3};  // episodes 0 to 6
    for (int episode = 0; episode <= 6; ++episode) EXPECT_EQ(Gakuen::shopLevelFor(episode), levels[episode]) << episode;
}

// The text names the weapon worn now, then lists only the values that would change, each as new
// minus old. A member who cannot wear the weapon gets a fixed text instead.
TEST(ShopCompare, EachMemberSeesWhatTheWeaponChanges) {
    TownWorld world(kShopTables);
    Kari& kari = *world.kari;
    Mikata* ann = kari.joinParty(1, 1);  // wears the sword 100
    Mikata* bess = kari.joinParty(2, 1);
    Mikata* caro = kari.joinParty(3, 1);
    // The slots are written directly, so the expected texts do not depend on what joinParty puts
    // on.
    ann->equipment[0] = 100;
    bess->equipment[0] = Mikata::kNoEquipment;
    const auto compare = RPGShopPart::makeCompare(kari, *kari.getBuki(101));
    // From the buki.csv rows: attack 14 - 6 = +8, defence -2 - 0 = -2, HP 5 - 0 = +5. Each change
    // is padded to three characters, hence the blanks.
    EXPECT_EQ(compare.at(ann), "剣\n攻撃+ 8防御 -2\nＨＰ+ 5");
    EXPECT_EQ(compare.at(bess), "装備不可");
    EXPECT_EQ(compare.at(caro), "装備不可");
    const auto sword = RPGShopPart::makeCompare(kari, *kari.getBuki(100));
    // An empty slot counts as zero in every value, so the sword's whole attack of 6 shows as the
    // gain.
    EXPECT_EQ(sword.at(bess), "装備無し\n攻撃+ 6");
    EXPECT_EQ(sword.at(ann), "剣\n");  // the same sword changes nothing
}
