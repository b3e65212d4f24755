// The game's script words through the real script engine.
#include <gtest/gtest.h>

#include "KariFixture.h"
#include "kari/GameCommand.h"
#include "script/script_fixture.h"
#include "support/core/scene_stub.h"

using namespace karitest;
using namespace testsupport;

namespace {

// Joins the party state to a script engine and the game's word handler. The handler has no scene,
// so what the words would show or start arrives as text in the notes. The base class is built
// first, which the handler relies on when it takes the party state by reference.
struct CommandWorld : KariWorld {
    ScriptWorld script;
    GameCommand handler{*kari, nullptr};
    std::vector<std::string> noted;

    explicit CommandWorld(bool demo = false) : KariWorld(demo) {
        // The observer captures this object's address, so a world must stay where it was built
        // while its handler is in use.
        handler.setObserver([this](const std::string& text) { noted.push_back(text); });
    }
    // Runs the script to its end (or limit steps) with the game's handler.
    std::vector<int> run(const std::string& text, int limit = 20) {
        script.file.scripts["test.scr"] = text;
        // Each run gets a new engine, so nothing of an earlier script carries over, while the
        // party state and the notes do.
        auto engine = script.makeEngine();
        engine->setOuter(&handler);
        engine->loadScript("test.scr", false);
        std::vector<int> results;
        // A script that is still going when the limit is reached is simply cut off. The caller can
        // tell by the last result, which is then not RunEnded.
        while (limit-- > 0) {
            results.push_back(engine->run());
            if (results.back() == ScriptEngine::RunEnded) break;
        }
        return results;
    }
    int direct(const std::string& word, const std::vector<std::string>& args) {
        // Skips the engine and its parsing: the arguments arrive as already split pieces and the
        // result is the handler's own. An Unknown is returned here, where the engine would turn it
        // into an error.
        return handler.command(nullptr, &script.debug, word, args);
    }
};

}  // namespace

TEST(GameCommand, ArgumentFormsOfThePartyWords) {
    // A bare value stands for the required argument wherever it is placed, but a named one wins,
    // so "no=7 8" gives item 7. The count is 1 when left out, quotes are removed, and 40 pieces
    // end at the limit of 30.
    const struct {
        const char* line;
        int item, count;  // the item that must be held afterwards
    } cases[] = {
        {"[addItem no=7]", 7, 1},           {"[addItem 7]", 7, 1},         {"[addItem no=7 num=4]", 7, 4},
        {"[addItem num=4 7]", 7, 4},        {"[addItem 7 num=40]", 7, 30}, {"[addItem no=7 8]", 7, 1},
        {"[addItem no=\"7\" num=2]", 7, 2},
    };
    for (const auto& c : cases) {
        CommandWorld world;
        world.run(std::string(c.line) + "\n");
        EXPECT_EQ(world.kari->getItemCount(c.item), c.count) << c.line;
        // A single entry shows that the bare 8, or a count taken for a number, has not added
        // another item.
        EXPECT_EQ(world.kari->getInventory().size(), 1u) << c.line;
    }
}

