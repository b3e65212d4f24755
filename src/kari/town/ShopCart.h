#pragma once
// The shop's two carts and their totals: what the player is about to buy or
// sell, within the gold held, the 30-per-item limit and the count held.
#include <map>

class Item;
class Kari;

class ShopCart {
public:
    static constexpr int kBuyPercent = 100;
    static constexpr int kSellPercent = 50;

    explicit ShopCart(Kari& kari) : m_kari(kari) {}

    int unitBuyPrice(const Item& item) const;
    int unitSellPrice(const Item& item) const;
    // One more (+1) or one fewer (-1) of the item in the buy cart; false when
    // nothing changed (no gold left for it, or the 30-per-item limit).
    bool addBuyCount(const Item& item, int delta);
    // The same for the sell cart, within the count held.
    bool addSellCount(const Item& item, int delta);
    // Whether one more of the item fits in the gold the buy cart leaves.
    bool canAfford(const Item& item) const;

    // Pays and takes the items; with too little gold nothing is bought.
    bool settleBuy();
    // Takes the gold (capped) and gives up the items.
    void settleSell();
    void clearBuy();
    void clearSell();

    int getBuyCount(int itemId) const;
    int getSellCount(int itemId) const;
    int getBuyTotal() const { return m_buyTotal; }
    int getSellTotal() const { return m_sellTotal; }
    const std::map<int, int>& getBuyCart() const { return m_buyCart; }
    const std::map<int, int>& getSellCart() const { return m_sellCart; }

private:
    Kari& m_kari;
    std::map<int, int> m_buyCart;
    std::map<int, int> m_sellCart;
    int m_buyTotal = 0;
    int m_sellTotal = 0;
};
