// The level menu: its menus, the queues of questions and messages, and the
// order in which it polls them.
#include <gtest/gtest.h>

#include <functional>

#include "gui/LevelMenu.h"
#include "gui_fixture.h"

namespace {

// Turns each callback into one string, so a test can compare the order of different events in a
// single vector. A cancelled menu arrives with empty text and index -1, which gives two spaces, as
// in "select m  -1". The keep flag is the answer to onSelect: true shows the menu again, false has
// it removed by the next update.
struct Owner : LevelMenuListener {
    std::vector<std::string> events;
    bool keep = true;
    bool onSelect(PageSelectDialog*, const std::string& menu, const std::string& text, int index) override {
        events.push_back("select " + menu + " " + text + " " + std::to_string(index));
        return keep;
    }
    void onYesNo(YesNoDialog*, const std::string& name, bool yes) override {
        events.push_back("yesno " + name + (yes ? " yes" : " no"));
    }
    void onCursor(const std::string& menu, PageSelectDialog*, int o, int n) override {
        events.push_back("cursor " + menu + " " + std::to_string(o) + ">" + std::to_string(n));
    }
};

class LevelMenuTest : public GuiTest {
protected:
    // Builds the menu last, because gui() needs the devices the base creates.
    void SetUp() override {
        GuiTest::SetUp();
        writeWidgetPictures();
        menu = std::make_unique<LevelMenu>(0, 0, &owner, gui(), 24);
    }
    void TearDown() override {
        menu.reset();  // gives its text surfaces back before the pool goes
        GuiTest::TearDown();
    }
    // Returns what update() says about open dialogs, after one frame has delivered the queued
    // events.
    bool poll() {
        frame();
        return menu->update();
    }
    // Declared before the menu, which holds a pointer to it, so that it is also destroyed after
    // it.
    Owner owner;
    std::unique_ptr<LevelMenu> menu;
};

TEST_F(LevelMenuTest, NothingOpenReportsFalse) {
    EXPECT_FALSE(poll());
    menu->openSimpleMenu({"Talk", "Shop#Buy and sell", "Rest", "Save", "Leave"});
    EXPECT_TRUE(poll());
    // Switching the dialogs off makes update() report false although the menu was never closed.
    menu->dialogsEnabled = false;
    EXPECT_FALSE(poll());
}

// The size follows from the items: "Blacksmith" has ten characters at 12 pixels each, half the row
// height of 24, and three items give three rows. The text after '#' becomes the item's second
// string, and having one turns the information line on.
TEST_F(LevelMenuTest, MenuGeometryFromItsItems) {
    PageSelectDialog* d = menu->openMenuFromStrings("town", {"Inn#Rest here", "Blacksmith", "Gate"}, 80);
    ASSERT_EQ(menu->findMenu("town"), d);
    EXPECT_EQ(d->rowsPerPage, 3);
    EXPECT_EQ(d->columnWidth, 12 * 10);
    EXPECT_EQ(d->rowHeight, 24);
    EXPECT_EQ(d->x, 80);
    EXPECT_EQ(d->y, 50);
    EXPECT_TRUE(d->infoLineOption);
    EXPECT_FALSE(d->pageButtonsOption);
    EXPECT_EQ(d->items[0].second, "Rest here");
    EXPECT_EQ(menu->findMenu("none"), nullptr);
    EXPECT_FALSE(menu->closeMenu("none"));
    // Exactly maxRows items page; one fewer do not; none still has a row.
    std::vector<PageSelectItem> ten(10, PageSelectItem{"x", ""});
    EXPECT_TRUE(menu->openMenu("ten", ten, 24, 0, 10)->pageButtonsOption);
    ten.pop_back();
    EXPECT_FALSE(menu->openMenu("nine", ten, 24, 0, 10)->pageButtonsOption);
    // An empty menu still gets one row. The keys sent to it below have no expectation of their
    // own; what matters is that moving and choosing without items does not fail.
    PageSelectDialog* empty = menu->openMenu("empty", {}, 24, 0, 10);
    EXPECT_EQ(empty->rowsPerPage, 1);
    tap(DIK_DOWN);
    poll();
    tap(DIK_Z);
    poll();
}

TEST_F(LevelMenuTest, ReopeningANameReplacesItsItemsInPlace) {
    menu->openMenuFromStrings("a", {"one"}, 0);
    menu->openMenuFromStrings("b", {"two"}, 300);
    // Menu "a" keeps index 0 ahead of "b", and the returned pointer is the one the list now holds,
    // so callers should go on with this one rather than the earlier one.
    PageSelectDialog* again = menu->openMenuFromStrings("a", {"three", "four"}, 0);
    ASSERT_EQ(menu->getMenus().size(), 2u);
    EXPECT_EQ(menu->getMenus()[0]->name, "a");
    EXPECT_EQ(menu->getMenus()[0]->dialog.get(), again);
    EXPECT_EQ(again->items.size(), 2u);
}

TEST_F(LevelMenuTest, ChoosingReportsAndFalseClosesInTheNextFrame) {
    menu->openMenuFromStrings("m", {"first", "second"}, 0);
    tap(DIK_DOWN);
    poll();
    tap(DIK_Z);
    poll();
    EXPECT_EQ(owner.events, (std::vector<std::string>{"cursor m 0>1", "select m second 1"}));
    PageSelectDialog* d = menu->findMenu("m");
    // The owner answered true, so the choice did not close the menu, and the cursor stays on the
    // chosen item.
    EXPECT_TRUE(d->shown);  // shown again
    EXPECT_EQ(d->cursor, 1);
    owner.keep = false;
    tap(DIK_X);
    poll();
    EXPECT_EQ(owner.events.back(), "select m  -1");
    // Removal waits for the next update, so the dialog can still be found in the frame that
    // reported the cancel. The pointer d must not be used after the following poll.
    EXPECT_NE(menu->findMenu("m"), nullptr);
    poll();
    EXPECT_EQ(menu->findMenu("m"), nullptr);
}

TEST_F(LevelMenuTest, QuestionsAreAnsweredInOrderThenMessages) {
    menu->openMenuFromStrings("m", {"first", "second"}, 0);
    menu->askYesNo("q1", "First?", 24);
    menu->askYesNo("q2", "Second?", 32);
    menu->showInfo("Done.");
    menu->showInfo("Really done.");
    // The first question and the first message open at once, so of two each just one is left
    // waiting.
    EXPECT_EQ(menu->getQueuedQuestions(), 1u);
    EXPECT_EQ(menu->getQueuedMessages(), 1u);
    poll();
    // While a dialog is open the menus get no keys.
    tap(DIK_DOWN);
    poll();
    EXPECT_EQ(menu->findMenu("m")->cursor, 0);
    // Yes is preselected, so Z alone answers it. The same poll then opens the second question,
    // while the open message gets no key.
    tap(DIK_Z);
    poll();
    EXPECT_EQ(owner.events, (std::vector<std::string>{"yesno q1 yes"}));
    ASSERT_NE(menu->getYesNo(), nullptr);
    EXPECT_EQ(menu->getYesNo()->getMessage(), "Second?");
    // Moves the choice from yes to no.
    tap(DIK_RIGHT);
    poll();
    tap(DIK_Z);
    poll();
    EXPECT_EQ(owner.events.back(), "yesno q2 no");
    EXPECT_EQ(menu->getYesNo(), nullptr);
    ASSERT_NE(menu->getInfo(), nullptr);
    tap(DIK_Z);
    poll();
    ASSERT_NE(menu->getInfo(), nullptr);  // the second message opened
    EXPECT_EQ(menu->getQueuedMessages(), 0u);
    // A message blocks the menus just as a question does: the cursor stays at 0 here and moves to
    // 1 with the same key once the last message is gone.
    tap(DIK_DOWN);
    poll();
    EXPECT_EQ(menu->findMenu("m")->cursor, 0);
    tap(DIK_Z);
    poll();
    EXPECT_EQ(menu->getInfo(), nullptr);
    tap(DIK_DOWN);
    poll();
    EXPECT_EQ(menu->findMenu("m")->cursor, 1);
    device->clearLog();
    menu->draw();
    EXPECT_FALSE(device->draws.empty());
}

// Captions vanish inside closeAll(), but the menus are checked after a poll, which reports false
// and leaves the list empty. By contrast, clear() drops an open question without waiting for a
// frame.
TEST_F(LevelMenuTest, CloseAllAndClear) {
    menu->openMenuFromStrings("a", {"one"}, 0);
    menu->openMenuFromStrings("b", {"two"}, 0);
    menu->captions.push_back({"Town", 10, 10});
    menu->closeAll();
    EXPECT_TRUE(menu->captions.empty());
    EXPECT_FALSE(poll());
    EXPECT_TRUE(menu->getMenus().empty());
    menu->askYesNo("q", "?", 24);
    menu->clear();
    EXPECT_EQ(menu->getYesNo(), nullptr);
}

}  // namespace

