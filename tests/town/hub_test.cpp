// The school hub without a screen: its voice lines, the sortie list, the quest
// board and acceptance, the completion check, the sortie's members and skill
// learning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>

#include "core/FileManager.h"
#include "gui/LevelMenu.h"
#include "kari/MasterTable.h"
#include "town/TownFixture.h"

using towntest::TownWorld;

namespace {

// Three quests in dungeon 3 and one in dungeon 4; flags 1001.. mark them.
const char* kQuests =
    "1,本編,説明,0,1,0,Q,,0,0,3,1001,1002,accept1.scr,1003,500,300,,0\n"
    "2,討伐,説明,0,1,0,M,,12,3,3,1011,1012,,0,200,120,done2.scr,1\n"
    "3,収集,説明,0,1,3,I,1#3,34,2,3,1021,1022,,0,300,150,,2\n"
    "4,塔の主,説明,1100,2,0,D,,0,0,4,1031,1032,,0,0,0,,0\n";

// Member 1's own skills are 1 to 9, member 2's 10 to 19; 60 and on are common.
const char* kSkills =
    "1,斬,120,4,1,20,0,0,2,0,,0,斬る\n2,炎,140,6,2,10,1,6,0,1,,1,燃やす\n3,奥義,300,9,1,10,0,0,2,0,,2,奥義\n"
    "11,氷,100,5,1,10,1,5,0,0,,0,凍らす\n60,癒,0,5,2,10,50,0,0,0,,0,癒す\n61,禁,0,5,99,10,0,0,0,0,,0,禁じ手\n";

std::vector<int> skillIds(const std::vector<SkillRow>& rows) {
    std::vector<int> ids;
    for (const SkillRow& row : rows) ids.push_back(row.skill->id);
    return ids;
}

}  // namespace

TEST(Hub, VoiceLinesOnlyForThePartyAndTheEpisodeReached) {
    TownWorld world;
    world.kari->joinParty(1, 1);
    world.kari->joinParty(2, 1);
    world.setEpisode(2);
    auto hub = world.makeGakuen();
    const CsvRows rows = {{"Q", "0", "ann", "ann_hi", "0", "x"},    {"Q", "0", "caro", "caro_hi", "0", "x"},
                          {"Q", "2", "bess", "", "0", "x"},         {"Q", "0", "bess", "bess_late", "3", "x"},
                          {"Q", "0", "bess", "bess_now", "2", "x"}, {"S", "0", "ann", "ann_shop", "0", "x"},
                          {"X", "0", "ann", "ann_other", "0", "x"}, {"Q", "0", "ann", "short", "0"},
                          {"", "0", "ann", "empty_kind", "0", "x"}};
    hub->loadVoiceList(rows);
    const auto& quest = hub->getQuestLines();
    ASSERT_EQ(quest.count(0), 1u);
    ASSERT_EQ(quest.at(0).size(), 2u);
    EXPECT_EQ(quest.at(0)[0].voice, "ann_hi");
    EXPECT_EQ(quest.at(0)[1].voice, "bess_now");
    ASSERT_EQ(quest.count(2), 1u);
    EXPECT_EQ(quest.at(2)[0].voice, "");  // a portrait without a voice
    ASSERT_EQ(hub->getShopLines().size(), 1u);
    EXPECT_EQ(hub->getShopLines()[0].voice, "ann_shop");
}

TEST(Hub, SortieListOneRowADungeonWithTheLowestQuest) {
    TownWorld world(towntest::Tables{{"quest.csv", kQuests}});
    world.setFlag(1012);
    world.setFlag(1022);
    auto hub = world.makeGakuen();
    auto list = hub->makeSortieList();
    // Quest 1 counts as offered but not accepted (its flag is not set); 2 and 3 share dungeon 3.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].dungeon->number, 3);
    EXPECT_EQ(list[0].quest->id, 2);
    EXPECT_FALSE(list[0].cleared);
    // Dungeon 4 opens with its flag (0 in the small table: always open): listed once, cleared.
    std::vector<const DungeonData*> open;
    world.kari->getOpenDungeonList(open);
    list = hub->makeSortieList();
    EXPECT_EQ(list.size(), 1u + (open.size() - 1));
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].cleared);
        EXPECT_EQ(list[i].quest, nullptr);
        EXPECT_NE(list[i].dungeon->number, 3);
    }
}

