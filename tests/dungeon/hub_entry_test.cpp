// The way in from the school hub and the battle word's ties to the dungeon:
// a sortie enters the dungeon's start room, asks for an auto-save and
// forgets the beaten monsters; "goBattle" keeps the player's place.
#include <gtest/gtest.h>

#include "dungeon/dungeon_fixture.h"
#include "gui/GuiContext.h"
#include "kari/GameCommand.h"
#include "kari/town/Gakuen.h"
#include "script/script_fixture.h"

namespace {

using dungeontest::DungeonWorld;
using dungeontest::flatRoom;

// A scene whose "dungeon" part is a real dungeon, made current as the real scene does.
class HubScene : public dungeontest::RecordingScene {
public:
    ScenePart* getScenePart(const std::string& name) override { return name == "dungeon" ? dungeon : nullptr; }
    ScenePart* changeScenePart(const std::string& name) override {
        changes.push_back(name);
        ScenePart* part = getScenePart(name);
        if (part) part->init();
        return part;
    }
    Dungeon2D* dungeon = nullptr;
    std::vector<std::string> changes;
};

class HubEntryTest : public DungeonWorld {
protected:
    void SetUp() override {
        DungeonWorld::SetUp();
        // The demo's forest starts in room 1 at tile (3, 20).
        writeRoom(1, 60, 23, flatRoom(60, 23, 21));
        writeEvents(1, {});
        hubDungeon = std::make_unique<Dungeon2D>(&hubScene, input.get(), kari.get(), &env.graphics(), &env.layer());
        hubScene.dungeon = hubDungeon.get();
    }
    void TearDown() override {
        hubDungeon.reset();
        DungeonWorld::TearDown();
    }
    std::unique_ptr<Gakuen> makeHub() {
        return std::make_unique<Gakuen>(GuiContext{*input, env.graphics(), env.layer()}, &hubScene, kari.get(), nullptr,
                                        nullptr);
    }

    HubScene hubScene;
    std::unique_ptr<Dungeon2D> hubDungeon;
};

TEST_F(HubEntryTest, ASortieEntersTheStartRoomAndForgetsTheBeatenMonsters) {
    const DungeonData* forest = kari->getDungeon(kDungeon);
    ASSERT_NE(forest, nullptr);
    hubDungeon->state().defeatedMap[2].push_back({1, 5, 6});
    auto hub = makeHub();
    hub->chooseSortie({forest, nullptr, true});
    hub->update();
    EXPECT_EQ(hubScene.changes, (std::vector<std::string>{"dungeon"}));
    const DungeonState& s = hubDungeon->state();
    EXPECT_EQ(std::pair(s.dungeonNo, s.roomNo), std::pair(kDungeon, 1));
    ASSERT_NE(hubDungeon->getPlayer(), nullptr);
    EXPECT_EQ(std::pair(hubDungeon->getPlayer()->x, hubDungeon->getPlayer()->height), std::pair(3 * 32, 20 * 32));
    EXPECT_TRUE(s.autoSaveRequested);
    EXPECT_TRUE(s.defeatedMap.empty());
    EXPECT_EQ(hubScene.scripts.back(), "dun_init1-1.scr");
    EXPECT_TRUE(hub->getNextScene().empty());
}

TEST_F(HubEntryTest, ComingBackToTheHubForgetsTheBeatenMonsters) {
    hubDungeon->state().defeatedMap[1].push_back({0, 20, 7});
    auto hub = makeHub();
    hub->init();
    EXPECT_TRUE(hubDungeon->state().defeatedMap.empty());
    hub->dispose();
}

TEST_F(HubEntryTest, ABattleFromAScriptKeepsThePlayersPlaceAndDefaultsToThisDungeon) {
    writeMap(2, 1, 60, 23, flatRoom(60, 23, 21));
    writeEvents(1, {});
    hubDungeon->init();
    hubDungeon->goDungeon(2, 1, 9, 20);
    kari->setCurrentDungeon(1);  // a script may have moved the game's note of the dungeon elsewhere
    GameCommand handler{*kari, &hubScene};
    handler.setDungeon(hubDungeon.get());
    testsupport::FakeDebug debug;
    EXPECT_EQ(handler.command(nullptr, &debug, "goBattle", {"groupNo=1", "endScript=win.scr"}), GameCommand::Done);
    const DungeonState& s = hubDungeon->state();
    EXPECT_EQ(std::pair(s.storedX, s.storedY), std::pair(9 * 32, 20 * 32));
    EXPECT_EQ(kari->getCurrentDungeon(), 2);
}

}  // namespace
