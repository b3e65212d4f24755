/*
 * Runs a shop screen where the player fills a cart by raising and lowering counts in a buy or a
 * sell list, then confirms the sum. A category menu, read from shop.csv for the current shop
 * level, picks the list; m_active points at the chosen category and decides which list and cart
 * the rest of the code uses. Leaving a list, changing category or leaving the shop goes through
 * askCheckout, which opens a yes/no question while a total is pending; update passes the answer to
 * settle on a later frame. Beside the lists, the weapon under the cursor is compared with what
 * each party member wears. init must run before update and draw, and dispose releases what it set
 * up.
 */
#include "kari/town/RPGShopPart.h"

#include <algorithm>
#include <cstdio>

#include "core/FileManager.h"
#include "core/Logger.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/NumberDraw.h"
#include "gui/PageSelectDialog.h"
#include "gui/TexturePacker.h"
#include "gui/YesNoDialog.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"

namespace {
constexpr int kFontSize = 21;
constexpr int kTextTexture = 256;
constexpr int kListTexture = 512;
constexpr int kCategoryRows = 6, kCategoryWidth = 160;
constexpr int kQuestionFontSize = 18;
// Characters given to the three columns of a row, so that names, prices and counts line up from
// row to row.
constexpr int kNameWidth = 18, kPriceWidth = 10, kCountWidth = 4;
// Mouse areas of the plus and minus buttons: plus covers x to x + 17 and minus x + 63 to x + 80,
// both ends included.
constexpr int kHitWidth = 18, kMinusHitOffset = 63;
constexpr int kMoneyDigits = 7, kMoneyHeight = 27;
constexpr std::uint32_t kTint = 0xFFA0A0A0, kOutline = 0xFF000000, kWhite = 0xFFFFFFFF;
constexpr const char* kClick = "se1.wav";
constexpr const char* kLeave = "店から出る";

// The row text: name, unit price and the count held, in fixed widths.
std::string rowText(const Item& item, int unitPrice, int held) {
    std::string name = item.name;
    padText(name, kNameWidth, false);
    std::string price;
    intToGroupedText(unitPrice, price, true);
    padText(price, kPriceWidth, true);
    std::string count;
    intToText(held, count, true);
    padText(count, kCountWidth, true);
    return name + price + "Ｇ" + count + "所持";
}

// A difference as the comparison shows it: "+ n" for a gain, "-n" for a loss.
std::string difference(const char* label, int value) {
    // Both formats give a number part three characters wide for values of up to two digits: 7
    // becomes "+ 7", -3 becomes " -3" and -12 becomes "-12". Zero would take the second format,
    // but makeCompare leaves zeros out.
    char text[64];
    std::snprintf(text, sizeof text, value > 0 ? "%s+%2d" : "%s%3d", label, value);
    return text;
}
}  // namespace

// The cart is built on the dereferenced kari, so that pointer must not be null. Nothing is loaded
// here; that waits for init.
RPGShopPart::RPGShopPart(const GuiContext& gui, SceneBase* scene, Kari* kari)
    : m_gui(gui),
      m_scene(scene),
      m_kari(kari),
      m_digits(gui.graphic, gui.images),
      m_plus(gui.graphic, gui.images),
      m_minus(gui.graphic, gui.images),
      m_background(gui.graphic, gui.images),
      m_shopBackground(gui.graphic, gui.images),
      m_cart(*kari) {}

RPGShopPart::~RPGShopPart() {
    Logger::print(&g_mainLog, "RPGShopPart destruct start");
    dispose();
    Logger::print(&g_mainLog, "RPGShopPart destruct end");
}

// Turns the rows of one stock level into categories, in file order. The cells are stock level,
// caption, kind and item ids; ids are read for buy categories alone, since the sell list is filled
// from the inventory.
std::vector<ShopCategory> RPGShopPart::readShopList(const CsvRows& rows, int stockLevel) {
    std::vector<ShopCategory> categories;
    for (const CsvRow& row : rows) {
        // The size test comes first because the cells up to index 3 are read below.
        if (row.size() < 4 || mastertable::number(row, 0) != stockLevel) continue;
        ShopCategory category;
        category.caption = row[1];
        category.kind = mastertable::number(row, 2);
        if (category.kind == ShopCategory::Buy) category.itemIds = mastertable::numberList(row, 3);
        categories.push_back(std::move(category));
    }
    return categories;
}