TEST(Hub, QuestBoardFollowsFlagsAndEpisodes) {
    TownWorld world(towntest::Tables{{"quest.csv", kQuests}});
    auto hub = world.makeGakuen();
    const struct {
        int episode;
        std::vector<int> flags;
        std::vector<int> offered;
    } cases[] = {
        {1, {}, {1, 2, 3}},         // quest 4 waits for flag 1100 and episode 2
        {2, {1100}, {1, 2, 3, 4}},  // all offered
        {3, {1100}, {1, 2, 4}},     // quest 3 ends before episode 3
        {3, {1100, 1011}, {1, 4}},  // a completed quest leaves the board
    };
    for (const auto& c : cases) {
        for (int flag : {1100, 1011}) world.setFlag(flag, false);
        for (int flag : c.flags) world.setFlag(flag);
        world.setEpisode(c.episode);
        std::vector<const Quest*> quests;
        const auto rows = hub->makeQuestBoardRows(quests);
        std::vector<int> ids;
        for (const Quest* quest : quests) ids.push_back(quest->id);
        EXPECT_EQ(ids, c.offered) << "episode " << c.episode;
        ASSERT_EQ(rows.size(), quests.size());
    }
    world.setFlag(1011, false);
    world.setEpisode(1);
    world.setFlag(1012);
    std::vector<const Quest*> quests;
    const auto rows = hub->makeQuestBoardRows(quests);
    EXPECT_NE(rows[0].find("メインクエスト"), std::string::npos);
    EXPECT_NE(rows[0].find("未受諾"), std::string::npos);
    EXPECT_NE(rows[1].find("モンスター討伐"), std::string::npos);
    EXPECT_NE(rows[1].find("受諾"), std::string::npos);
    EXPECT_EQ(rows[1].find("未受諾"), std::string::npos);
    EXPECT_NE(rows[2].find("アイテム取得"), std::string::npos);
}

TEST(Hub, AcceptingSetsTheFlagOnceAndRunsTheScriptOnce) {
    TownWorld world(towntest::Tables{{"quest.csv", kQuests}});
    auto hub = world.makeGakuen();
    world.kari->addKill(3, 12);
    world.kari->addDungeonCount(3);
    hub->acceptQuest(*world.kari->getQuest(1));
    EXPECT_TRUE(world.flag(1002));
    EXPECT_TRUE(world.flag(1003));
    EXPECT_EQ(world.scene.calls, (std::vector<std::string>{"script accept1.scr"}));
    EXPECT_EQ(world.kari->getKillCount(3, 12), 0);
    EXPECT_EQ(world.kari->getDungeonCount(3), 0);
    // Accepting again, or with the flag cleared but the script already run, starts nothing.
    world.kari->addKill(3, 12);
    hub->acceptQuest(*world.kari->getQuest(1));
    world.setFlag(1002, false);
    hub->acceptQuest(*world.kari->getQuest(1));
    EXPECT_EQ(world.scene.calls.size(), 1u);
    EXPECT_EQ(world.kari->getKillCount(3, 12), 1);
}

