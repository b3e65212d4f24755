/*
 * Keeps a buy cart and a sell cart, each a map from item id to quantity with a running total in
 * gold. The add methods test a change against the player's gold and item counts, then alter the
 * map and its total together, so the two must never be changed apart. Nothing reaches the player's
 * gold or inventory until a settle method runs, which then empties its cart.
 */
#include "kari/town/ShopCart.h"

#include <algorithm>

#include "kari/Item.h"
#include "kari/Kari.h"

namespace {
int countIn(const std::map<int, int>& cart, int id) {
    const auto found = cart.find(id);
    return found != cart.end() ? found->second : 0;
}
}  // namespace

// Widened before multiplying, so a high price times the percentage can't overflow an int.
int ShopCart::unitBuyPrice(const Item& item) const {
    return static_cast<int>(static_cast<long long>(item.price) * kBuyPercent / 100);
}

// The division drops the fraction: at 50 percent an item priced 15 sells for 7.
int ShopCart::unitSellPrice(const Item& item) const {
    return static_cast<int>(static_cast<long long>(item.price) * kSellPercent / 100);
}

// Measures against the gold left after the cart: with 100 gold and a total of 70, a unit price of
// 30 fits and 31 does not.
bool ShopCart::canAfford(const Item& item) const {
    return static_cast<long long>(m_kari.getGold()) - m_buyTotal >= unitBuyPrice(item);
}

bool ShopCart::addBuyCount(const Item& item, int delta) {
    const int unit = unitBuyPrice(item);
    const int owned = m_kari.getItemCount(item.id);
    const auto inCart = m_buyCart.find(item.id);
    const int quantity = inCart != m_buyCart.end() ? inCart->second : 0;
    // An increase is cut down to the room left: with a limit of 30, 28 owned and 1 in the cart, +3
    // becomes +1.
    if (owned + quantity + delta > Kari::kMaxItemCount) delta = Kari::kMaxItemCount - owned - quantity;
    const bool affordable = static_cast<long long>(m_kari.getGold()) >= static_cast<long long>(m_buyTotal) + unit;
    if (inCart == m_buyCart.end()) {
        if (delta < 1 || !affordable) return false;
        m_buyCart[item.id] = delta;
    } else {
        // Taking out more than the cart holds is refused whole, not cut down. Taking out exactly
        // what it holds leaves an entry of 0.
        if (delta <= 0 && quantity < -delta) return false;
        if (delta > 0 && !affordable) return false;
        inCart->second += delta;
    }
    m_buyTotal += delta * unit;
    return true;
}

bool ShopCart::addSellCount(const Item& item, int delta) {
    const int available = m_kari.getItemCount(item.id);
    const auto inCart = m_sellCart.find(item.id);
    if (inCart == m_sellCart.end()) {
        // Only what is held can go in: an item worn or already sold adds nothing.
        delta = std::min(available, delta);
        if (delta < 1) return false;
        m_sellCart[item.id] = delta;
    } else {
        // With 5 held and 4 in the cart, +3 becomes +1.
        if (delta > 0 && inCart->second + delta > available) delta = available - inCart->second;
        if (delta < 0 && inCart->second < -delta) return false;
        inCart->second += delta;
    }
    m_sellTotal += static_cast<int>(static_cast<long long>(kSellPercent) * item.price * delta / 100);
    return true;
}

bool ShopCart::settleBuy() {
    // Tested before the first item is handed over, so a refusal leaves cart, gold and inventory as
    // they were.
    if (m_kari.getGold() < m_buyTotal) return false;
    for (const auto& [id, quantity] : m_buyCart) m_kari.addItem(id, quantity);
    m_kari.addGold(-m_buyTotal);
    clearBuy();
    return true;
}

void ShopCart::settleSell() {
    m_kari.addGold(m_sellTotal);
    for (const auto& [id, quantity] : m_sellCart) m_kari.removeItem(id, quantity);
    // Must come last, since it resets the total and the quantities used above.
    clearSell();
}

void ShopCart::clearBuy() {
    m_buyCart.clear();
    m_buyTotal = 0;
}

void ShopCart::clearSell() {
    m_sellCart.clear();
    m_sellTotal = 0;
}

int ShopCart::getBuyCount(int itemId) const { return countIn(m_buyCart, itemId); }
int ShopCart::getSellCount(int itemId) const { return countIn(m_sellCart, itemId); }
