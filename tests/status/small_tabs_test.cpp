// The formation, skill slot, skill use, orders, quest, manual and system pages.
#include <algorithm>

#include "core/SceneBase.h"
#include "graphics/WindowImageDraw.h"
#include "gui/Button.h"
#include "gui/PageSelectDialog.h"
#include "kari/status/FormationCl.h"
#include "kari/status/ManualCl.h"
#include "kari/status/OptionCl.h"
#include "kari/status/QuestCl.h"
#include "kari/status/ShijiCl.h"
#include "kari/status/SkillCl.h"
#include "kari/status/SkillUseCl.h"
#include "scenes/ManualManager.h"
#include "status_world.h"

namespace statustest {
namespace {

// Drives the smaller menu pages, each opened by openOn with its tab's icon, through keys, clicks
// at computed screen positions and direct calls, and checks the party's data, the page's state and
// what was drawn or asked of the scene. pressKey and part->update return 0 while the menu stays
// open and 1 when it closes, which shows how far a cancel went. Tests with their own adventurer or
// quest table write it first and build a new Kari. The constants are skill ids.
constexpr int kHeal = 21, kCure = 22, kHealAll = 24, kSlash = 1;

class SmallTabsTest : public StatusWorld {
protected:
    void SetUp() override {
        StatusWorld::SetUp();
        party({1, 2, 3});
    }
    // k counts places in the party from 0, while party() takes adventurer ids.
    Mikata& member(int k) { return *kari().getParty()[std::size_t(k)]; }
};

TEST_F(SmallTabsTest, FormationCursorStartsInTheMiddleAndStopsAtTheEdges) {
    FormationCl& page = openOn<FormationCl>("icon_formation1");
    EXPECT_EQ(page.getColumn(), 4);
    EXPECT_EQ(page.getRow(), 2);
    // Six steps from column 4 and row 2 would pass the edge; the cursor stops at 7 and 3 instead
    // of wrapping.
    for (int i = 0; i < 6; ++i) pressKey(DIK_RIGHT);
    for (int i = 0; i < 6; ++i) pressKey(DIK_DOWN);
    EXPECT_EQ(page.getColumn(), 7);
    EXPECT_EQ(page.getRow(), 3);
    EXPECT_EQ(spriteAt("formation", 1), std::make_pair(300, 200));
}

TEST_F(SmallTabsTest, FormationMovesAMemberToAnEmptyCellOnly) {
    FormationCl& page = openOn<FormationCl>("icon_formation1");
    Mikata& first = member(0);
    Mikata& second = member(1);
    ASSERT_EQ(page.getCells().size(), 3u);
    // Pick up the first member by a click on its cell.
    clickUpdate(100 + 50 * first.formationX + 10, 200 + 50 * first.formationY + 10);
    EXPECT_EQ(page.getPicked(), &first);
    // An occupied cell keeps it picked.
    page.actOn(second.formationX, second.formationY);
    EXPECT_EQ(page.getPicked(), &first);
    // B drops it back where it was.
    EXPECT_EQ(pressKey(DIK_X), 0);
    EXPECT_EQ(page.getPicked(), nullptr);
    // Picks the member up again, as the cancel above had put it down.
    page.actOn(first.formationX, first.formationY);
    // The cell in column 7, row 3, clicked at (455, 355).
    clickUpdate(100 + 50 * 7 + 5, 200 + 50 * 3 + 5);
    EXPECT_EQ(first.formationX, 7);
    EXPECT_EQ(first.formationY, 3);
    EXPECT_EQ(page.getCells().count(FormationCl::cellKey(7, 3)), 1u);
    // Still three: the old cell's entry went when the new one was made.
    EXPECT_EQ(page.getCells().size(), 3u);
    // With nobody picked up, cancel closes the menu.
    EXPECT_EQ(pressKey(DIK_X), 1);
}

TEST_F(SmallTabsTest, FormationShowsEveryMemberEachOnACellOfItsOwn) {
    // Two more adventurers, copies of the third, make a party of five.
    std::string table = karitest::readText(karitest::kContentData + "/boukensya.csv");
    // The search includes the line break before the id, and the + 1 steps over it to the start of
    // the row.
    const std::size_t third = table.find("\n3,") + 1;
    const std::string row = table.substr(third, table.find('\n', third) + 1 - third);
    // substr(1) cuts off the one-digit id 3, and the row keeps its line break, so each copy is a
    // whole line with id 4 or 5.
    table += "4" + row.substr(1) + "5" + row.substr(1);
    world->data.write("boukensya.csv", pack::toShiftJis(table, "boukensya.csv"));
    // A new Kari reads the changed table; the party is then set on it again.
    world->kari = std::make_unique<Kari>(nullptr, world->flags);
    party({1, 2, 3, 4, 5});
    // A save may hold two members on one cell: the second moves on to the next free cell.
    member(1).formationX = member(0).formationX;
    member(1).formationY = member(0).formationY;
    // Worked out before the page opens, since opening moves the second member off this cell.
    const int shared = FormationCl::cellKey(member(0).formationX, member(0).formationY);
    FormationCl& page = openOn<FormationCl>("icon_formation1");
    ASSERT_EQ(page.getCells().size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(page.getCells().at(FormationCl::cellKey(member(k).formationX, member(k).formationY)), &member(k))
            << k;
    // The member earlier in the party keeps the shared cell.
    EXPECT_EQ(page.getCells().at(shared), &member(0));
    EXPECT_NE(FormationCl::cellKey(member(1).formationX, member(1).formationY), shared);
}

TEST_F(SmallTabsTest, FormationDrawsTheCursorAndTakenCells) {
    FormationCl& page = openOn<FormationCl>("icon_formation1");
    device().draws.clear();
    part->draw();
    // The starting cell: 100 + 50 * 4 = 300 and 200 + 50 * 2 = 300.
    EXPECT_TRUE(hasRect(300, 300, 50, 50, FormationCl::kCursorFill));
    const Mikata& first = member(0);
    // The same cell origin written in steps of 50: (x + 2) * 50 is 100 + 50 * x.
    EXPECT_TRUE(hasRect((first.formationX + 2) * 50, (first.formationY + 4) * 50, 50, 50, FormationCl::kTakenFill));
    (void)page;
}

TEST_F(SmallTabsTest, SkillSlotsTakeLearnedSkillsAndEmptyWithTheFirstLine) {
    member(0).learnedSkills = {kSlash, kHeal, 999};
    SkillCl& page = openOn<SkillCl>("icon_skill1");
    // Moves to the second slot, which is skillSlots[1] below.
    pressKey(DIK_DOWN);
    pressKey(DIK_Z);
    ASSERT_TRUE(page.isListMode());
    ASSERT_EQ(page.getListSkills().size(), 3u);  // the skill without a record is left out
    EXPECT_EQ(page.getList()->items[0].text, "スキルを外す");
    page.setSkill(2);
    EXPECT_EQ(member(0).skillSlots[1], kHeal);
    EXPECT_EQ(page.getList()->cursor, 2);
    page.setSkill(0);
    EXPECT_EQ(member(0).skillSlots[1], 0);
    EXPECT_EQ(pressKey(DIK_X), 0);
    EXPECT_FALSE(page.isListMode());
    // Rows are 24 high from y 135, so this is the fifth one; a click selects the row and opens its
    // list.
    clickUpdate(500, 135 + 24 * 4 + 3);
    EXPECT_EQ(page.getRow(), 4);
    EXPECT_TRUE(page.isListMode());
}

TEST_F(SmallTabsTest, SkillUseListsFieldSkillsAndPaysMp) {
    Mikata& caster = member(0);
    caster.learnedSkills = {kSlash, kHeal, kCure, kHealAll};
    caster.mp = 20;
    for (Mikata* m : kari().getParty()) m->hp = m->fullHp();
    SkillUseCl& page = openOn<SkillUseCl>("icon_manage1");
    ASSERT_EQ(page.getListSkills().size(), 2u);  // kinds 50 to 59 only
    EXPECT_EQ(page.getListSkills()[0]->id, kHeal);
    // Everybody at full HP: the party heal costs nothing.
    page.decideSkill(1);
    EXPECT_EQ(caster.mp, 20);
    member(2).hp = 1;
    page.decideSkill(1);
    // 20 - 14: the party heal is paid once, now that one member can be healed.
    EXPECT_EQ(caster.mp, 6);
    // 1 + 60, or the maximum if that is lower.
    EXPECT_EQ(member(2).hp, std::min(61, member(2).fullHp()));
    // A single heal costs its MP even on a member at full HP, and MP stops at 0.
    page.decideSkill(0);
    EXPECT_TRUE(page.isChoosingTarget());
    page.decideTarget(1);
    // 6 - 5. The choice of a target stays open, so the next call heals again with only 1 MP left.
    EXPECT_EQ(caster.mp, 1);
    page.decideTarget(1);
    EXPECT_EQ(caster.mp, 0);
    // With no MP left the heal's line is disabled.
    EXPECT_FALSE(page.getSkillList()->isItemEnabled(0));
}

TEST_F(SmallTabsTest, SkillUsePointerOverAnotherPanelAbandonsTheTarget) {
    member(0).learnedSkills = {kHeal};
    member(0).mp = 20;
    SkillUseCl& page = openOn<SkillUseCl>("icon_manage1");
    pressKey(DIK_Z);
    EXPECT_TRUE(page.isChoosingSkill());
    page.decideSkill(0);
    ASSERT_TRUE(page.isChoosingTarget());
    // y 215 lies in the second panel, which starts at 175. Only the pointer moves; no button is
    // pressed.
    pointAt(300, 15 + 160 + 40);
    part->update();
    EXPECT_EQ(page.getCaster(), 1);
    EXPECT_FALSE(page.isChoosingTarget());
    // The target list is emptied with the choice, so no target of the former caster remains.
    EXPECT_TRUE(page.getTargetList()->items.empty());
}

TEST_F(SmallTabsTest, OrdersFlipAtOnceAndWrap) {
    ShijiCl& page = openOn<ShijiCl>("icon_shiji1", true);
    // Held as a value, because the switch is flipped in place.
    const unsigned char before = member(0).orders[5];
    // Up from the first of the six rows wraps to the last.
    pressKey(DIK_UP);
    EXPECT_EQ(page.getRow(), 5);
    pressKey(DIK_Z);
    EXPECT_NE(member(0).orders[5], before);
    pressKey(DIK_LEFT);
    EXPECT_EQ(page.getMember(), 2);
    // With three members the fourth column does nothing.
    clickUpdate(110 + 290 * 3 + 130, 300);
    EXPECT_EQ(page.getMember(), 2);
    // A click on a switch selects the member and the row and flips it.
    const unsigned char second = member(1).orders[2];
    // x 520 is the second member's switch, one column of 290 further on, and y 328 is the row with
    // index 2.
    clickUpdate(220 + 290 + 10, 275 + 24 * 2 + 5);
    EXPECT_EQ(page.getMember(), 1);
    EXPECT_EQ(page.getRow(), 2);
    EXPECT_NE(member(1).orders[2], second);
    EXPECT_EQ(spriteAt("status_shiji", 1), std::make_pair(392, 275));
}

TEST_F(SmallTabsTest, QuestTextsByKind) {
    EXPECT_EQ(QuestCl::composeText(kari()), "　　　現在のクエスト：なし");
    std::vector<const Quest*> quests;
    int kill = 0, items = 0;
    // Takes the first quest of each kind from the table, so the test does not depend on fixed ids.
    for (int id = 1; id < 100; ++id) {
        const Quest* q = kari().getQuest(id);
        if (q && q->kind == Quest::kMonster && !kill) kill = id;
        if (q && q->kind == Quest::kItem && !items) items = id;
    }
    ASSERT_NE(kill, 0);
    const Quest& k = *kari().getQuest(kill);
    kari().setAcceptedQuest(kill);
    kari().setCurrentDungeon(k.dungeon);
    const std::string open = QuestCl::composeText(kari());
    EXPECT_NE(open.find("討伐対象："), std::string::npos);
    EXPECT_NE(open.find("0/" + std::to_string(k.targetCount)), std::string::npos) << open;
    // Kills are counted per dungeon and monster. A quest with targetId 0 gives no id to pass, so 1
    // is used.
    for (int i = 0; i < k.targetCount; ++i) kari().addKill(k.dungeon, k.targetId == 0 ? 1 : k.targetId);
    const std::string done = QuestCl::composeText(kari());
    EXPECT_NE(done.find("クエスト達成！"), std::string::npos);
    // The "0/n" count gives way to the message that the quest is done.
    EXPECT_EQ(done.find("/"), std::string::npos);
    if (items) {
        kari().setAcceptedQuest(items);
        EXPECT_NE(QuestCl::composeText(kari()).find("取得アイテム："), std::string::npos);
    }
}

TEST_F(SmallTabsTest, AQuestWithoutItsTargetRecordIsShownWithoutTheName) {
    // The 2000 letters are there for the length check below.
    world->data.write("quest.csv", "9,討伐," + std::string(2000, 'a') + ",0,1,0,M,,12,3,3,1011,0,,0,200,120,,1\n");
    world->kari = std::make_unique<Kari>(nullptr, world->flags);
    kari().setAcceptedQuest(9);
    const std::string text = QuestCl::composeText(kari());
    EXPECT_LE(text.size(), QuestCl::kMaxTextBytes);
    EXPECT_EQ(text.find("モンスター"), std::string::npos);
}

TEST_F(SmallTabsTest, SystemPageOffersSaveOnlyWhenTheSceneAllowsIt) {
    OptionCl& page = openOn<OptionCl>("icon_option1");
    ASSERT_EQ(page.getList()->items.size(), 3u);
    pressKey(DIK_Z);
    EXPECT_EQ(scene.calls.back(), "openSavePart save");
    scene.saveEnabled = false;
    // Opened again because the lines are made on opening. Without the save line the others move
    // up: 0 is load and 1 the options.
    OptionCl& without = openOn<OptionCl>("icon_option1");
    ASSERT_EQ(without.getList()->items.size(), 2u);
    without.choose(1);
    EXPECT_EQ(scene.calls.back(), "openOptionPart");
    without.choose(0);
    EXPECT_EQ(scene.calls.back(), "openSavePart load");
    EXPECT_EQ(pressKey(DIK_X), 1);
}

TEST_F(SmallTabsTest, ManualPageOpensByTheTablesNumber) {
    world->data.write("manual.csv", "3,三番,2,0,0\n7,七番,1,0,0\n");
    ManualCl& page = openOn<ManualCl>("icon_manual1");
    ASSERT_EQ(page.getIds(), (std::vector<int>{3, 7}));
    page.openLine(1);
    EXPECT_TRUE(page.getViewer().isOpen);
    EXPECT_EQ(page.getViewer().getCurrent(), 7);
    EXPECT_EQ(page.getViewer().getPage(), 0);
    // Cancel closes the open manual first, the menu only after it.
    EXPECT_EQ(pressKey(DIK_X), 0);
    EXPECT_FALSE(page.getViewer().isOpen);
    EXPECT_EQ(pressKey(DIK_X), 1);
}

// The smallest rectangle around a set of vertices, in screen pixels.
struct Box {
    float left, top, right, bottom;
};

Box boundsOf(const std::vector<gfx::ScreenVertex>& vertices) {
    // Starts inside out, so the first vertex replaces all four sides. Without vertices left stays
    // greater than right.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const gfx::ScreenVertex& v : vertices) {
        b.left = std::min(b.left, v.x);
        b.top = std::min(b.top, v.y);
        b.right = std::max(b.right, v.x);
        b.bottom = std::max(b.bottom, v.y);
    }
    return b;
}

// The rows, the cursor box and (when the list has them) the page counter and
// buttons lie on the page's panel, at least 8 pixels in from its edges.
void expectOnItsPanel(PageSelectDialog& list, WindowImageDraw& panel) {
    const Box p = boundsOf(panel.getVertices());
    // Catches a panel without vertices. The assertion leaves only this helper; the calling test
    // goes on.
    ASSERT_LT(p.left, p.right) << "no panel laid out";
    // Every column counts with its gap, the last one too.
    const int width = (list.columnWidth + list.gap) * list.columns;
    float right = float(list.x + width - 8), bottom = float(list.y + list.rowHeight * list.rowsPerPage + 1);
    if (list.pageButtonsOption) {
        const Button& down = list.getDownButton();
        // The buttons may reach past the rows, so the larger edge counts on each side.
        right = std::max(right, float(down.x + down.width));
        bottom = std::max(bottom, float(down.y + down.height));
    }
    // The cursor box begins 2 pixels left of the list and 1 above it; the 8 is the margin.
    EXPECT_LE(p.left, float(list.x - 2 - 8));
    EXPECT_LE(p.top, float(list.y - 1 - 8));
    EXPECT_GE(p.right, right + 8);
    EXPECT_GE(p.bottom, bottom + 8);
}

TEST_F(SmallTabsTest, TheManualAndSystemListsLieOnAPanelOfTheirOwn) {
    world->data.write("manual.csv", "3,三番,2,0,0\n7,七番,1,0,0\n");
    {
        // Adds the page's name to failures reported from the shared helper, up to the end of this
        // block.
        SCOPED_TRACE("manual");
        ManualCl& page = openOn<ManualCl>("icon_manual1");
        expectOnItsPanel(*page.getList(), page.getPanel());
    }
    {
        SCOPED_TRACE("system");
        OptionCl& page = openOn<OptionCl>("icon_option1");
        expectOnItsPanel(*page.getList(), page.getPanel());
    }
}

TEST_F(SmallTabsTest, ARightClickOnAnOpenManualClosesTheManualOnly) {
    world->data.write("manual.csv", "3,三番,2,0,0\n");
    ManualCl& page = openOn<ManualCl>("icon_manual1");
    page.openLine(0);
    // Sends press and release in frames of their own and returns what the menu's update says.
    auto rightClick = [&] {
        frame();  // the menu clears the input after a cancel: the buttons count again once seen up
        testsupport::pushMouseButton(SDL_BUTTON_RIGHT, true, 700, 400);
        frame();
        testsupport::pushMouseButton(SDL_BUTTON_RIGHT, false, 700, 400);
        frame();
        return part->update();
    };
    // The first click is used up by the open manual; only the second reaches the menu.
    EXPECT_EQ(rightClick(), 0);
    EXPECT_FALSE(page.getViewer().isOpen);
    EXPECT_EQ(rightClick(), 1);
}

}  // namespace
}  // namespace statustest
