// The paged list and its scroll bar, driven by real mouse, wheel and key events.
#include <gtest/gtest.h>

#include "gui/PageSelectDialog.h"
#include "gui/TexturePackerGUI.h"
#include "gui_fixture.h"
#include "support/platform/input_support.h"

namespace {

// Records old and new cursor positions in the order reported, including pairs where both are
// equal. Calls of onShow are counted whatever their flag says.
struct CursorLog : PageSelectListener {
    std::vector<std::pair<int, int>> moves;
    int shows = 0;
    void onCursor(PageSelectDialog*, int o, int n) override { moves.emplace_back(o, n); }
    void onShow(PageSelectDialog*, bool) override { ++shows; }
};

class PageSelectTest : public GuiTest {
protected:
    // The pictures go into the environment the base creates, so the base runs first.
    void SetUp() override {
        GuiTest::SetUp();
        writeWidgetPictures();
    }
    // The listener is attached after the items are set, so filling the list leaves no entry in the
    // log. Item 1 alone has an information text. The caller owns the list, and as a local of the
    // test body it is destroyed before TearDown disposes the texture pool.
    std::unique_ptr<PageSelectDialog> makeList(int count, int rows = 10, int x = 100, int y = 100) {
        auto list = std::make_unique<PageSelectDialog>(gui(), rows, 200, 24, 512);
        std::vector<PageSelectItem> items;
        for (int i = 0; i < count; ++i) items.push_back({"item" + std::to_string(i), i == 1 ? "about one" : ""});
        list->setPosition(x, y);
        list->setItems(items, 0, nullptr);
        list->listener = &log;
        return list;
    }
    // The cell centre of a row on the current page.
    static std::pair<int, int> cell(const PageSelectDialog& l, int row) {
        // The point lies 20 pixels from the left edge and 5 below the top of the row, with rows
        // counted from 0: row 3 of a list at (100, 100) gives (120, 177).
        return {l.x + 20, l.y + row * l.rowHeight + 5};
    }
    int poll(PageSelectDialog& list) {
        frame();
        return list.update();
    }
    // One matching vertex is enough. The log holds raw bytes, so draws with another stride are
    // skipped before any vertex is read as a Vertex3D. Clear the log before drawing, or earlier
    // draws count too.
    bool drawnInColor(uint32_t color) {
        for (const auto& d : device->draws) {
            const auto* v = reinterpret_cast<const gfx::Vertex3D*>(d.vertices.data());
            if (d.stride != sizeof(gfx::Vertex3D)) continue;
            for (std::size_t i = 0; i < d.vertices.size() / sizeof(gfx::Vertex3D); ++i)
                if (v[i].color == color) return true;
        }
        return false;
    }
    CursorLog log;
};

TEST_F(PageSelectTest, PageArithmeticAcrossEmptyOneFullAndOneMore) {
    struct Case {
        int count;
        int pages;
        int lastPageFirst;  // the cursor after paging down twice from 0
    };
    // Paging adds ten to the cursor and stops at the last item: with 10 items it goes from 0 to 9
    // and stays, with 11 it reaches 10 on the second page. An empty list has no pages, a scroll
    // maximum of -1 and a cursor that stays at 0.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {10, 1, 9}, {11, 2, 10}};
    for (const Case& c : cases) {
        auto list = makeList(c.count);
        EXPECT_EQ(list->getPageCount(), c.pages) << c.count;
        EXPECT_EQ(list->getScrollBar().maximum, c.count - 1) << c.count;
        for (int i = 0; i < 2; ++i) {
            testsupport::pushWheel(-1);  // towards the user: a page down
            EXPECT_EQ(poll(*list), 0) << c.count;
        }
        EXPECT_EQ(list->cursor, c.lastPageFirst) << c.count;
        device->clearLog();
        list->draw();  // an empty list draws its frame and no counter
    }
    // A list of no rows per page still pages by one row.
    PageSelectDialog none(gui(), 0, 100, 24, 512);
    EXPECT_EQ(none.perPage(), 1);
}

TEST_F(PageSelectTest, PagingByTheWheelAndThePageButtons) {
    auto list = makeList(25);
    // The cursor keeps its place within the page, 3 to 13, unless the list ends first: 18 + 10
    // would be 28, so it stops at 24, the last of 25 items.
    const std::pair<int, int> downs[] = {{3, 13}, {18, 24}};
    for (const auto& [from, to] : downs) {
        list->setSelected(from);
        testsupport::pushWheel(-1);
        poll(*list);
        EXPECT_EQ(list->cursor, to) << from;
    }
    // The same rule upwards: 5 - 10 would be negative, so the cursor stops at 0.
    const std::pair<int, int> ups[] = {{13, 3}, {5, 0}};
    for (const auto& [from, to] : ups) {
        list->setSelected(from);
        testsupport::pushWheel(1);
        poll(*list);
        EXPECT_EQ(list->cursor, to) << from;
    }
    // The down page button below the list, then its counter.
    list->setSelected(0);
    const Button& down = list->getDownButton();
    // The list is 230 pixels wide, 200 for the column and 30 more, which puts the button at x 320.
    // Ten rows of 24 pixels and a gap of 2 put it at y 342.
    EXPECT_EQ(down.x, (200 + 30) - 30 + 100 + 20);
    EXPECT_EQ(down.y, 100 + 2 + 240);
    // The click leaves its release queued; the poll below takes it, and that is when the page
    // turns.
    clickAt(down.x + 2, down.y + 2);
    poll(*list);
    EXPECT_EQ(list->cursor, 10);
    // The list has used up the press, so the next update does not page again.
    EXPECT_FALSE(list->getDownButton().isPressed());
    EXPECT_EQ(list->getPage(), 1);
}

TEST_F(PageSelectTest, KeysStopAtTheEndsAndTheWheelReachesTheLastItem) {
    auto list = makeList(3);
    tap(DIK_DOWN);
    poll(*list);
    tap(DIK_DOWN);
    poll(*list);
    EXPECT_EQ(list->cursor, 2);
    tap(DIK_DOWN);
    poll(*list);
    EXPECT_EQ(list->cursor, 2);
    tap(DIK_UP);
    poll(*list);
    EXPECT_EQ(list->cursor, 1);
    // The third Down at the last item is missing here: a key that cannot move the cursor reports
    // nothing.
    EXPECT_EQ(log.moves, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 1}}));
    list->setSelected(0);
    // Ten rows down from 0 goes past the end of three items, so the wheel lands on the last one
    // even though there is just one page.
    testsupport::pushWheel(-1);
    poll(*list);
    EXPECT_EQ(list->cursor, 2);
    // Left and right do nothing with one column.
    tap(DIK_LEFT);
    poll(*list);
    EXPECT_EQ(list->cursor, 2);
}