void RPGShopPart::loadShopList() {
    CsvRows rows;
    if (!g_fileManager.readCsv("data", "shop.csv", rows)) Logger::print(&g_mainLog, "shop.csv cannot be read");
    // This replaces the vector that m_active points into, so m_active must be null when it runs;
    // init resets it just before.
    m_categories = readShopList(rows, m_kari->getShopLevel());
}

void RPGShopPart::init() {
    m_scene->setSaveEnabled(false);
    // Both carts start empty, so a visit does not begin with a pending total that askCheckout
    // would ask about.
    m_cart.clearBuy();
    m_cart.clearSell();
    m_text = FreeTypeTexture::getInstance(m_gui.graphic, kFontSize, "src\\kari\\RPGShopPart", 75, kTextTexture, 1,
                                          kOutline, kWhite);
    // The comparison's faces come from the status menu's sheet, when the game has it.
    if (g_fileManager.exists("image", "status.png") && g_fileManager.exists("data", "status.xml"))
        m_sheet = std::make_unique<TexturePacker>(m_gui.graphic, m_gui.images, "status.png", "status.xml");
    m_sellList = std::make_unique<PageSelectDialog>(m_gui, kListRows, kListWidth, kRowHeight, kListTexture);
    m_buyList = std::make_unique<PageSelectDialog>(m_gui, kListRows, kListWidth, kRowHeight, kListTexture);
    m_categoryList = std::make_unique<PageSelectDialog>(m_gui, kCategoryRows, kCategoryWidth, kRowHeight, kTextTexture);
    for (PageSelectDialog* list : {m_sellList.get(), m_buyList.get()}) {
        list->frameOption = false;
        list->cancelOption = false;
        list->listener = this;
    }
    m_buyList->pageButtonsOption = false;
    m_categoryList->frameOption = false;
    m_digits.load("number_han2.png", 0, 0);
    m_plus.load("button_plus.png", 0, 0);
    m_minus.load("button_minus.png", 0, 0);
    m_active = nullptr;
    m_compare.clear();
    loadShopList();
    openCategoryMenu();
    m_background.load("haikei20.png", 0, 0);
    m_shopBackground.load("bg_shop.png", 0, 0);
}

void RPGShopPart::dispose() {
    // The destructor calls dispose again. Without this test a second run, or one before any init,
    // would switch saving back on and release the font a second time.
    if (m_text == nullptr && !m_categoryList) return;
    if (m_scene) m_scene->setSaveEnabled(true);
    for (TownPicture* picture : {&m_digits, &m_plus, &m_minus, &m_background, &m_shopBackground}) picture->remove();
    m_confirm.reset();
    m_sellList.reset();
    m_buyList.reset();
    m_categoryList.reset();
    m_sheet.reset();
    FreeTypeTexture::releaseInstance(m_text);
    m_text = nullptr;
    m_active = nullptr;
}

void RPGShopPart::openCategoryMenu() {
    std::vector<PageSelectItem> rows;
    for (const ShopCategory& category : m_categories) rows.push_back({category.caption, ""});
    // The leave row comes after the categories, so its index equals m_categories.size(): with
    // three categories it is row 3. updateCategoryList relies on this position.
    rows.push_back({kLeave, ""});
    m_categoryList->setItems(rows, 0, nullptr);
    m_categoryList->pageButtonsOption = false;
    m_categoryList->infoLineOption = false;
    m_categoryList->setPosition(kCategoryX, kCategoryY);
    m_categoryList->focus = true;
}