TEST(Hub, AQuestWithoutAnAcceptanceFlagStillRunsItsAcceptanceScriptOnce) {
    // Quest 5: acceptance flag 0, acceptance script "accept5.scr" marked by flag 1043.
    const std::string quests = std::string(kQuests) + "5,手紙,説明,0,1,0,Q,,0,0,3,1041,0,accept5.scr,1043,0,0,,0\n";
    TownWorld world(towntest::Tables{{"quest.csv", quests.c_str()}});
    auto hub = world.makeGakuen();
    world.kari->addDungeonCount(3);
    hub->acceptQuest(*world.kari->getQuest(5));
    EXPECT_EQ(world.scene.calls, (std::vector<std::string>{"script accept5.scr"}));
    EXPECT_TRUE(world.flag(1043));
    EXPECT_EQ(world.kari->getDungeonCount(3), 0);
    hub->acceptQuest(*world.kari->getQuest(5));
    EXPECT_EQ(world.scene.calls.size(), 1u);
}

TEST(Hub, CompletionCountsKillsOfTheLastDungeonAndItemsHeld) {
    TownWorld world(towntest::Tables{{"quest.csv", kQuests}});
    auto hub = world.makeGakuen();
    // Monster quest 2: three of enemy 12, in dungeon 3 only.
    world.kari->setAcceptedQuest(2);
    for (int i = 0; i < 3; ++i) world.kari->addKill(4, 12);
    world.kari->setCurrentDungeon(3);
    hub->checkQuestClear();
    EXPECT_FALSE(world.flag(1011));
    for (int i = 0; i < 3; ++i) world.kari->addKill(3, 12);
    hub->checkQuestClear();
    EXPECT_TRUE(world.flag(1011));
    EXPECT_TRUE(hub->isCompletionScriptStarted());
    EXPECT_EQ(world.scene.calls, (std::vector<std::string>{"script done2.scr"}));
    // Item quest 3: two moss held; the items stay; no script, no reward.
    world.kari->setAcceptedQuest(3);
    world.kari->addItem(34, 1);
    hub->checkQuestClear();
    EXPECT_FALSE(world.flag(1021));
    world.kari->addItem(34, 1);
    const int gold = world.kari->getGold();
    hub->checkQuestClear();
    EXPECT_TRUE(world.flag(1021));
    EXPECT_EQ(world.kari->getItemCount(34), 2);
    EXPECT_EQ(world.kari->getGold(), gold);
    // A main quest is completed by its script, not here.
    world.kari->setAcceptedQuest(1);
    hub->checkQuestClear();
    EXPECT_FALSE(world.flag(1001));
}

TEST(Hub, ASortieSendsHomeWhomTheQuestDoesNotTake) {
    TownWorld world(towntest::Tables{{"quest.csv", kQuests}});
    for (int id : {1, 2, 3}) world.kari->joinParty(id, 1);
    auto hub = world.makeGakuen();
    hub->chooseSortie({world.kari->getDungeon(3), world.kari->getQuest(3), false});
    EXPECT_EQ(world.kari->getParty().size(), 2u);
    EXPECT_EQ(world.kari->getRejoinList(), (std::vector<int>{2}));
    EXPECT_EQ(world.kari->getAcceptedQuest(), 3);
    EXPECT_EQ(hub->getNextScene(), "dungeon");
    EXPECT_EQ(hub->getTarget(), (std::array<int, 4>{3, 1, 2, 3}));
    // A quest that would leave nobody is refused and changes nothing.
    world.kari->leaveParty(1);
    world.kari->leaveParty(3);
    world.kari->joinParty(2, -1);
    world.kari->getRejoinList().clear();
    auto hub2 = world.makeGakuen();
    hub2->chooseSortie({world.kari->getDungeon(3), world.kari->getQuest(3), false});
    EXPECT_EQ(world.kari->getParty().size(), 1u);
    EXPECT_TRUE(hub2->getNextScene().empty());
    // Without a quest nobody leaves and no quest is accepted.
    hub2->chooseSortie({world.kari->getDungeon(4), nullptr, true});
    EXPECT_EQ(world.kari->getAcceptedQuest(), 0);
    EXPECT_EQ(hub2->getNextScene(), "dungeon");
}

