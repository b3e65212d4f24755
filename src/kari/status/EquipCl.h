#pragma once
// The equipment page: one member at a time with its figures, a row of small
// faces to pick the member, four equipment rows and the look row; a slot's
// row opens the list of inventory items the member may wear there, marked
// against what is worn, with a comparison text for the item under the cursor.
#include <string>
#include <vector>

#include "gui/PageSelectListener.h"
#include "kari/status/MemberRowTab.h"
#include "kari/status/StatusContext.h"

class Buki;
class Mikata;
class PageSelectDialog;
class TexturePackerButton;

class EquipCl : public MemberRowTab, public PageSelectListener {
public:
    static constexpr int kLookRow = 4, kRows = 5;
    static constexpr int kRowX = 420, kRowY = 231, kRowWidth = 220, kRowHeight = 24;
    static constexpr const char* kTakeOff = "装備を外す";

    explicit EquipCl(const StatusContext& context);
    ~EquipCl() override;

    int open() override;
    void close() override;
    void draw() override;

    void onCursor(PageSelectDialog* dialog, int oldIndex, int newIndex) override;

    void openRow(int row) override;
    // Wears the item of list line i (none for line 0).
    void equip(int line);
    // The mark of a candidate against the worn item's value: "↑", "＝" or "↓".
    static const char* mark(int value, int current);
    // The comparison text of a candidate for the row's slot.
    std::string comparisonText(const Buki& item) const;
    // The equipment kind the row's list offers (1 weapon, 2 armour, 3 accessory).
    static int rowKind(int row) { return row == 0 ? 1 : row == 1 ? 2 : 3; }

    const std::vector<const Buki*>& getListItems() const { return m_listItems; }
    const std::string& getComparison() const { return m_comparison; }
    const std::vector<TexturePackerButton*>& getFaceButtons() const { return m_page.getFaceButtons(); }

private:
    void decideLine(int line) override { equip(line); }
    void fillList(int cursor);
    int rowValue(const Buki* item) const;

    std::vector<const Buki*> m_listItems;  // parallel to the list; null for the first line
    std::string m_comparison;
};