// Rows and userData grow in step, so the index of a row also finds its item in itemAt. An id that
// is skipped must be left out of both.
void RPGShopPart::openBuyList() {
    std::vector<PageSelectItem> rows;
    std::vector<void*> data;
    for (int id : m_active->itemIds) {
        const Item* item = m_kari->getItem(id);
        if (item == nullptr) continue;  // an id without a record is not offered
        rows.push_back({rowText(*item, m_cart.unitBuyPrice(*item), m_kari->getItemCount(id)), item->description});
        data.push_back(const_cast<Item*>(item));
    }
    // A rebuild after a settlement or a cleared cart keeps the player's row, unless the list has
    // become too short for it; then the cursor returns to the top.
    const int cursor = m_buyList->cursor < int(rows.size()) ? m_buyList->cursor : 0;
    m_buyList->setItems(rows, cursor, nullptr);
    m_buyList->userData = data;
    m_buyList->setPosition(kListX, kListY);
    m_buyList->focus = true;
    // Must follow the assignment of userData, whose size and items decide the enabled flags.
    refreshEnabled();
}

// Lists the inventory as it stands now, so it has to be rebuilt after a sale to show the new
// counts. The column shows the count held; the count in the cart is drawn apart by onDrawItem.
void RPGShopPart::openSellList() {
    std::vector<PageSelectItem> rows;
    std::vector<void*> data;
    for (const auto& [id, count] : m_kari->getInventory()) {
        const Item* item = m_kari->getItem(id);
        if (item == nullptr) continue;
        rows.push_back({rowText(*item, m_cart.unitSellPrice(*item), count), item->description});
        data.push_back(const_cast<Item*>(item));
    }
    const int cursor = m_sellList->cursor < int(rows.size()) ? m_sellList->cursor : 0;
    m_sellList->setItems(rows, cursor, nullptr);
    m_sellList->userData = data;
    m_sellList->enabled.clear();
    m_sellList->setPosition(kListX, kListY);
    m_sellList->focus = true;
}

// Reopens the list of the active category with fresh prices and counts, and does nothing while no
// category is active. Categories of another kind have no list.
void RPGShopPart::rebuildActiveList() {
    if (m_active == nullptr) return;
    if (m_active->kind == ShopCategory::Buy) openBuyList();
    if (m_active->kind == ShopCategory::Sell) openSellList();
}

void RPGShopPart::refreshEnabled() {
    m_buyList->enabled.assign(m_buyList->userData.size(), true);
    for (std::size_t i = 0; i < m_buyList->userData.size(); ++i)
        m_buyList->enabled[i] = m_cart.canAfford(*static_cast<const Item*>(m_buyList->userData[i]));
}

// Gives null for a missing dialog or an index outside its userData, so callers can pass a cursor
// or a computed row index and test the result.
const Item* RPGShopPart::itemAt(PageSelectDialog* dialog, int index) const {
    if (dialog == nullptr || index < 0 || index >= int(dialog->userData.size())) return nullptr;
    return static_cast<const Item*>(dialog->userData[std::size_t(index)]);
}

bool RPGShopPart::isConfirmOpen() const { return m_confirm && m_confirm->open; }

// While the question is open the lists get no input, so the carts cannot change between the
// question and its answer. The return value is -1 in either case.
int RPGShopPart::update() {
    if (isConfirmOpen()) {
        const int answer = m_confirm->update();
        if (answer == YesNoDialog::ANSWER_YES || answer == YesNoDialog::ANSWER_NO) {
            // The dialog goes before settle runs, so isConfirmOpen is already false when the lists
            // are rebuilt.
            m_confirm.reset();
            settle(answer == YesNoDialog::ANSWER_YES);
        }
        return -1;
    }
    updateInput();
    return -1;
}

void RPGShopPart::updateInput() {
    if (m_active && m_active->kind == ShopCategory::Buy && m_buyList->shown) {
        if (updateOpenList(*m_buyList, true)) return;
    } else if (m_active && m_active->kind == ShopCategory::Sell && m_sellList->shown) {
        if (updateOpenList(*m_sellList, false)) return;
    }
    // Reached in the same frame when the open list did not use the input, so the category menu can
    // still react beside an open list.
    if (m_categoryList->shown) updateCategoryList();
}