TEST(Hub, ASortieWithNowhereToGoGivesThePartyBack) {
    TownWorld world(towntest::Tables{{"quest.csv", kQuests}});
    for (int id : {1, 2, 3}) world.kari->joinParty(id, 1);
    auto hub = world.makeGakuen();
    hub->chooseSortie({world.kari->getDungeon(3), world.kari->getQuest(3), false});
    ASSERT_EQ(world.kari->getParty().size(), 2u);
    hub->update();  // the scene has no "dungeon" part to change to
    EXPECT_EQ(world.scene.calls.back(), "change dungeon");
    EXPECT_EQ(world.kari->getParty().size(), 3u);
    EXPECT_TRUE(world.kari->getRejoinList().empty());
    EXPECT_EQ(world.kari->getAcceptedQuest(), 0);
    EXPECT_TRUE(hub->getNextScene().empty());
}

TEST(Hub, SkillListsOwnAndCommonSkillsByGroupFlags) {
    TownWorld world(towntest::Tables{{"skill.csv", kSkills}});
    Mikata* ann = world.kari->joinParty(1, 3);
    Mikata* bess = world.kari->joinParty(2, 3);
    auto hub = world.makeGakuen();
    EXPECT_EQ(skillIds(hub->makeSkillList(*ann)), (std::vector<int>{1, 60}));
    EXPECT_EQ(skillIds(hub->makeSkillList(*bess)), (std::vector<int>{11}));
    world.setFlag(Gakuen::kSpecialSkillFlag);
    world.setFlag(Gakuen::kSecretSkillFlag);
    world.setFlag(Gakuen::kCommonSkillFlag);
    EXPECT_EQ(skillIds(hub->makeSkillList(*ann)), (std::vector<int>{1, 2, 3, 60}));
    EXPECT_EQ(skillIds(hub->makeSkillList(*bess)), (std::vector<int>{11, 60}));
}

TEST(Hub, LearningCostsPointsUpToTheLevelAndUnlearningRefunds) {
    TownWorld world(towntest::Tables{{"skill.csv", kSkills}});
    Mikata& ann = *world.kari->joinParty(1, 3);
    ann.learnedSkills = {1};
    world.kari->updateUsedSkillPoint(&ann);
    ASSERT_EQ(ann.usedSkillPoint, 1);
    auto hub = world.makeGakuen();
    const Skill& common = *world.kari->getSkill(60);  // costs 2
    auto rows = hub->makeSkillList(ann);
    EXPECT_TRUE(rows[0].learned);
    EXPECT_NE(rows[0].text.find("習得済"), std::string::npos);
    EXPECT_TRUE(rows[1].enabled);  // 2 + 1 <= level 3
    hub->toggleSkill(ann, common);
    EXPECT_EQ(ann.usedSkillPoint, 3);
    world.setFlag(Gakuen::kSpecialSkillFlag);
    rows = hub->makeSkillList(ann);
    ASSERT_EQ(rows[1].skill->id, 2);
    EXPECT_FALSE(rows[1].enabled);  // 2 more would pass the level
    hub->toggleSkill(ann, *world.kari->getSkill(2));
    EXPECT_EQ(ann.learnedSkills, (std::vector<int>{1, 60}));
    // Unlearning gives the points back and empties the slots that held it.
    ann.skillSlots = {60, 1, 60, 0, 0};
    hub->toggleSkill(ann, common);
    EXPECT_EQ(ann.learnedSkills, (std::vector<int>{1}));
    EXPECT_EQ(ann.usedSkillPoint, 1);
    EXPECT_EQ(ann.skillSlots, (std::array<int, Mikata::kSkillSlots>{0, 1, 0, 0, 0}));
}

