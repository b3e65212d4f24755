// The "game" block: byte-exact round trips, and damaged blocks that load nothing.
#include <gtest/gtest.h>

#include "KariFixture.h"
#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "kari/GameSaveBlock.h"

using namespace karitest;

namespace {

std::vector<char> saveOf(Kari& kari, FlagValue& flags) {
    std::vector<char> bytes;
    GameSaveBlock(kari, flags).saveData(bytes, nullptr);
    return bytes;
}

// A party state with something in every saved field.
void playSomeGame(Kari& kari) {
    giveStartingParty(kari);
    kari.joinParty(3, 7);
    kari.joinParty(2, 4);
    kari.setLeader(2);
    kari.addItem(34, 2);
    kari.addGold(1234);
    kari.addKill(3, 1);
    kari.addKill(3, 2);
    kari.addKill(4, 1);
    kari.addDungeonCount(3);
    kari.setCurrentDungeon(3);
    kari.setAcceptedQuest(2);
    kari.getRejoinList() = {3};
    Mikata* ann = kari.getMikata(1);
    ann->experience = 77;
    ann->alternateLook = 1;
    ann->skillSlots = {1, 2, 0, 0, 3};
    kari.updateUsedSkillPoint(ann);
}

}  // namespace

TEST(GameSave, StartingStateOfANewGame) {
    KariWorld world;
    giveStartingParty(*world.kari);
    const Kari& kari = *world.kari;
    ASSERT_EQ(kari.getParty().size(), 1u);
    EXPECT_EQ(kari.getParty()[0]->id, 1);
    EXPECT_EQ(kari.getParty()[0]->level, 1);
    EXPECT_EQ(kari.getInventory(), (std::map<int, int>{{1, 5}, {2, 3}, {3, 1}, {20, 5}, {21, 5}, {22, 5}, {26, 5}}));
    EXPECT_EQ(kari.getGold(), 300);
    EXPECT_EQ(world.flags.getInt(Kari::kEpisodeValue), 1);
}

TEST(GameSave, TheBlockRoundTripsByteForByte) {
    KariWorld world(true);
    playSomeGame(*world.kari);
    const std::vector<char> first = saveOf(*world.kari, world.flags);

    FlagValue flags;
    Kari fresh(nullptr, flags);
    BinaryReader reader(first.data(), static_cast<int>(first.size()));
    EXPECT_EQ(GameSaveBlock(fresh, flags).loadData(reader, 1, nullptr), 0);
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.cursor, static_cast<int>(first.size()));
    EXPECT_EQ(saveOf(fresh, flags), first);
    ASSERT_EQ(fresh.getParty().size(), 3u);
    EXPECT_EQ(fresh.getParty()[0]->id, 2);
    EXPECT_EQ(fresh.getGold(), 1534);
    EXPECT_EQ(fresh.getKillCount(3, 0), 2);
    EXPECT_EQ(fresh.getMikata(1)->alternateLook, 1);
    EXPECT_EQ(fresh.getRejoinList(), (std::vector<int>{3}));
}

TEST(GameSave, MemberBlockLayout) {
    KariWorld world;
    Mikata& ann = *world.kari->getMikata(1);
    ann.setLevel(3, world.kari->getBaseData());
    ann.learnedSkills = {1, 2, 3};
    std::vector<char> bytes;
    ann.saveData(bytes, nullptr);
    // 30 numbers, the count and its 3 ids, one byte for the look, 7 numbers.
    EXPECT_EQ(bytes.size(), (30u + 4u + 7u) * 4u + 1u);
}

TEST(GameSave, SkillThirteenIsNotLoaded) {
    KariWorld world;
    Mikata& ann = *world.kari->getMikata(1);
    ann.skillSlots = {1, 13, 2, 0, 0};
    ann.learnedSkills = {1, 13, 2};
    std::vector<char> bytes;
    ann.saveData(bytes, nullptr);
    ann.skillSlots = {4, 5, 6, 7, 8};
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(ann.loadData(reader, 1, nullptr), 0);
    EXPECT_EQ(ann.skillSlots, (std::array<int, 5>{1, 5, 2, 0, 0}));
    EXPECT_EQ(ann.learnedSkills, (std::vector<int>{1, 2}));
}