// True when the frame's input was spent on the list.
bool RPGShopPart::updateOpenList(PageSelectDialog& list, bool buying) {
    InputDevice& in = m_gui.input;
    // The list reads the same keys; their repeat ticks are taken once a frame, before it does.
    const bool more = in.checkLeft() == BUTTON_RELEASED;
    const bool fewer = in.checkRight() == BUTTON_RELEASED;
    if (list.update() == PageSelectDialog::RESULT_DECIDED) {
        list.show();  // a decided row hides its list; the shop's stays open
        if (const Item* item = itemAt(&list, list.cursor)) changeCount(*item, +1, buying);
        return true;
    }
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) {
        // With something in the cart this opens the question and the list stays active, since
        // settle needs m_active to know which cart to handle. After the answer the player cancels
        // once more to go back to the categories.
        if (askCheckout()) {
            // Drops the key press that closed the list; a cancel that reached the category menu
            // would pop the whole shop.
            in.clear();
            m_active = nullptr;
            list.hide();
            m_categoryList->focus = true;
        }
        return true;
    }
    if (in.checkC() == BUTTON_RELEASED) {
        if (buying) m_cart.clearBuy();
        else m_cart.clearSell();
        rebuildActiveList();
        return true;
    }
    const Item* item = itemAt(&list, list.cursor);
    if (item && more) {
        // A disabled buy row takes no further item but still clicks. Lowering the count below has
        // no such test, so a row that has become too dear can still be reduced.
        if (!buying || list.isItemEnabled(list.cursor)) changeCount(*item, +1, buying);
        playClick();
        return true;
    }
    if (item && fewer) {
        changeCount(*item, -1, buying);
        playClick();
        return true;
    }
    return false;
}

void RPGShopPart::updateCategoryList() {
    const int result = m_categoryList->update();
    if (result == PageSelectDialog::RESULT_CANCELLED) {
        m_scene->popScenePart();
        return;
    }
    if (result != PageSelectDialog::RESULT_DECIDED) return;
    // A decision hides the list, as in updateOpenList, and the menu has to stay visible beside the
    // goods.
    m_categoryList->show();
    const int index = m_categoryList->cursor;
    if (index < int(m_categories.size())) {
        const ShopCategory& category = m_categories[std::size_t(index)];
        if (category.kind != ShopCategory::Buy && category.kind != ShopCategory::Sell) return;
        // When a question opens, the choice of category is dropped and has to be made again after
        // the answer. A switch therefore happens only with both totals at zero.
        if (!askCheckout()) return;
        m_buyList->hide();
        m_sellList->hide();
        // Points into m_categories, which must not be reloaded or resized while a category is
        // active.
        m_active = &category;
        m_categoryList->focus = false;
        rebuildActiveList();
    } else if (askCheckout()) {
        m_scene->popScenePart();
    }
}

// True means no total is pending and the caller may go on. False means a question was opened and
// the caller must stop; its answer reaches settle through update.
bool RPGShopPart::askCheckout() {
    // The sell total counts only when the buy total is zero. As switching category needs both at
    // zero, normally just one of them is filled.
    const int total = m_cart.getBuyTotal() != 0 ? m_cart.getBuyTotal() : m_cart.getSellTotal();
    if (total == 0) return true;
    playClick();
    char text[128];
    std::snprintf(text, sizeof text, "%dGoldになります。\nよろしいですか？", total);
    m_confirm = createYesNoDialog(m_gui, text, kQuestionFontSize);
    return false;
}

void RPGShopPart::settle(bool yes) {
    if (m_active == nullptr) {
        // A question asked from the category list: whatever was left in the carts goes.
        m_cart.clearBuy();
        m_cart.clearSell();
        return;
    }
    const bool buying = m_active->kind == ShopCategory::Buy;
    // Taken before the settlement, so the log reports the sum the player was asked about.
    const int total = buying ? m_cart.getBuyTotal() : m_cart.getSellTotal();
    if (yes && buying) {
        // A purchase that settleBuy turns down empties the cart, just as a "no" does.
        if (m_cart.settleBuy())
            Logger::print(&g_mainLog, "RPGShopPart: bought for %d gold, %d left", total, m_kari->getGold());
        else m_cart.clearBuy();
    }
    if (yes && !buying) {
        m_cart.settleSell();
        Logger::print(&g_mainLog, "RPGShopPart: sold for %d gold, %d left", total, m_kari->getGold());
    }
    if (!yes) {
        if (buying) m_cart.clearBuy();
        else m_cart.clearSell();
    }
    // The held counts may have changed, and for buying also what the gold still covers. The
    // category stays active, so the player remains in the list.
    rebuildActiveList();
}