TEST(Hub, EveryDemoAdventurerHasSkillsToLearn) {
    TownWorld world;
    world.useDemoTables();
    auto hub = world.makeGakuen();
    for (const auto& [id, member] : world.kari->getMikataList()) {
        const auto rows = hub->makeSkillList(*member);
        const bool ownToLearn = std::any_of(rows.begin(), rows.end(), [&](const SkillRow& row) {
            return !row.learned && row.skill->id / 10 == id - 1;
        });
        EXPECT_TRUE(ownToLearn) << member->charaName;
    }
}

// The scripts of the demo (UTF-8 sources) that one script leads to: the ones it
// starts with "script" and the win and defeat scripts of its battles.
std::vector<std::string> scriptsLedTo(const std::string& text) {
    std::vector<std::string> names;
    static const std::regex link(R"(\[script\s+([\w.]+)\]|endScript=([\w.]+)(?:,([\w.]+))?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
        for (std::size_t group = 1; group <= 3; ++group) {
            if ((*it)[group].matched) names.push_back((*it)[group].str());
        }
    }
    return names;
}

namespace {

// The demo's tables and its dungeon events.
struct DemoEvents {
    TownWorld world;
    CsvRows events;

    DemoEvents() {
        world.useDemoTables();
        g_fileManager.readCsv("data", "dungeon_event.csv", events);
    }
};

// Calls visit with each number from 1 to 99 that get finds an entry for; how many it found.
template <class Get, class Visit>
int forEachNumbered(Get get, Visit visit) {
    int found = 0;
    for (int number = 1; number < 100; ++number) {
        if (const auto* entry = get(number)) {
            ++found;
            visit(number, *entry);
        }
    }
    return found;
}

}  // namespace

// Whether a script, or one it leads to, pays the quest through the quest-clear screen.
bool paysQuest(const std::string& first, int quest) {
    const std::string folder = std::string(MIREVA_SOURCE_DIR) + "/content/script/";
    const std::regex pays(R"(\[clearQuest\s+no=)" + std::to_string(quest) + R"(\])");
    std::set<std::string> seen;
    std::vector<std::string> pending{first};
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (name.empty() || !seen.insert(name).second) continue;
        const std::string text = karitest::readText(folder + name);
        if (std::regex_search(text, pays)) return true;
        for (const std::string& next : scriptsLedTo(text)) pending.push_back(next);
    }
    return false;
}

// Every quest of the demo pays through the quest-clear screen: a kill or item quest by the
// completion script that the hub's check starts, a main or dungeon quest by the script of
// one of its dungeon's events that exist while it is accepted.
TEST(Hub, EveryDemoQuestPaysThroughTheClearScreen) {
    DemoEvents demo;
    ASSERT_FALSE(demo.events.empty());
    const auto getQuest = [&](int id) { return demo.world.kari->getQuest(id); };
    const int quests = forEachNumbered(getQuest, [&](int id, const Quest& quest) {
        if (quest.kind == Quest::kMonster || quest.kind == Quest::kItem) {
            EXPECT_TRUE(paysQuest(quest.completionScript, id)) << "quest " << id;
            return;
        }
        bool paid = false;
        for (const CsvRow& row : demo.events) {
            if (row.size() < 12 || std::atoi(row[0].c_str()) / 1000 != quest.dungeon) continue;
            const int only = std::atoi(row[11].c_str());
            if ((only == 0 || only == id) && row[5] == "script") paid = paid || paysQuest(row[6], id);
        }
        EXPECT_TRUE(paid) << "quest " << id << " of dungeon " << quest.dungeon;
    });
    EXPECT_GE(quests, 4);
}

