// The status page: the panel cursor over one to four members, making a
// member leader, the two views, the gold line and the block of figures.
#include "kari/status/MemberStatusDraw.h"
#include "kari/status/StatusCl.h"
#include "kari/status/StatusText.h"
#include "status_world.h"

namespace statustest {
namespace {

// Exercises the status page through the opened menu, and its text and figure helpers directly.
// Page tests choose a party, open the menu and send keys or clicks, then read the cursor, the
// view, the party order or the placed sprites. Position 0 in the party is the leader, so making a
// member leader shows up as a changed order in getParty().
class StatusTabTest : public StatusWorld {
protected:
    // The party is set before the menu opens. Each call replaces the part, so a page obtained from
    // an earlier call must not be used afterwards.
    StatusCl& openWith(std::initializer_list<int> ids) {
        party(ids);
        open(false);
        return tab<StatusCl>();
    }
};

TEST_F(StatusTabTest, TheCursorStaysOnPanelsThatHoldAMember) {
    // Panels 0 and 1 form the upper row, 2 and 3 the lower. With three members, down goes from 0
    // to 2, and right would then reach the empty panel 3, so the cursor stays on 2.
    const struct {
        std::initializer_list<int> ids;
        int start;
        std::vector<int> keys;
        int expected;
    } cases[] = {
        {{1}, 0, {DIK_RIGHT}, 0},
        {{1}, 0, {DIK_DOWN}, 0},
        {{1, 2}, 0, {DIK_RIGHT}, 1},
        {{1, 2}, 0, {DIK_DOWN}, 0},
        {{1, 2, 3}, 0, {DIK_DOWN, DIK_RIGHT}, 2},  // nobody on panel 3
        {{1, 2, 3}, 0, {DIK_RIGHT, DIK_DOWN}, 1},
        {{1, 2, 3}, 0, {DIK_DOWN, DIK_UP, DIK_RIGHT, DIK_LEFT}, 0},
    };
    for (const auto& c : cases) {
        StatusCl& page = openWith(c.ids);
        ASSERT_EQ(page.getCursor(), c.start);
        for (int key : c.keys) pressKey(key);
        EXPECT_EQ(page.getCursor(), c.expected) << c.ids.size() << " members";
    }
}

TEST_F(StatusTabTest, AOnTheLeaderFlipsTheViewAndOnAnotherMakesItLeader) {
    StatusCl& page = openWith({1, 2, 3});
    pressKey(DIK_Z);
    EXPECT_FALSE(page.isParametersView());
    EXPECT_EQ(spriteAt("status_para_s"), std::make_pair(350, 15));
    pressKey(DIK_RIGHT);
    pressKey(DIK_Z);
    EXPECT_EQ(kari().getParty()[0]->id, 2);
    EXPECT_EQ(kari().getParty()[1]->id, 1);
    // The cursor was on panel 1; after the swap it is back on panel 0, where the new leader now
    // stands.
    EXPECT_EQ(page.getCursor(), 0);
    EXPECT_FALSE(page.isParametersView());  // the swap leaves the view alone
    EXPECT_TRUE(kari().isLeaderChanged());
}

TEST_F(StatusTabTest, AClickOnAMembersPanelSwapsOnlyAndOnAnEmptyPanelNothing) {
    StatusCl& page = openWith({1, 2, 3});
    EXPECT_EQ(clickUpdate(900, 600), 0);  // panel 3 is empty
    EXPECT_EQ(page.getCursor(), 0);
    EXPECT_TRUE(page.isParametersView());
    EXPECT_EQ(kari().getParty()[0]->id, 1);
    clickUpdate(300, 500);  // panel 2: the third member
    // Member 3 moves straight to the front although the cursor was still on the leader, so the
    // click picks the panel by itself.
    EXPECT_EQ(kari().getParty()[0]->id, 3);
    EXPECT_EQ(page.getCursor(), 0);
    EXPECT_TRUE(page.isParametersView());
    clickUpdate(300, 100);  // the leader's panel flips the view
    EXPECT_FALSE(page.isParametersView());
}

TEST_F(StatusTabTest, PanelsSitOnTheirGrid) {
    openWith({1, 2, 3});
    EXPECT_EQ(spriteAt("face_rinsya2"), std::make_pair(110, 40));
    EXPECT_EQ(spriteAt("kaede"), std::make_pair(670, 260));
    EXPECT_EQ(spriteAt("face_sora"), std::make_pair(110, 400));
    // The index counts from 0 in order of instance id, so 2 asks for the third placed copy. The
    // lower row lies 360 pixels below the upper, as the faces at y 40 and 400 show.
    EXPECT_EQ(spriteAt("status_para", 2), std::make_pair(350, 375));
    EXPECT_EQ(tab<StatusCl>().getFrames().getVertices().empty(), false);
}

TEST_F(StatusTabTest, FaceKeysFollowTheStoryFlag) {
    // No menu is opened here: faceKey() needs just the member and the flags.
    party({1, 2});
    const Mikata& first = *kari().getParty()[0];
    EXPECT_EQ(statustext::faceKey(first, &world->flags), "rinsya2");
    world->setFlag(1100);
    EXPECT_EQ(statustext::faceKey(first, &world->flags), "rinsya");
    EXPECT_EQ(statustext::faceKey(*kari().getParty()[1], nullptr), "kaede");
}

TEST_F(StatusTabTest, TextsOfTheBlock) {
    EXPECT_EQ(StatusCl::goldText(1234567), "１，２３４，５６７ＧＯＬＤ");
    EXPECT_EQ(StatusCl::goldText(0), "０ＧＯＬＤ");
    // Level 29 gives 10 * 24389 = 243890; from level 30 on, -1 takes the place of a figure.
    EXPECT_EQ(statustext::nextLevelExp(29), 10 * 29 * 29 * 29);
    EXPECT_EQ(statustext::nextLevelExp(30), -1);
    EXPECT_EQ(statustext::nextLevelExp(1000), -1);
    EXPECT_EQ(statustext::padColumns("剣", 6), "剣　　");
    // A full-width character takes two columns: "a剣" fills 3, two wide spaces bring it to 7, and
    // one narrow space completes 8.
    EXPECT_EQ(statustext::padColumns("a剣", 8), "a剣　　 ");
    // Five bytes would split the third character, so the cut falls back to two whole ones.
    EXPECT_EQ(statustext::cutSjis("あいう", 5), "あい");
    // 3000 characters and one digit must all survive, so long results may not be truncated.
    EXPECT_EQ(statustext::format("%s%d", std::string(3000, 'x').c_str(), 7).size(), 3001u);
}

TEST_F(StatusTabTest, TheBlockSumsWornItemsAndNamesEmptySlots) {
    party({1});
    Mikata& m = *kari().getParty()[0];
    // Built by hand, so the figures can be tested without opening the menu.
    const StatusContext context{kari(), {*input, env.graphics(), env.layer()}, &scene, nullptr, nullptr, -1};
    // The demo's first adventurer starts with a short sword (attack 6) and a
    // leather breastplate (HP 10, defence 6, magic resistance 2).
    EXPECT_EQ(MemberStatusDraw::equipmentSum(context, m, int(Stat::Attack)), 6);
    EXPECT_EQ(MemberStatusDraw::equipmentSum(context, m, int(Stat::Defence)), 6);
    EXPECT_EQ(MemberStatusDraw::equipmentName(context, m, 2), "なし");
    // Slot value 0 means no skill; any other value tested here is the id used to look the skill
    // up.
    m.skillSlots[0] = 0;
    EXPECT_EQ(MemberStatusDraw::skillName(context, m, 0), "なし");
    m.skillSlots[0] = 1;
    EXPECT_EQ(MemberStatusDraw::skillName(context, m, 0), kari().getSkill(1)->name);
}

}  // namespace
}  // namespace statustest