bool RPGShopPart::changeCount(const Item& item, int delta, bool buying) {
    const bool changed = buying ? m_cart.addBuyCount(item, delta) : m_cart.addSellCount(item, delta);
    // One more or one less of an item can change what is affordable in other rows too, so the
    // flags of the whole list are renewed.
    if (buying) refreshEnabled();
    return changed;
}

void RPGShopPart::playClick() { m_kari->playSound(kClick); }

void RPGShopPart::onCursor(PageSelectDialog* dialog, int, int newIndex) {
    const Item* item = itemAt(dialog, newIndex);
    // Items of another type leave the comparison of the last weapon on display.
    if (item == nullptr || item->type != 'B') return;
    if (const Buki* weapon = m_kari->getBuki(item->id)) m_compare = makeCompare(*m_kari, *weapon);
}

void RPGShopPart::onUpdateItem(PageSelectDialog* dialog, int x, int y, int row, int page, int rowsPerPage) {
    InputDevice& in = m_gui.input;
    // Each visible row gets this call, and only the row at the mouse's height goes on to ask for
    // the button's repeat.
    if (in.mouseY < y || in.mouseY >= y + kHitWidth) return;
    if (in.getMouseLeftRepeat() != BUTTON_PRESSED) return;
    // Turns the row on the page into an index of the whole list: row 3 of page 2 with 10 rows a
    // page is item 23. Pages count from 0.
    const Item* item = itemAt(dialog, page * rowsPerPage + row);
    if (item == nullptr) return;
    const bool buying = dialog == m_buyList.get();
    if (in.mouseX >= x && in.mouseX < x + kHitWidth) {
        changeCount(*item, +1, buying);
        playClick();
    } else if (in.mouseX >= x + kMinusHitOffset && in.mouseX < x + kMinusHitOffset + kHitWidth) {
        changeCount(*item, -1, buying);
        playClick();
    }
}

void RPGShopPart::onDrawItem(PageSelectDialog* dialog, int x, int y, int row, int, int page, int rowsPerPage,
                             FreeTypeTexture*) {
    const Item* item = itemAt(dialog, page * rowsPerPage + row);
    if (item == nullptr) return;
    const bool buying = dialog == m_buyList.get();
    // The number between the buttons is the count in the cart, not the count held, which is part
    // of the row's text.
    const int count = buying ? m_cart.getBuyCount(item->id) : m_cart.getSellCount(item->id);
    // The list passes the cell's left edge here and its right edge to the mouse hook: draw where the hook tests.
    x += dialog->columnWidth + dialog->gap;
    m_plus.drawSized(x, y + 2, kButtonSize, kButtonSize);
    if (m_digits.getNumber() != -1)
        drawNumber(m_gui.graphic, m_digits.getNumber(), x + kButtonSize, y, count, kRowHeight, false, 2);
    m_minus.drawSized(x + kMinusOffset, y + 2, kButtonSize, kButtonSize);
}