// Every dungeon of the demo can be left for the hub from the room a sortie starts in, on any
// quest: an event there, for every quest, asks to leave.
TEST(Hub, EveryDemoDungeonHasAWayBackToTheHub) {
    DemoEvents demo;
    ASSERT_FALSE(demo.events.empty());
    const auto getDungeon = [&](int number) { return demo.world.kari->getDungeon(number); };
    const int dungeons = forEachNumbered(getDungeon, [&](int number, const DungeonData& dungeon) {
        const int room = number * 1000 + dungeon.startRoom;
        const std::string map = std::string(MIREVA_SOURCE_DIR) + "/content/data/dun" + std::to_string(number) + "-" +
                                std::to_string(dungeon.startRoom) + ".tmx";
        EXPECT_FALSE(karitest::readText(map).empty()) << "dungeon " << number << " has no start room";
        bool wayHome = false;
        for (const CsvRow& row : demo.events) {
            if (row.size() < 12 || std::atoi(row[0].c_str()) != room || std::atoi(row[11].c_str()) != 0) continue;
            const bool inlineScript = row[5] == "text" || row[5] == "scriptstr";
            const bool triggered = row[4].rfind("key", 0) == 0 || row[4].rfind("auto", 0) == 0;
            wayHome = wayHome || (inlineScript && triggered && row[6].find("[exitDungeon") != std::string::npos);
        }
        EXPECT_TRUE(wayHome) << "dungeon " << number << " has no way back in room " << room;
    });
    EXPECT_GE(dungeons, 1);
}

// The demo's adventurers are offered their own skills and the common ones, never an
// enemy's, and the skills they start with fit within their level.
TEST(Hub, DemoSkillListsOfferOwnAndCommonSkillsOnly) {
    TownWorld world;
    world.useDemoTables();
    auto hub = world.makeGakuen();
    std::set<int> enemySkills;
    for (int id = 1; id < 1000; ++id) {
        if (const Enemy* enemy = world.kari->getEnemy(id))
            enemySkills.insert(enemy->skills.begin(), enemy->skills.end());
    }
    for (const auto& [id, member] : world.kari->getMikataList()) {
        world.kari->joinParty(id, 1);  // as the scenario lets each one join
        for (const SkillRow& row : hub->makeSkillList(*member)) {
            const int skill = row.skill->id;
            EXPECT_TRUE(skill / 10 == id - 1 || skill >= 60) << member->charaName << " is offered skill " << skill;
            EXPECT_EQ(enemySkills.count(skill), 0u) << member->charaName << " is offered the enemies' skill " << skill;
        }
        world.kari->updateUsedSkillPoint(member.get());
        EXPECT_LE(member->usedSkillPoint, member->level) << member->charaName << " starts with too many points spent";
    }
}

TEST(Hub, TheFifthEntryAndACancelledMainMenuOpenTheStatusMenu) {
    TownWorld world;
    auto hub = world.makeGakuen();
    for (int index : {4, -1}) {
        world.scene.calls.clear();
        EXPECT_TRUE(hub->onSelect(nullptr, "menu", "", index)) << index;
        EXPECT_EQ(world.scene.calls, std::vector<std::string>{"sub statuspart"}) << index;
    }
}

// The status menu and the quest-clear screen lie over the hub with a thin
// veil and menus of their own: the hub's menu is not drawn beneath them.
TEST(Hub, AnOverlayHidesTheHubsMenu) {
    TownWorld world;
    // The hub's menu draws the demo's own pictures.
    g_fileManager.addCategory("image", std::string(MIREVA_SOURCE_DIR) + "/content/image", false, true, false);
    world.kari->joinParty(1, 1);
    auto hub = world.makeGakuen();
    hub->init();
    hub->update();
    gfx::RecordingDevice& device = *world.started.env.recordingDevice();
    auto drawsOfAFrame = [&] {
        device.clearLog();
        hub->draw();
        return device.draws.size();
    };
    const std::size_t withMenu = drawsOfAFrame();
    world.scene.subPartOpen = true;
    const std::size_t underOverlay = drawsOfAFrame();
    world.scene.subPartOpen = false;
    hub->getMenu()->clear();
    const std::size_t withoutMenu = drawsOfAFrame();
    EXPECT_GT(withMenu, withoutMenu);
    EXPECT_EQ(underOverlay, withoutMenu);
    hub->dispose();
}