// A word with too few arguments is reported as Unknown, as if it did not exist: goDungeon needs
// four and addMonsterPit seven. The gate looks at the number of arguments, not at their names.
// Words are case-sensitive, and an empty word throws instead of returning a result.
TEST(GameCommand, TheCountGateLeavesShortWordsUnhandled) {
    CommandWorld world;
    const struct {
        const char* word;
        std::vector<std::string> args;
        int result;
    } cases[] = {
        {"addItem", {}, GameCommand::Unknown},
        {"addGold", {}, GameCommand::Unknown},
        {"addMember", {}, GameCommand::Unknown},
        {"delItem", {}, GameCommand::Unknown},
        {"goBattle", {}, GameCommand::Unknown},
        {"goDungeon", {"dungeonNo=1", "roomNo=1", "x=2"}, GameCommand::Unknown},
        {"goDungeon", {"dungeonNo=1", "roomNo=1", "x=2", "y=3"}, GameCommand::EndScript},
        {"addMonsterPit", {"x=1", "y=1", "enemy=a", "monsterNo=1", "speed=1", "type=1"}, GameCommand::Unknown},
        {"addMonsterPit", {"x=1", "y=1", "enemy=a", "monsterNo=1", "speed=1", "type=1", "max=3"}, GameCommand::Done},
        {"clearQuest", {"1"}, GameCommand::Wait},
        {"refreshEvent", {}, GameCommand::Done},
        {"nosuchword", {"1"}, GameCommand::Unknown},
        {"AddItem", {"1"}, GameCommand::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(world.direct(c.word, c.args), c.result) << c.word << " " << c.args.size();
    EXPECT_THROW(world.direct("", {}), ScriptErrorReport);
}

TEST(GameCommand, AnUnknownWordStopsTheScriptAsAnError) {
    CommandWorld world;
    // Without arguments the handler declines the word, and the engine turns that into the
    // exception.
    EXPECT_THROW(world.run("[addItem]\n"), ScriptErrorReport);
}

// One argument is enough to pass the count gate, but it carries another name than the required
// one, so the word ends the program. The world is built inside the statement because a death test
// runs it in a child process.
TEST(GameCommand, AMissingRequiredArgumentEndsTheProgram) {
    EXPECT_DEATH(
        {
            CommandWorld world;
            world.direct("addGold", {"amount=5"});
        },
        "ScriptEngine error:gold");
    EXPECT_DEATH(
        {
            CommandWorld world;
            world.direct("setLevel", {"no=1"});
        },
        "ScriptEngine error:level");
}

// Mixes effective words with ones that must do nothing: deleting item 7 before it is held,
// deleting 5 when 1 is left, and making the absent 99 the leader. Item 7 goes 3 - 2 = 1 and stays
// there, and the gold is 500 + 250 = 750. The leader is the front of the party, so member 2 moves
// ahead of member 1.
TEST(GameCommand, PartyWordsChangeTheState) {
    CommandWorld world;
    world.run(
        "[addMember no=1 level=10]\n[addMember 2]\n[addMember no=3]\n[delMember no=3]\n[addGold gold=500]\n"
        "[addGold 250]\n[delItem no=7]\n[addItem 7 num=3]\n[delItem 7 num=2]\n[delItem no=7 num=5]\n"
        "[setLevel no=2 level=4]\n[setQuestNo 2]\n[setWasu wasu=3]\n[setLeader no=2]\n[setLeader no=99]\n");
    const Kari& kari = *world.kari;
    ASSERT_EQ(kari.getParty().size(), 2u);
    EXPECT_EQ(kari.getParty()[0]->id, 2);
    EXPECT_EQ(kari.getMikata(1)->level, 10);
    EXPECT_EQ(kari.getMikata(1)->hp, kari.getMikata(1)->maxHp);
    EXPECT_EQ(kari.getMikata(2)->level, 4);
    EXPECT_EQ(kari.getGold(), 750);
    EXPECT_EQ(kari.getItemCount(7), 1);
    EXPECT_EQ(kari.getAcceptedQuest(), 2);
    EXPECT_EQ(world.flags.getInt(Kari::kEpisodeValue), 3);
}

TEST(GameCommand, HealAllRefillsTheParty) {
    CommandWorld world;
    world.run("[healAll]\n");
    EXPECT_TRUE(world.noted.empty());  // nothing at all with an empty party
    Mikata* ann = world.kari->joinParty(1, 3);
    // Lowered by hand, since otherwise the refill could pass without doing anything.
    ann->hp = 1;
    ann->mp = 0;
    world.run("[healAll]\n");
    EXPECT_EQ(ann->hp, ann->fullHp());
    EXPECT_EQ(ann->mp, ann->fullMp());
    EXPECT_EQ(world.noted.back(), "info アンは回復した");
    world.kari->joinParty(2, 3);
    // With a second member the message still names the first one and adds the plural "達".
    world.run("[healAll]\n");
    EXPECT_EQ(world.noted.back(), "info アン達は回復した");
}

TEST(GameCommand, HealAllShowsItsMessageInTheScenesBox) {
    KariWorld world;
    SceneStub scene;
    // With a scene the message goes to its info box. Neither an engine nor a debug object is
    // passed, so this word has to work without them.
    GameCommand handler{*world.kari, &scene};
    world.kari->joinParty(1, 3);
    EXPECT_EQ(handler.command(nullptr, nullptr, "healAll", {}), ScriptEngine::ScriptEngineOuter::Done);
    ASSERT_FALSE(scene.calls.empty());
    EXPECT_EQ(scene.calls.back(), "showInfo アンは回復した");
}

TEST(GameCommand, ReplayEndEndsTheScriptOnlyInTheGallery) {
    KariWorld world;
    SceneStub scene;
    GameCommand handler{*world.kari, &scene};
    const struct {
        const char* part;
        int result;
    } cases[] = {{"cgevent", ScriptEngine::ScriptEngineOuter::EndScript},
                 {"gakuen", ScriptEngine::ScriptEngineOuter::Done},
                 {"", ScriptEngine::ScriptEngineOuter::Done}};
    for (const auto& c : cases) {
        scene.nowPartName = c.part;
        EXPECT_EQ(handler.command(nullptr, nullptr, "replayEnd", {}), c.result) << c.part;
    }
    // Without a scene there is no part name to compare, and the word has to go on as it does
    // outside the gallery.
    GameCommand sceneless{*world.kari, nullptr};
    EXPECT_EQ(sceneless.command(nullptr, nullptr, "replayEnd", {}), ScriptEngine::ScriptEngineOuter::Done);
}

TEST(GameCommand, ClearQuestWaitsAndResetsTheAcceptedQuest) {
    CommandWorld world;
    world.kari->setAcceptedQuest(2);
    world.direct("clearQuest", {"no=2"});
    EXPECT_EQ(world.kari->getAcceptedQuest(), 0);
    // The amounts come from row 2 of the small quest table. The word only reports them: the gold
    // is still 0 at the end of the test.
    EXPECT_EQ(world.noted.back(), "clearquest no=2 gold=200 exp=120");
    world.kari->setAcceptedQuest(2);
    // A number that is not in the table still waits and still resets the accepted quest.
    EXPECT_EQ(world.direct("clearQuest", {"no=77"}), GameCommand::Wait);
    EXPECT_EQ(world.kari->getAcceptedQuest(), 0);
    EXPECT_EQ(world.kari->getGold(), 0);
}

TEST(GameCommand, GoBattleWithTheGroupAloneFightsInTheCurrentDungeon) {
    CommandWorld world;
    world.kari->setCurrentDungeon(4);
    EXPECT_EQ(world.direct("goBattle", {"groupNo=2"}), GameCommand::Done);
    // Groups are keyed by dungeon * 100 + group, so dungeon 4 and group 2 give 402. Comparing
    // addresses proves it is the table's own entry. The music is the second one in the dungeon's
    // row, as no "bgm" was given.
    EXPECT_EQ(&world.kari->getEnemyGroup(), &world.kari->getEnemyGroups().at(402));
    EXPECT_EQ(world.kari->getBattleMusic(), "bgm_boss");
    EXPECT_EQ(world.kari->getBattleScripts(), "");
    // The group given bare is the required "groupNo".
    world.kari->setCurrentDungeon(4);
    EXPECT_EQ(world.direct("goBattle", {"2"}), GameCommand::Done);
    EXPECT_EQ(world.noted.back(), "battle dungeon=4 group=2 bgm=bgm_boss");
}

TEST(GameCommand, GoBattleSetsThePendingBattle) {
    CommandWorld world;
    world.kari->setCurrentDungeon(4);
    EXPECT_EQ(world.direct("goBattle", {"groupNo=2", "endScript=win.scr,lose.scr"}), GameCommand::Done);
    EXPECT_EQ(&world.kari->getEnemyGroup(), &world.kari->getEnemyGroups().at(402));
    EXPECT_EQ(world.kari->getBattleMusic(), "bgm_boss");
    // The scripts are kept as one string, exactly as given, and not split at the comma.
    EXPECT_EQ(world.kari->getBattleScripts(), "win.scr,lose.scr");
    // Naming a dungeon also makes it the current one, and a given "bgm" replaces the dungeon's own
    // music.
    world.direct("goBattle", {"dungeonNo=3", "groupNo=2", "bgm=special"});
    EXPECT_EQ(world.kari->getCurrentDungeon(), 3);
    EXPECT_EQ(world.kari->getBattleMusic(), "special");
    EXPECT_EQ(world.noted.back(), "battle dungeon=3 group=2 bgm=special");
}

TEST(GameCommand, DungeonWordsAreNotedWithTheirArguments) {
    CommandWorld world;
    // A map position of two corners is a rectangle listed column by column: 1,1-2,3 gives six
    // cells. Corners in reverse order, as in 3,3-1,1, give none and are no error. The bare 5 of
    // addNPC is noted under the name "no", and novelPause without a flag counts as 1.
    const std::vector<int> results = world.run(
        "[addNPC 5 name=guide x=3 y=4]\n[setDarkColor color=50]\n[setMap no=1 pos=3,4]\n"
        "[setMap no=2 pos=1,1-2,3]\n[setMap no=3 pos=3,3-1,1]\n[scrollMap x=1 y=2 10=4]\n[novelPause flag=no]\n"
        "[novelPause]\n[goDungeon dungeonNo=1 roomNo=2 x=3 y=4]\n[addGold 5]\n");
    EXPECT_EQ(world.noted, (std::vector<std::string>{
                               "dungeon addNPC no=5 name=guide x=3 y=4",
                               "dungeon setDarkColor color=7F000000",
                               "dungeon setMap no=1 cells=(3,4)",
                               "dungeon setMap no=2 cells=(1,1)(1,2)(1,3)(2,1)(2,2)(2,3)",
                               "dungeon setMap no=3 cells=",
                               "dungeon scrollMap x=1 y=2 10=4",
                               "novelPause 0",
                               "novelPause 1",
                               "dungeon goDungeon dungeonNo=1 roomNo=2 x=3 y=4",
                           }));
    // goDungeon ends the script: the gold after it is never given.
    EXPECT_EQ(world.kari->getGold(), 0);
}

// The percentage becomes the top byte: 50 gives 127.5, cut to 127 or 0x7F. At 100 the value
// 0xFF000000 no longer fits a signed 32-bit int, so the arithmetic has to be unsigned.
TEST(GameCommand, DarkColorIsUnsignedArithmetic) {
    EXPECT_EQ(GameCommand::darkColor(50), 0x7F000000u);
    EXPECT_EQ(GameCommand::darkColor(100), 0xFF000000u);
    EXPECT_EQ(GameCommand::darkColor(0), 0u);
}

// The first four texts have an open range, one coordinate, three coordinates or three corners. The
// last is well formed but spans 1001 * 1001 cells and is refused as well. The position is part of
// the expected pattern, which works because digits, commas and hyphens match themselves there.
TEST(GameCommand, MalformedMapPositionsEndTheProgram) {
    for (const char* pos : {"1,1-", "1", "1,2,3", "1,1-2,2-3,3", "0,0-1000,1000"}) {
        EXPECT_DEATH(GameCommand::mapCells("1", pos), std::string("setMap error1 no:1 pos:") + pos) << pos;
    }
}

TEST(GameCommand, TheDemoScenarioRunsThroughTheEngine) {
    CommandWorld world(true);
    const std::string text = readText(std::string(MIREVA_SOURCE_DIR) + "/content/script/game_start.scr");
    ASSERT_FALSE(text.empty());
    // Converted to Shift-JIS first, like the demo's tables in this world. The limit is raised from
    // 20 to 100 steps.
    world.run(pack::toShiftJis(text, "game_start.scr"), 100);
    const Kari& kari = *world.kari;
    // Mostly lower bounds, so the demo's script can change its amounts without breaking the test.
    EXPECT_GE(kari.getParty().size(), 2u);
    EXPECT_GT(kari.getGold(), 0);
    EXPECT_FALSE(kari.getInventory().empty());
    EXPECT_NE(kari.getAcceptedQuest(), 0);
}
