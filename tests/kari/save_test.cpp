// The "game" block: byte-exact round trips, and damaged blocks that load nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "KariFixture.h"
#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "kari/GameSaveBlock.h"

using namespace karitest;

namespace {

// Writes the whole game block into a vector that starts empty, so two results can be compared with
// ==. The tests use this as their measure of equal state: when a load must change nothing, equal
// bytes before and after prove it, including for saved fields that have no check of their own.
std::vector<char> saveOf(Kari& kari, FlagValue& flags) {
    std::vector<char> bytes;
    GameSaveBlock(kari, flags).saveData(bytes, nullptr);
    return bytes;
}

// A party state with something in every saved field.
void playSomeGame(Kari& kari) {
    // The starting party comes first because later numbers build on it: its 300 gold plus the 1234
    // added below make the 1534 that the round trip expects.
    giveStartingParty(kari);
    kari.joinParty(3, 7);
    kari.joinParty(2, 4);
    // Member 2 joined last but leads, so a load that rebuilt the party by id or by order of
    // joining would put 1 first instead of the expected 2.
    kari.setLeader(2);
    kari.addItem(34, 2);
    kari.addGold(1234);
    // The two kills under 3 differ in their second number. Asking later with 0 as the second
    // number gives both together, which is 2.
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
    // The slots are written straight into the field, so the used skill points have to be brought
    // up to date by the call that follows. The zeros in the middle check that empty slots keep
    // their position.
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

    // The target has its own flags and no starting party, so a match cannot come from the source
    // objects or from the state of a new game.
    FlagValue flags;
    Kari fresh(nullptr, flags);
    BinaryReader reader(first.data(), static_cast<int>(first.size()));
    EXPECT_EQ(GameSaveBlock(fresh, flags).loadData(reader, 1, nullptr), 0);
    EXPECT_FALSE(reader.failed());
    // The cursor must stop exactly at the end. A field that is written but not read, or read but
    // not written, would leave it elsewhere or fail the reader.
    EXPECT_EQ(reader.cursor, static_cast<int>(first.size()));
    // Equal bytes cover what is saved, but not a value that both directions leave out. The single
    // checks below catch that for the fields they name.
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
    // Three ids make the variable part four numbers long, so the block has 41 numbers of 4 bytes
    // and one single byte, 165 bytes in all.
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
    // The slots get five values that differ from the saved ones, so the result shows for each slot
    // whether it was loaded or left alone.
    ann.skillSlots = {4, 5, 6, 7, 8};
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(ann.loadData(reader, 1, nullptr), 0);
    // The slot saved as 13 keeps its earlier 5, while the saved zeros do replace 7 and 8. In the
    // learned list the id is dropped and the list closes up.
    EXPECT_EQ(ann.skillSlots, (std::array<int, 5>{1, 5, 2, 0, 0}));
    EXPECT_EQ(ann.learnedSkills, (std::vector<int>{1, 2}));
}

TEST(GameSave, EveryCutOfTheBlockFailsAndChangesNothing) {
    KariWorld world;
    playSomeGame(*world.kari);
    const std::vector<char> saved = saveOf(*world.kari, world.flags);

    KariWorld other;
    giveStartingParty(*other.kari);
    // These slots differ from those in the saved block, so a load that wrote part of a member
    // before failing would show in the comparison.
    other.kari->getMikata(1)->skillSlots = {9, 9, 9, 9, 9};
    const std::vector<char> before = saveOf(*other.kari, other.flags);
    // The full size is left out because that block is complete and would load.
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
        BinaryReader reader(saved.data(), static_cast<int>(cut));
        EXPECT_NE(GameSaveBlock(*other.kari, other.flags).loadData(reader, 1, nullptr), 0) << cut;
        EXPECT_TRUE(reader.failed()) << cut;
        // This stops at the first change: the same target serves each cut, so one partial load
        // would make all later comparisons meaningless.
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
    // Gold and dungeon take the first 8 bytes. Each member block is preceded by one number, hence
    // the extra 4 on top of its own size.
    for (int i = 0; i < 3; ++i) {
        std::vector<char> member;
        world.kari->getMikata(i + 1)->saveData(member, nullptr);
        at += 4 + member.size();
    }
    // One count is negative, one is so large that multiplying it by an entry size overflows an
    // int, and one looks plausible but asks for more than the block holds.
    for (int count : {-1, 0x7FFFFFFF, 1000}) {
        std::vector<char> damaged = saved;
        std::vector<char> number;
        writeInt32(count, number);
        // The count is replaced in place, so the bytes around it keep their offsets and only this
        // number is wrong.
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
    // Kari writes its part alone here, without the rest of the game block, so the party can be
    // found by counting back from the end.
    world.kari->saveData(bytes, nullptr);
    // The party run is the count and the ids after the inventory and the spare table.
    const std::size_t partyAt = bytes.size() - 4 * 5;  // its one id, then kills, moves, quest and re-join
    std::vector<char> number;
    writeInt32(42, number);
    std::copy(number.begin(), number.end(), bytes.begin() + static_cast<long>(partyAt));
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(world.kari->loadData(reader, 1, nullptr), 0);
    // An id without a member is not an error: the load succeeds, and as it was the only id the
    // party ends up empty.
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
    // Both flags were set when the bytes were written, so the load itself must clear them while
    // the data file is not marked as checked.
    EXPECT_FALSE(world.flags.getFlags().get(GameSaveBlock::kDataFileFlag));
    EXPECT_FALSE(world.flags.getFlags().get(GameSaveBlock::kHadakaFlag));
    // The mark belongs to this block object, so the second load must go through the same one. It
    // brings back only the data file flag; the other stays cleared.
    block.setDataFileChecked(true);
    BinaryReader again(bytes.data(), static_cast<int>(bytes.size()));
    block.loadData(again, 1, nullptr);
    EXPECT_TRUE(world.flags.getFlags().get(GameSaveBlock::kDataFileFlag));
    EXPECT_FALSE(world.flags.getFlags().get(GameSaveBlock::kHadakaFlag));
}

// Numbers a damaged or edited save may hold: each is cut to what the game
// computes with, and the sums over them (full HP, the formation cell on
// joining) stay within an int.
TEST(GameSave, ExtremeMemberNumbersAreCutWhenRead) {
    // One input goes into all the numbers of a member, and the other fields are the results
    // expected after loading. 107374183 is within the experience limit and stays whole there while
    // level and stats are cut; -1 survives only as a bonus, since bonuses may be negative.
    struct Case {
        int value;
        int level, stat, experience, formationX, formationY, bonus;
    } cases[] = {
        {INT_MAX, Mikata::kMaxLevel, Mikata::kMaxStat, Mikata::kMaxExperience, 7, 3, Mikata::kMaxStat},
        {INT_MIN, 0, 0, 0, 0, 0, -Mikata::kMaxStat},
        {107374183, Mikata::kMaxLevel, Mikata::kMaxStat, 107374183, 7, 3, Mikata::kMaxStat},
        {-1, 0, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        KariWorld world;
        Mikata& ann = *world.kari->getMikata(1);
        ann.level = ann.experience = ann.hp = ann.maxHp = ann.mp = ann.maxMp = c.value;
        ann.displayHp = ann.displayMp = ann.attack = ann.defence = ann.magic = ann.magicResist = c.value;
        ann.formationX = ann.formationY = ann.usedSkillPoint = c.value;
        ann.bonus.fill(c.value);
        std::vector<char> bytes;
        ann.saveData(bytes, nullptr);
        BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
        // A number out of range does not fail the load; it is cut and reading goes on.
        ASSERT_EQ(ann.loadData(reader, 1, nullptr), 0) << c.value;
        EXPECT_EQ(ann.level, c.level) << c.value;
        EXPECT_EQ(ann.experience, c.experience) << c.value;
        for (int v : {ann.hp, ann.maxHp, ann.mp, ann.maxMp, ann.attack, ann.defence, ann.magic, ann.magicResist})
            EXPECT_EQ(v, c.stat) << c.value;
        EXPECT_EQ(ann.formationX, c.formationX) << c.value;
        EXPECT_EQ(ann.formationY, c.formationY) << c.value;
        EXPECT_EQ(ann.bonus[0], c.bonus) << c.value;
        EXPECT_GE(ann.displayHp, 0);
        EXPECT_LE(ann.displayHp, ann.maxHp * 100);
        // With stat and bonus both at kMaxStat a plain sum would be twice the limit, and with 0
        // and -kMaxStat it would be negative, so the sum needs its own cut.
        EXPECT_GE(ann.fullHp(), 0) << c.value;
        EXPECT_LE(ann.fullHp(), Mikata::kMaxStat) << c.value;
    }
}

TEST(GameSave, FullValuesAndFormationCellsOfAnyStoredNumberStayInRange) {
    const int values[] = {INT_MAX, INT_MIN, 107374183, -107374183, 0};
    for (int a : values) {
        for (int b : values) {
            // The expected value is computed in long long because INT_MAX + INT_MAX overflows an
            // int. INT_MAX + INT_MIN gives -1, which is cut to 0.
            EXPECT_EQ(Mikata::withBonus(a, b),
                      static_cast<int>(std::clamp(static_cast<long long>(a) + b, 0LL, (long long)Mikata::kMaxStat)))
                << a << " + " << b;
            Mikata m;
            m.formationX = a;
            m.formationY = b;
            EXPECT_GE(m.formationCell(), 0) << a << "," << b;
            EXPECT_LT(m.formationCell(), Mikata::kFormationColumns * Mikata::kFormationRows) << a << "," << b;
        }
    }
    // Joining next to a member whose stored place is far outside the formation.
    KariWorld world;
    giveStartingParty(*world.kari);
    // The place is set directly, without the cut made on loading, so joining has to cope with it
    // by itself.
    world.kari->getMikata(1)->formationX = INT_MAX;
    world.kari->getMikata(1)->formationY = INT_MAX;
    Mikata* joined = world.kari->joinParty(3, 1);
    ASSERT_NE(joined, nullptr);
    EXPECT_NE(joined->formationCell(), world.kari->getMikata(1)->formationCell());
}

// Gold and the counts of items, kills and room moves are cut as well.
TEST(GameSave, ExtremeGoldAndCountsAreCutWhenRead) {
    for (int value : {INT_MAX, INT_MIN}) {
        KariWorld world(true);
        playSomeGame(*world.kari);
        world.kari->addGold(-world.kari->getGold());
        std::vector<char> bytes = saveOf(*world.kari, world.flags);
        // The gold is the block's first number.
        for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = char((unsigned(value) >> (8 * i)) & 0xFF);
        FlagValue flags;
        Kari fresh(nullptr, flags);
        BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_EQ(GameSaveBlock(fresh, flags).loadData(reader, 1, nullptr), 0);
        // Too much gold becomes the maximum and negative gold becomes none.
        EXPECT_EQ(fresh.getGold(), value > 0 ? Kari::kMaxGold : 0);
    }
}