TEST(GameSave, EveryCutOfTheBlockFailsAndChangesNothing) {
    KariWorld world;
    playSomeGame(*world.kari);
    const std::vector<char> saved = saveOf(*world.kari, world.flags);

    KariWorld other;
    giveStartingParty(*other.kari);
    other.kari->getMikata(1)->skillSlots = {9, 9, 9, 9, 9};
    const std::vector<char> before = saveOf(*other.kari, other.flags);
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
        BinaryReader reader(saved.data(), static_cast<int>(cut));
        EXPECT_NE(GameSaveBlock(*other.kari, other.flags).loadData(reader, 1, nullptr), 0) << cut;
        EXPECT_TRUE(reader.failed()) << cut;
        ASSERT_EQ(saveOf(*other.kari, other.flags), before) << cut;
    }
}

TEST(GameSave, ImpossibleCountsFailWithoutReadingOn) {
    KariWorld world;
    giveStartingParty(*world.kari);
    std::vector<char> saved = saveOf(*world.kari, world.flags);
    const std::vector<char> before = saved;
    // The inventory count follows gold, dungeon and the three member blocks.
    std::size_t at = 8;
    for (int i = 0; i < 3; ++i) {
        std::vector<char> member;
        world.kari->getMikata(i + 1)->saveData(member, nullptr);
        at += 4 + member.size();
    }
    for (int count : {-1, 0x7FFFFFFF, 1000}) {
        std::vector<char> damaged = saved;
        std::vector<char> number;
        writeInt32(count, number);
        std::copy(number.begin(), number.end(), damaged.begin() + static_cast<long>(at));
        BinaryReader reader(damaged.data(), static_cast<int>(damaged.size()));
        EXPECT_NE(world.kari->loadData(reader, 1, nullptr), 0) << count;
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(saveOf(*world.kari, world.flags), before) << count;
    }
}

TEST(GameSave, UnknownPartyIdsAreSkipped) {
    KariWorld world;
    giveStartingParty(*world.kari);
    std::vector<char> bytes;
    world.kari->saveData(bytes, nullptr);
    // The party run is the count and the ids after the inventory and the spare table.
    const std::size_t partyAt = bytes.size() - 4 * 5;  // its one id, then kills, moves, quest and re-join
    std::vector<char> number;
    writeInt32(42, number);
    std::copy(number.begin(), number.end(), bytes.begin() + static_cast<long>(partyAt));
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(world.kari->loadData(reader, 1, nullptr), 0);
    EXPECT_TRUE(world.kari->getParty().empty());
}

TEST(GameSave, LoadingFollowsTheInstalledDataFile) {
    KariWorld world;
    world.setFlag(GameSaveBlock::kDataFileFlag);
    world.setFlag(GameSaveBlock::kHadakaFlag);
    std::vector<char> bytes = saveOf(*world.kari, world.flags);
    GameSaveBlock block(*world.kari, world.flags);
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    block.loadData(reader, 1, nullptr);
    EXPECT_FALSE(world.flags.getFlags().get(GameSaveBlock::kDataFileFlag));
    EXPECT_FALSE(world.flags.getFlags().get(GameSaveBlock::kHadakaFlag));
    block.setDataFileChecked(true);
    BinaryReader again(bytes.data(), static_cast<int>(bytes.size()));
    block.loadData(again, 1, nullptr);
    EXPECT_TRUE(world.flags.getFlags().get(GameSaveBlock::kDataFileFlag));
    EXPECT_FALSE(world.flags.getFlags().get(GameSaveBlock::kHadakaFlag));
}
