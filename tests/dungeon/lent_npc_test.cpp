// A party character lent to a room as an NPC: the menu moves it about (the
// formation page) or makes it anew (a look switched on the equipment page, a
// loaded save), and the room takes it back where it stood, on its own walls.
#include <gtest/gtest.h>

#include "dungeon/dungeon_fixture.h"

namespace {

using dungeontest::DungeonWorld;

constexpr int kLender = 3;  // sora, the forest's first room's NPC

class LentNpcTest : public DungeonWorld {
protected:
    void SetUp() override {
        DungeonWorld::SetUp();
        kari->joinParty(kLender, 1);
        enterFlatRoom();
        dungeon->addNPC(1, "sora", 20, 19);
        frame(20);
    }
    SpineChara* npc() { return dungeon->npcChara(state().npcMap.at(1)); }
};

struct MenuCase {
    const char* what;
    void (*act)(Kari& kari, SpineChara& chara);
};

const MenuCase kMenuCases[] = {
    {"moved to a formation cell",
     [](Kari&, SpineChara& c) {
         c.setPosition(0.0f, 0.0f);
         c.setScale(0.5f);
         c.groundY = 300;
         c.grid = nullptr;
     }},
    {"made anew for another look",
     [](Kari& kari, SpineChara&) {
         Mikata* m = kari.getMikata(kLender);
         m->alternateLook = m->alternateLook ? 0 : 1;
         kari.createSpineChara(kLender);
     }},
    {"made anew with every character", [](Kari& kari, SpineChara&) { kari.createSpineChara(-1); }},
};

TEST_F(LentNpcTest, TheRoomTakesItsNpcBackWhereItStoodAfterTheMenu) {
    for (const MenuCase& c : kMenuCases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(npc(), nullptr);
        const int x = npc()->x, height = npc()->height;
        const bool facingLeft = npc()->isFacingLeft();
        // The menu opens over the room, does its work and closes.
        state().menuOpened = true;
        dungeon->draw();
        c.act(*kari, *npc());
        dungeon->draw();
        frame(3);
        ASSERT_EQ(npc(), kari->getSpineChara(kLender));
        EXPECT_EQ(npc()->grid, state().grid.wallData());
        EXPECT_EQ(npc()->gridWidth, state().grid.width());
        EXPECT_EQ(npc()->x, x);
        EXPECT_EQ(npc()->height, height);
        EXPECT_EQ(npc()->groundY, 0);
        EXPECT_EQ(npc()->isFacingLeft(), facingLeft);
        EXPECT_EQ(state().npcMap.size(), 1u);
    }
}

TEST_F(LentNpcTest, ARoomNpcOfItsOwnIsNotLent) {
    dungeon->addNPC(2, "slime", 25, 19);
    const auto& own = state().npcMap;
    ASSERT_EQ(own.count(2), 1u);
    EXPECT_EQ(own.at(2).lender, 0);
    EXPECT_EQ(own.at(1).lender, kLender);
}

}  // namespace