// A menu that handed the keyboard to a sub-menu stays open under it: a right
// click cancels the sub-menu only, as X does.
TEST_F(LevelMenuTest, CancelReachesOnlyTheMenuWithTheFocus) {
    struct Cancel {
        const char* name;
        std::function<void()> press;
    };
    const std::vector<Cancel> cancels = {
        {"X", [&] { tap(DIK_X); }},
        {"right click",
         [&] {
             // Gives the release a frame of its own, so the device has seen the right button up
             // before the click presses it. The point lies away from both lists, so cancelling
             // does not depend on the pointer being over a menu.
             release(900, 600, SDL_BUTTON_RIGHT);
             frame();
             clickAt(900, 600, SDL_BUTTON_RIGHT);
         }},
    };
    for (const Cancel& c : cancels) {
        SCOPED_TRACE(c.name);
        // The whole vector is compared below, so events of the previous round must go. The menus
        // themselves are reopened under the same names and replaced in place.
        owner.events.clear();
        // The focus is set by hand on both dialogs to reproduce a parent that has passed the
        // keyboard on.
        menu->openMenuFromStrings("main", {"Quests", "Status"}, 0)->focus = false;
        menu->openMenuFromStrings("board", {"Slimes", "Wolves"}, 300)->focus = true;
        poll();
        c.press();
        poll();
        // Exactly one event: had the cancel also reached the parent, a second entry for "main"
        // would follow.
        EXPECT_EQ(owner.events, (std::vector<std::string>{"select board  -1"}));
        EXPECT_TRUE(menu->findMenu("main")->shown);
    }
}
