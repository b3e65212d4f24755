#pragma once
// The shop, pushed over the school hub: categories on the left, a buy list of
// the stock level's items or a sell list of the inventory, quantities set with
// plus and minus, a money panel, one confirmation to settle, and for a weapon
// under the cursor what each party member would gain or lose by wearing it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ScenePart.h"
#include "gui/GuiContext.h"
#include "gui/PageSelectListener.h"
#include "kari/MasterTable.h"
#include "kari/town/ShopCart.h"
#include "kari/town/TownPicture.h"

class Buki;
class FreeTypeTexture;
class Item;
class Kari;
class Mikata;
class PageSelectDialog;
class SceneBase;
class TexturePacker;
class YesNoDialog;

struct ShopCategory {
    enum Kind : int { Buy = 0, Sell = 1 };
    int kind = Buy;  // any other kind is listed but does nothing
    std::string caption;
    std::vector<int> itemIds;
};

class RPGShopPart : public ScenePart, public PageSelectListener {
public:
    static constexpr int kListX = 245, kListY = 60;
    static constexpr int kCategoryX = 25, kCategoryY = 60;
    static constexpr int kListRows = 26, kListWidth = 380, kRowHeight = 21;
    static constexpr int kButtonSize = 21;
    static constexpr int kMinusOffset = 66;
    static constexpr int kComparePitch = 180;

    RPGShopPart(const GuiContext& gui, SceneBase* scene, Kari* kari);
    ~RPGShopPart() override;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;

    void onCursor(PageSelectDialog* dialog, int oldIndex, int newIndex) override;
    void onUpdateItem(PageSelectDialog* dialog, int x, int y, int row, int page, int rowsPerPage) override;
    void onDrawItem(PageSelectDialog* dialog, int x, int y, int row, int column, int page, int rowsPerPage,
                    FreeTypeTexture* surface) override;

    // The categories of "shop.csv" rows at the stock level, in file order.
    static std::vector<ShopCategory> readShopList(const CsvRows& rows, int stockLevel);
    // Each party member's text for the weapon: what wearing it instead changes.
    static std::map<const Mikata*, std::string> makeCompare(const Kari& kari, const Buki& weapon);

    // For tests and the hub: the state of a visit.
    const std::vector<ShopCategory>& getCategories() const { return m_categories; }
    const ShopCategory* getActive() const { return m_active; }
    ShopCart& getCart() { return m_cart; }
    const std::map<const Mikata*, std::string>& getCompare() const { return m_compare; }
    PageSelectDialog* getBuyList() const { return m_buyList.get(); }
    PageSelectDialog* getSellList() const { return m_sellList.get(); }
    PageSelectDialog* getCategoryList() const { return m_categoryList.get(); }
    bool isConfirmOpen() const;

private:
    void loadShopList();
    void openCategoryMenu();
    void openBuyList();
    void openSellList();
    void rebuildActiveList();
    void updateInput();
    bool updateOpenList(PageSelectDialog& list, bool buying);
    void updateCategoryList();
    bool askCheckout();
    void settle(bool yes);
    bool changeCount(const Item& item, int delta, bool buying);
    void refreshEnabled();
    const Item* itemAt(PageSelectDialog* dialog, int index) const;
    void drawMoney();
    void drawCompare();
    void playClick();

    GuiContext m_gui;
    SceneBase* m_scene;
    Kari* m_kari;
    std::unique_ptr<YesNoDialog> m_confirm;
    FreeTypeTexture* m_text = nullptr;
    std::unique_ptr<TexturePacker> m_sheet;
    std::unique_ptr<PageSelectDialog> m_sellList;
    std::unique_ptr<PageSelectDialog> m_buyList;
    std::unique_ptr<PageSelectDialog> m_categoryList;
    TownPicture m_digits, m_plus, m_minus;
    const ShopCategory* m_active = nullptr;
    std::vector<ShopCategory> m_categories;
    TownPicture m_background, m_shopBackground;
    ShopCart m_cart;
    std::map<const Mikata*, std::string> m_compare;
};
