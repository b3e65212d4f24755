// The dungeon's part of the save: a byte-exact round trip, and damaged
// blocks that fail the load and change nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "core/BinaryReader.h"
#include "dungeon/dungeon_fixture.h"

namespace {

using dungeontest::DungeonWorld;
using dungeontest::flatRoom;

class SaveTest : public DungeonWorld {
protected:
    // A room with something in every list the block keeps.
    void busyRoom() {
        writeRoom(1, 30, 12, flatRoom(30, 12, 10));
        writeEvents(1, {"1,\"12,9\",slime,no,monster1,slime,0,0,0,5,0", "2,\"4,2\",stone,no,pushstone,,0,0,0,0,0",
                        "3,\"6,9@10,9\",floor,no,movefloor,,0,0,0,2,0", "4,\"20,9\",pit,no,monsterpit1,slime,0,0,0,4,0",
                        "5,\"8,5\",light,no,light,,0,0,0,0,0"});
        enter(1, 3, 10);
        dungeon->addNPC(1, "kaede", 15, 9);
        dungeon->moveChara(1, "r20,:useitem,l5");
        dungeon->setDarkColor(0x99000000);
        state().defeatedMap[2].push_back({4, 9, 7});
        frame(5);
        // The load puts the player on its tile: one that stands on one round-trips exactly.
        player().place(3 * 32, 10 * 32, state().scrollX, state().scrollY);
        dungeon->movePlayer("r3,j");
    }
    std::vector<char> save(Dungeon2D& d) {
        std::vector<char> out;
        d.saveData(out, nullptr);
        return out;
    }
    int load(Dungeon2D& d, const std::vector<char>& bytes, int version = Dungeon2D::kSaveVersion) {
        BinaryReader reader(bytes.data(), int(bytes.size()));
        const int result = d.loadData(reader, version, nullptr);
        consumed = reader.failed() ? -1 : reader.cursor;
        return result;
    }
    int consumed = 0;
};

TEST_F(SaveTest, AfterALoadTheRoomsInitScriptRunsAgainAtTheNextDraw) {
    busyRoom();
    const std::vector<char> bytes = save(*dungeon);
    Dungeon2D again(&scene, input.get(), kari.get(), &env.graphics(), &env.layer());
    // Loaded from the title: the dungeon is made current only by the scene's block, after this one.
    scene.nowPartName = "title";
    scene.novel.dungeonScript = false;
    scene.scripts.clear();
    ASSERT_EQ(load(again, bytes), 0);
    // What the scene's own block loads after this one replaces the script that entering the room started.
    scene.scripts.clear();
    again.draw();
    EXPECT_EQ(scene.scripts, (std::vector<std::string>{"dun_init1-1.scr"}));
    again.draw();
    EXPECT_EQ(scene.scripts.size(), 1u);
    // The script that entering the room started is marked as the dungeon's.
    EXPECT_TRUE(scene.novel.isDungeonScript());
}

TEST_F(SaveTest, WithoutADungeonScriptTheLoadQueuesNoInitScript) {
    busyRoom();
    const std::vector<char> bytes = save(*dungeon);
    // A scene without a novel scene has no script of the dungeon running.
    scene.novelLoader = nullptr;
    Dungeon2D again(&scene, input.get(), kari.get(), &env.graphics(), &env.layer());
    ASSERT_EQ(load(again, bytes), 0);
    scene.scripts.clear();
    again.draw();
    again.draw();
    EXPECT_TRUE(scene.scripts.empty());
    EXPECT_TRUE(again.state().pendingScript.empty());
}

TEST_F(SaveTest, TheBlockRoundTripsByteForByte) {
    busyRoom();
    const std::vector<char> first = save(*dungeon);
    ASSERT_GT(first.size(), 200u);
    Dungeon2D again(&scene, input.get(), kari.get(), &env.graphics(), &env.layer());
    ASSERT_EQ(load(again, first), 0);
    EXPECT_EQ(consumed, int(first.size()));
    const std::vector<char> second = save(again);
    ASSERT_EQ(second.size(), first.size());
    const auto diff = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_EQ(diff.first, first.end()) << "first difference at byte " << (diff.first - first.begin());
    EXPECT_EQ(again.state().monsterList.size(), 1u);
    EXPECT_EQ(again.state().npcMap.size(), 1u);
    EXPECT_EQ(again.state().defeatedMap.at(2).front().x, 7);
    EXPECT_EQ(again.state().darkColor, 0x99000000u);
}

TEST_F(SaveTest, OutsideADungeonTheBlockIsOneZeroByte) {
    Dungeon2D empty(&scene, input.get(), kari.get(), &env.graphics(), &env.layer());
    EXPECT_EQ(save(empty), std::vector<char>{0});
    EXPECT_EQ(load(empty, {0}), 0);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(empty.getPlayer(), nullptr);
}

TEST_F(SaveTest, DamagedBlocksFailTheLoadAndChangeNothing) {
    busyRoom();
    const std::vector<char> good = save(*dungeon);
    // The stones' count lies right after the player's fixed part.
    const std::size_t stoneCount = 1 + 7 * 4 + SpineChara::kSaveRecordSize;
    const auto withInt = [&](std::size_t at, int value) {
        std::vector<char> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {
        {"one byte", std::vector<char>(good.begin(), good.begin() + 1)},
        {"in the player", std::vector<char>(good.begin(), good.begin() + 20)},
        {"half", std::vector<char>(good.begin(), good.begin() + long(good.size() / 2))},
        {"one short", std::vector<char>(good.begin(), good.end() - 1)},
        {"stones past the end", withInt(stoneCount, 1000000)},
        {"negative stones", withInt(stoneCount, -1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(*dungeon, c.bytes), -1) << c.name;
        EXPECT_EQ(consumed, -1) << c.name;
        EXPECT_EQ(save(*dungeon), good) << c.name;
    }
}

TEST_F(SaveTest, AnUnknownCharacterInTheBlockStopsNamingIt) {
    busyRoom();
    std::vector<char> bytes = save(*dungeon);
    const std::string slime = std::string("slime") + '\0';
    const auto at = std::search(bytes.begin(), bytes.end(), slime.begin(), slime.end());
    ASSERT_NE(at, bytes.end());
    std::copy_n("slimy", 5, at);
    testsupport::echoTextBoxesToStderr();
    EXPECT_EXIT(load(*dungeon, bytes), testing::ExitedWithCode(1), "slimy");
}

}  // namespace
