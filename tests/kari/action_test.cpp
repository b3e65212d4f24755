// The action table read from rows of "action.csv".
#include <gtest/gtest.h>

#include "kari/Action.h"

namespace {

// A row of 26 cells with the given cells filled in.
std::vector<std::string> row(std::initializer_list<std::pair<std::size_t, std::string>> cells, std::size_t size = 26) {
    // The key cells are set before the given cells, so a test can override them: {1, "2"} makes
    // the row action 2 of "hero". The given indexes must lie below the size, as they are not
    // checked.
    std::vector<std::string> r(size);
    r[0] = "hero";
    r[1] = "1";
    for (const auto& [i, v] : cells) r[i] = v;
    return r;
}

// Gives nearly every cell its own value, so a column read into the wrong field shows up. Cell 18
// holds text that no field is expected to receive.
TEST(ActionTable, ReadsEveryColumn) {
    ActionList list;
    Action::addRows(list, {row({{2, "slash"},  {3, "attack1"},  {4, "1"},      {5, "f10,x,b5"}, {6, "u2"},
                                {7, "2"},      {8, "2"},        {9, "5"},      {10, "3"},       {11, "4"},
                                {12, "b8,j4"}, {13, "1"},       {14, "6"},     {15, "7"},       {16, "2"},
                                {17, "9"},     {18, "ignored"}, {19, "swing"}, {20, "hit"},     {21, "12#A#30#-40"},
                                {22, "7#10"},  {23, "3#F"},     {24, "1.5"},   {25, "yah"}})});
    const Action* a = Action::find(list, "hero", 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "slash");
    EXPECT_EQ(a->animation, "attack1");
    EXPECT_TRUE(a->loop);
    EXPECT_TRUE(a->cancel);
    ASSERT_EQ(a->startMotion.size(), 2u);  // the one-letter piece is skipped
    EXPECT_EQ(a->startMotion[0].command, 'f');
    EXPECT_EQ(a->startMotion[0].value, 10);
    EXPECT_EQ(a->startMotion[1].command, 'b');
    EXPECT_EQ(a->startMotion[1].value, 5);
    EXPECT_EQ(a->runningMotion.size(), 1u);
    EXPECT_EQ(a->knockBack.size(), 2u);
    EXPECT_EQ(a->attackBoxKind, 2);
    EXPECT_EQ(a->kind, 2);
    EXPECT_EQ(a->windowStart, 5);
    EXPECT_EQ(a->windowOffset, 3);
    EXPECT_EQ(a->windowLength, 4);
    EXPECT_EQ(a->reHitDelay, 6);
    EXPECT_EQ(a->afterImages, 7);
    EXPECT_EQ(a->chainAction, 2);
    EXPECT_EQ(a->followUp, 9);
    EXPECT_EQ(a->sound, "swing");
    EXPECT_EQ(a->hitSound, "hit");
    EXPECT_EQ(a->effectTrigger.number, 12);
    EXPECT_EQ(a->effectTrigger.timing, 'A');
    EXPECT_EQ(a->effectTrigger.x, 30);
    EXPECT_EQ(a->effectTrigger.y, -40);
    EXPECT_EQ(a->hitEffect.number, 7);
    EXPECT_EQ(a->hitEffect.x, 0);  // two pieces: no offsets
    EXPECT_EQ(a->shotTrigger.number, 3);
    EXPECT_EQ(a->shotTrigger.timing, 'F');
    EXPECT_FLOAT_EQ(a->animationSpeed, 1.5f);
    EXPECT_EQ(a->voice, "yah");
}

// The trigger's timing is its second piece, 'S' when absent. Offsets count only when both are
// there: "12#R#5" has one and leaves x and y at 0, and a hit effect needs three pieces. A number
// that cannot be read gives 0 but does not stop the timing from being read, as "x#A" shows.
TEST(ActionTable, TriggerAndHitEffectCells) {
    const struct {
        const char* cell;
        int number, x, y;
        char timing;
    } triggers[] = {{"", 0, 0, 0, 'S'},
                    {"12", 12, 0, 0, 'S'},
                    {"12#E", 12, 0, 0, 'E'},
                    {"12#R#5", 12, 0, 0, 'R'},
                    {"12#A#30#-40", 12, 30, -40, 'A'},
                    {"x#A", 0, 0, 0, 'A'}};
    for (const auto& t : triggers) {
        // A fresh list for each case is needed: the rows share the key hero/1 and the first row of
        // a key wins, so a common list would keep returning the first cell.
        ActionList list;
        Action::addRows(list, {row({{21, t.cell}})});
        const ActionTrigger& got = Action::find(list, "hero", 1)->effectTrigger;
        EXPECT_EQ(got.number, t.number) << t.cell;
        EXPECT_EQ(got.timing, t.timing) << t.cell;
        EXPECT_EQ(got.x, t.x) << t.cell;
        EXPECT_EQ(got.y, t.y) << t.cell;
    }
    const struct {
        const char* cell;
        int number, x, y;
    } hits[] = {{"", 0, 0, 0}, {"7", 7, 0, 0}, {"7#10", 7, 0, 0}, {"7#10#-3", 7, 10, -3}};
    for (const auto& h : hits) {
        ActionList list;
        Action::addRows(list, {row({{22, h.cell}})});
        const HitEffect& got = Action::find(list, "hero", 1)->hitEffect;
        EXPECT_EQ(got.number, h.number) << h.cell;
        EXPECT_EQ(got.x, h.x) << h.cell;
        EXPECT_EQ(got.y, h.y) << h.cell;
    }
}

TEST(ActionTable, ShortRowsAreSkippedAndTheFirstOfAKeyWins) {
    ActionList list;
    // The row of 25 cells comes first, so "first" can be found only if that row was dropped rather
    // than stored. The last row changes the number to 2 and so makes a second key, which gives the
    // size of 2.
    Action::addRows(list, {row({{3, "short"}}, 25), row({{3, "first"}}), row({{3, "second"}}), row({{1, "2"}})});
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(Action::find(list, "hero", 1)->animation, "first");
    EXPECT_EQ(Action::find(list, "hero", 3), nullptr);
    EXPECT_EQ(Action::find(list, "mage", 1), nullptr);
}

// A cell that is no positive number falls back to normal speed. That includes an empty cell, so
// rows that leave column 24 out also play at 1.
TEST(ActionTable, SpeedsOfZeroOrLessOrTextAreOne) {
    for (const char* cell : {"0", "-1", "fast", "", "0.0"}) {
        ActionList list;
        Action::addRows(list, {row({{24, cell}})});
        EXPECT_FLOAT_EQ(Action::find(list, "hero", 1)->animationSpeed, 1.0f) << cell;
    }
}

TEST(ActionTable, InputWindowFollowsTheAttackFrames) {
    Action a;
    a.windowStart = 5;
    a.windowOffset = 3;
    a.windowLength = 4;
    // The window opens at 5 + 3 = 8 and lasts 4 frames, so 8 to 11 are inside and 12 is not. With
    // a length of 0 no frame is inside, not even the opening one.
    for (int f = 0; f < 16; ++f) EXPECT_EQ(a.isInFrameRange(f), f >= 8 && f <= 11) << f;
    a.windowLength = 0;
    for (int f = 0; f < 16; ++f) EXPECT_FALSE(a.isInFrameRange(f)) << f;
    // Numbers from the table at the ends of their range do not wrap round.
    a.windowStart = a.windowOffset = a.windowLength = 2147483647;
    // In wrapping int arithmetic start plus offset would become -2 and the end 2147483645, which
    // would put frame 0 inside the window. The sums therefore have to be made in a wider type or
    // avoided.
    EXPECT_FALSE(a.isInFrameRange(0));
    // The smallest int is written as a subtraction because 2147483648 itself does not fit an int.
    EXPECT_FALSE(a.isInFrameRange(-2147483647 - 1));
}

}  // namespace