// Results of update() seen here: 0 while nothing is decided, 1 for a choice and -1 for a cancel.
// Both decisions play their own sound, and a choice hides the list, so show() is needed before it
// is used again.
TEST_F(PageSelectTest, ClickDecidesHidesAndSounds) {
    auto list = makeList(5);
    auto [x, y] = cell(*list, 3);
    move(x, y);
    EXPECT_EQ(poll(*list), 0);  // resting moves the cursor only
    EXPECT_EQ(list->cursor, 3);
    clickAt(x, y);
    EXPECT_EQ(poll(*list), 1);
    EXPECT_FALSE(list->shown);
    EXPECT_EQ(std::string(list->getSelectedText()), "item3");
    EXPECT_EQ(played(), std::vector<std::string>({"music/se_click.ogg"}));
    EXPECT_EQ(list->getFrame(), nullptr);  // its own frame goes with hiding
    list->show();
    // One call, from show(): neither creating the list nor hiding it by the click was reported.
    EXPECT_EQ(log.shows, 1);
    // The release queued ahead of the press and the frame after it let the device see the button
    // go down and come up in separate polls.
    release(x, y, SDL_BUTTON_RIGHT);
    press(x, y, SDL_BUTTON_RIGHT);
    frame();
    release(x, y, SDL_BUTTON_RIGHT);
    EXPECT_EQ(poll(*list), -1);
    EXPECT_EQ(played().back(), "music/se_cancel.ogg");
    list->show();
    // With cancelling switched off, X neither closes the list nor gives a result.
    list->cancelOption = false;
    tap(DIK_X);
    EXPECT_EQ(poll(*list), 0);
    EXPECT_TRUE(list->shown);
}