// Builds one text per party member: a note that the weapon cannot be equipped, or the name of the
// current piece followed by the stats that would change. With an attack bonus of 12 against 5 on
// the worn piece, the entry reads "攻撃+ 7".
std::map<const Mikata*, std::string> RPGShopPart::makeCompare(const Kari& kari, const Buki& weapon) {
    static const struct {
        Stat stat;
        const char* label;
    } kOrder[] = {{Stat::Attack, "攻撃"},      {Stat::Defence, "防御"}, {Stat::Magic, "魔力"},
                  {Stat::MagicResist, "耐魔"}, {Stat::Hp, "ＨＰ"},      {Stat::Mp, "ＭＰ"}};
    std::map<const Mikata*, std::string> compare;
    for (const Mikata* member : kari.getParty()) {
        if (weapon.allowedMembers.count(member->id) == 0) {
            compare[member] = "装備不可";
            continue;
        }
        const int slot = weapon.kind;  // slots 1 to 3 hold weapons, armour and accessories
        // Kind 1 reads equipment[0] and kind 3 equipment[2]. A kind outside 1 to 3 counts as
        // nothing worn, which keeps the index within the slots.
        const int currentId = slot >= 1 && slot <= 3 ? member->equipment[std::size_t(slot - 1)] : Mikata::kNoEquipment;
        const Buki* current = currentId >= 1 ? kari.getBuki(currentId) : nullptr;
        // Starts from the full bonus and loses the worn piece's bonus below, so with nothing worn
        // the whole bonus shows as the change.
        StatArray change = weapon.bonus;
        std::string text;
        if (current == nullptr) {
            text = "装備無し\n";
        } else {
            text = current->name + "\n";
            for (std::size_t i = 0; i < kStatCount; ++i) change[i] -= current->bonus[i];
        }
        int written = 0;
        for (const auto& entry : kOrder) {
            const int value = statOf(change, entry.stat);
            if (value == 0) continue;
            text += difference(entry.label, value);
            // Two entries share a line. Skipped zeros are not counted, so three changes give one
            // full line and a third entry below it.
            if (++written % 2 == 0) text += "\n";
        }
        compare[member] = text;
    }
    return compare;
}

// Later calls paint over earlier ones: backgrounds, lists, numbers, comparison, and last the
// question, which has to lie on top.
bool RPGShopPart::draw() {
    m_background.draw(kTint);
    m_shopBackground.draw();
    drawMoney();
    m_categoryList->draw();
    if (m_active && m_active->kind == ShopCategory::Buy) m_buyList->draw();
    if (m_active && m_active->kind == ShopCategory::Sell) m_sellList->draw();
    if (m_digits.getNumber() != -1) {
        drawNumber(m_gui.graphic, m_digits.getNumber(), 0, 585, m_kari->getGold(), kMoneyHeight, true, kMoneyDigits);
        // With no active category the sum shows 0; otherwise it is the total of the cart that
        // belongs to the open list.
        const int total = m_active == nullptr                   ? 0
                          : m_active->kind == ShopCategory::Buy ? m_cart.getBuyTotal()
                                                                : m_cart.getSellTotal();
        drawNumber(m_gui.graphic, m_digits.getNumber(), 0, 650, total, kMoneyHeight, true, kMoneyDigits);
    }
    drawCompare();
    if (isConfirmOpen()) m_confirm->draw();
    return true;
}

void RPGShopPart::drawMoney() {
    m_text->addString(15, 560, "所持金", 0, 0);
    m_text->addString(154, 593, "Ｇ", 0, 0);
    if (m_active) {
        m_text->addString(15, 630, m_active->kind == ShopCategory::Buy ? "購入金額" : "売却金額", 0, 0);
        m_text->addString(154, 658, "Ｇ", 0, 0);
    }
}

void RPGShopPart::drawCompare() {
    int i = 0;
    for (const Mikata* member : m_kari->getParty()) {
        if (m_sheet) {
            if (const SpriteFrame* face = m_sheet->findSprite("face_" + member->charaName))
                m_sheet->addQuad(*face, 1040.0f, float(kComparePitch * i - 10), kWhite, 100);
        }
        const auto text = m_compare.find(member);
        if (text != m_compare.end()) m_text->addString(835, kComparePitch * i + 61, text->second.c_str(), 0, 0);
        // Counts members without a face or a text as well, so each member keeps a fixed place in
        // party order.
        ++i;
    }
    // The faces are flushed before the text is drawn, so the text lies over them.
    if (m_sheet) m_sheet->flushQuads();
    // This one call also puts out the labels that drawMoney added earlier in the frame, so it must
    // run even when there is no comparison to show.
    m_text->draw();
}
