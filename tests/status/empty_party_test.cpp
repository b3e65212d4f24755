// The tabs that pick a member, opened on a party with nobody in it (a script
// removed everyone, or a save held an empty party): nothing to pick, a notice
// instead of the member, and the menu still closes.
#include <string>

#include "graphics/FreeTypeTexture.h"
#include "graphics/GlyphAtlas.h"
#include "kari/status/StatusText.h"
#include "platform/Encoding.h"
#include "status_world.h"

namespace statustest {
namespace {

class EmptyPartyTest : public StatusWorld, public ::testing::WithParamInterface<const char*> {};

// Every character of the notice was laid out by the menu's text renderer.
::testing::AssertionResult showsNoMemberNotice(FreeTypeTexture& text) {
    GlyphAtlas atlas = text.getAtlas();
    for (char32_t code : platform::sjisToUtf32(statustext::kNoMemberText)) {
        if (atlas.find(code) == nullptr)
            return ::testing::AssertionFailure() << "no glyph U+" << std::hex << std::uint32_t(code);
    }
    return ::testing::AssertionSuccess();
}

TEST_P(EmptyPartyTest, OpensWithNothingToPickAndCloses) {
    party({});
    open();
    for (int k = 0; k < part->getTabCount(); ++k)
        if (part->getTabIcon(k) == GetParam()) part->switchTab(k);
    frame();
    for (int key : {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_Z, DIK_Z}) {
        EXPECT_EQ(pressKey(key), 0) << key;
        part->draw();
    }
    clickUpdate(200, 390);  // where the first small face or panel would be
    clickUpdate(500, 140);  // a row
    part->draw();
    EXPECT_TRUE(showsNoMemberNotice(*part->getText()));
    EXPECT_TRUE(kari().getParty().empty());
}

INSTANTIATE_TEST_SUITE_P(MemberTabs, EmptyPartyTest, ::testing::Values("icon_equip1", "icon_skill1", "icon_manage1"));

}  // namespace
}  // namespace statustest