TEST_F(PageSelectTest, RestingMouseReportsTheCursorEveryFrameAndEdgesAreExcluded) {
    auto list = makeList(5);
    // The list spans x 100 to 330 and its last six pixels do not count: 324 is outside, 323 is
    // inside.
    move(100 + 200 + 30 - 6, 100 + 24 + 5);  // right edge of row 1: outside
    poll(*list);
    EXPECT_TRUE(log.moves.empty());
    move(100 + 200 + 30 - 7, 100 + 24 + 5);
    poll(*list);
    move(100 + 200 + 30 - 7, 100 + 24 + 6);
    poll(*list);
    // The second motion stays in row 1 and still reports, with old and new both 1. Listeners must
    // therefore cope with a cursor event that changes nothing.
    EXPECT_EQ(log.moves, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    EXPECT_EQ(list->cursor, 1);
}

TEST_F(PageSelectTest, DisabledItemsAreGreyAndCannotBeChosen) {
    auto list = makeList(4);
    // The flags may be shorter than the list: item 1 is disabled, while items 2 and 3 have no flag
    // and count as enabled.
    list->enabled = {true, false};
    auto [x, y] = cell(*list, 1);
    clickAt(x, y);
    poll(*list);
    EXPECT_EQ(poll(*list), 0);
    // A disabled item can still take the cursor; what it refuses is being chosen, by click or by
    // key.
    EXPECT_EQ(list->cursor, 1);
    EXPECT_FALSE(list->isSelectedEnabled());
    tap(DIK_Z);
    EXPECT_EQ(poll(*list), 0);
    EXPECT_TRUE(list->shown);
    device->clearLog();
    list->draw();
    EXPECT_TRUE(drawnInColor(PageSelectDialog::kDisabledColor));
    // Past the end of the flags items are enabled.
    list->setSelected(3);
    EXPECT_TRUE(list->isSelectedEnabled());
    tap(DIK_Z);
    EXPECT_EQ(poll(*list), 1);
}

// Without focus the list ignores both keys and a resting mouse. The first click then returns 3,
// takes the focus and leaves the cursor at 0; the same click repeated chooses the item and returns
// 1.
TEST_F(PageSelectTest, FirstClickOnlyTakesTheFocus) {
    auto list = makeList(4);
    list->firstClickOption = true;
    list->focus = false;
    tap(DIK_DOWN);
    poll(*list);
    EXPECT_EQ(list->cursor, 0);  // no keys without focus
    auto [x, y] = cell(*list, 2);
    move(x, y);
    EXPECT_EQ(poll(*list), 0);
    clickAt(x, y);
    EXPECT_EQ(poll(*list), 3);
    EXPECT_TRUE(list->focus);
    EXPECT_EQ(list->cursor, 0);
    clickAt(x, y);
    EXPECT_EQ(poll(*list), 1);
}

TEST_F(PageSelectTest, InformationLineAndUserData) {
    auto list = makeList(3);
    int a = 1, b = 2;
    // Two pointers for three items: item 2 has none and yields null instead of a read past the
    // end. They point at locals of this test, which outlive their use here.
    list->userData = {&a, &b};
    list->setSelected(1);
    EXPECT_EQ(list->getSelectedData(), &b);
    list->setSelected(2);
    EXPECT_EQ(list->getSelectedData(), nullptr);
    // The information text counts as well: "about one" has nine characters at half of 24 pixels,
    // 108, against 60 for "item0".
    EXPECT_EQ(list->getWidestLine(), 9 * 24 / 2);
    EXPECT_EQ(list->getInfoY(), 11 * 24 + 100);
    // An index past the end returns 3, here the number of items, and the cursor remains on item 2.
    EXPECT_EQ(list->setSelected(7), 3);
    EXPECT_EQ(list->cursor, 2);
}

TEST_F(PageSelectTest, ScrollBarFollowsTheCursorAndItsTrackMapsTheMouse) {
    auto list = makeList(25);
    list->scrollBarOption = true;
    ScrollBar2& bar = list->getScrollBar();
    EXPECT_EQ(bar.x, 230 + 100);
    EXPECT_EQ(bar.trackHeight, 240);
    list->setSelected(12);
    // Puts the bar level with the cursor by hand, so the key press below moves both from 12 to 13.
    bar.setValue(12);
    tap(DIK_DOWN);
    poll(*list);
    EXPECT_EQ(bar.getValue(), 13);
    // The maximum is 24, one less than the item count, so value 13 puts the thumb 130 pixels down
    // the 240-pixel track.
    EXPECT_EQ(bar.getThumbOffset(), 13 * 240 / 24);
    clickAt(bar.x + 5, bar.y + 230);  // below the thumb: jumps
    poll(*list);
    // The mouse position is scaled by the item count and rounded down: 230 * 25 / 240 gives 23,
    // and the cursor follows the bar there.
    EXPECT_EQ(bar.getValue(), 230 * 25 / 240);
    EXPECT_EQ(list->cursor, bar.getValue());
    // A bar without a track ignores the mouse instead of dividing by zero.
    bar.trackHeight = 0;
    bar.setValueFromY(500);
    EXPECT_EQ(bar.getValue(), 230 * 25 / 240);
}

TEST_F(PageSelectTest, ButtonRowMovesByKeysAndStopsAtTheLast) {
    writePicture("row.png", 200, 100);
    // The atlas names a normal and a pushed picture for "tab". Both files must exist before the
    // button row below is built from them.
    writeData("row.xml",
              "<TextureAtlas><sprite n=\"tab\" x=\"0\" y=\"0\" w=\"40\" h=\"20\"/>"
              "<sprite n=\"tab_push\" x=\"0\" y=\"20\" w=\"40\" h=\"20\"/></TextureAtlas>");
    // Declared before the list, which keeps a pointer to it, so the row is destroyed later.
    TexturePackerGUI row(gui(), "row.png", "row.xml");
    for (int i = 0; i < 3; ++i)
        row.buttons.push_back(new TexturePackerButton(row.getPacker(), "tab", 100 + 40 * i, 70));
    auto list = makeList(3);
    list->buttonGui = &row;
    // Copies the pointers, not the buttons, so a press made through the list shows in row.buttons
    // too.
    list->rowButtons = row.buttons;
    // Up on the first item has nowhere to go in the list and enters the button row instead.
    tap(DIK_UP);
    poll(*list);
    EXPECT_TRUE(list->buttonRowMode);
    // Four steps for three buttons: the index stops at 2 rather than wrapping round.
    for (int i = 0; i < 4; ++i) {
        tap(DIK_RIGHT);
        poll(*list);
    }
    EXPECT_EQ(list->buttonIndex, 2);
    tap(DIK_Z);
    // A press in the button row returns 2, which keeps it apart from choosing an item, and marks
    // the button itself.
    EXPECT_EQ(poll(*list), 2);
    EXPECT_TRUE(row.buttons[2]->pressed);
    row.buttons[2]->pressed = false;  // the owner acts on it
    // Down leaves the row without also moving the cursor, which is still on item 0.
    tap(DIK_DOWN);
    poll(*list);
    EXPECT_FALSE(list->buttonRowMode);
    EXPECT_EQ(list->cursor, 0);
}

}  // namespace
