// The game's dungeon words run on a real dungeon room: a value given without
// its key serves the word's first required key, exactly as the keyed form.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "dungeon/dungeon_fixture.h"
#include "kari/GameCommand.h"
#include "kari/SpineChara.h"
#include "support/core/scene_stub.h"

namespace {

using dungeontest::DungeonWorld;
using dungeontest::flatRoom;
using Args = std::vector<std::string>;

// Compares two runs of a script word by the text that describe() makes of the dungeon state. A
// change that describe() does not print goes unnoticed, so a word with a new kind of effect needs
// that effect added there as well as a case in the table.
class ScriptWordsTest : public DungeonWorld {
protected:
    void SetUp() override {
        DungeonWorld::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        writeRoom(1, 60, 24, flatRoom(60, 24, 20));
        writeRoom(2, 60, 24, flatRoom(60, 24, 20));
        // With this map in place, a dropped dungeon number shows up as "room 0-2" in describe()
        // and fails the comparison there.
        writeMap(0, 2, 60, 24, flatRoom(60, 24, 20));  // where a lost dungeon number would lead
        writeEvents(1, {});
        // A second background of the room's size for "setDungeonBg".
        const std::string demoTile = std::string(MIREVA_SOURCE_DIR) + "/content/image/dun1-1_01.dds";
        // copy_file throws when the target exists, so the image directory must not already hold
        // these names.
        for (int i = 1; i <= 8; ++i)
            std::filesystem::copy_file(demoTile, images.path() / ("bgtest_0" + std::to_string(i) + ".dds"));
        handler = std::make_unique<GameCommand>(*kari, &scene);
        handler->setDungeon(dungeon.get());
    }
    void TearDown() override {
        // The handler was given kari, the scene and the dungeon by reference or pointer, so it
        // goes before the base class tears down.
        handler.reset();
        DungeonWorld::TearDown();
    }
    void fresh() {
        // A scroll target outlives a room change; the cases start without one.
        state().scrollTargetX = state().scrollTargetY = -1;
        enter(1, 30, 20);
        frame();
    }
    int run(const std::string& word, const Args& args) { return handler->command(nullptr, nullptr, word, args); }
    // What the dungeon words can change, in one text.
    std::string describe() {
        const DungeonState& s = state();
        std::ostringstream o;
        o << "room " << s.dungeonNo << "-" << s.roomNo << " view " << s.scrollX << "," << s.scrollY << " target "
          << s.scrollTargetX << "," << s.scrollTargetY << " speed " << s.scrollSpeed << " stop " << s.scrollStop;
        const auto walk = [&](const AutoWalk& w) {
            for (const AutoWalk::Step& st : w.steps) o << " " << st.cmd << st.count;
            o << " now " << w.cmd << w.count << " to " << w.targetX << "," << w.targetY
              << (w.removeAtTarget ? " del" : "");
        };
        o << "\nplayer walk";
        walk(s.playerWalk);
        for (const auto& [no, npc] : s.npcMap) {
            const SpineChara* c = dungeon->npcChara(npc);
            if (c) o << "\nnpc " << no << " " << c->charaName << " at " << c->x << "," << c->height;
        }
        for (const auto& [no, w] : s.npcWalkMap) {
            o << "\nnpc walk " << no;
            walk(w);
        }
        for (const auto& st : s.stoneList) o << "\nstone " << st.x << "," << st.y;
        for (const auto& c : s.conveyorList) o << "\nconveyor " << c.x << "," << c.y << " " << c.right;
        // The type is a character, so int() prints its code: a pit of type '1' shows 49.
        for (const auto& p : s.monsterPitList)
            o << "\npit " << p.x << "," << p.y << " " << p.enemy << " " << p.monsterNo << " " << int(p.type) << " "
              << p.speed << " " << p.max;
        for (const MoveFloor& f : s.moveFloorList)
            o << "\nfloor " << f.startX << "," << f.startY << " " << f.endX << "," << f.endY << " " << f.speed;
        for (const auto& l : s.lightList) o << "\nlight " << l.cell;
        o << "\nevents " << s.eventList.size();
        // The background pictures the room holds.
        std::set<std::string> pictures;
        // Ids without an entry are skipped. Matching _01.dds lists a background by its first piece
        // only, and the set sorts the names, so the ids the textures happen to get do not affect
        // the text.
        for (int id = 1; id < 4096; ++id)
            if (const TextureEntry* t = env.graphics().findTexture(id);
                t && t->name.find("_01.dds") != std::string::npos)
                pictures.insert(t->name);
        for (const std::string& p : pictures) o << "\npicture " << p;
        return o.str();
    }

    std::unique_ptr<GameCommand> handler;
};

TEST_F(ScriptWordsTest, ABareFirstValueServesTheFirstRequiredKeyOfEveryDungeonWord) {
    const struct {
        const char* word;
        Args bare, keyed;
    } cases[] = {
        {"addNPC", {"2", "name=kaede", "x=33", "y=19"}, {"no=2", "name=kaede", "x=33", "y=19"}},
        {"addStone", {"33", "y=18"}, {"x=33", "y=18"}},
        {"addAutoWalk", {"33", "y=19", "right=false"}, {"x=33", "y=19", "right=false"}},
        {"addMonsterPit",
         {"34", "y=19", "enemy=slime", "monsterNo=1", "speed=60", "type=1", "max=2"},
         {"x=34", "y=19", "enemy=slime", "monsterNo=1", "speed=60", "type=1", "max=2"}},
        {"addMoveFloor", {"10", "sy=15", "ex=20", "ey=15", "speed=2"}, {"sx=10", "sy=15", "ex=20", "ey=15", "speed=2"}},
        {"delNPC", {"2"}, {"no=2"}},
        {"goDungeon", {"1", "roomNo=2", "x=5", "y=20"}, {"dungeonNo=1", "roomNo=2", "x=5", "y=20"}},
        {"light", {"31", "y=18"}, {"x=31", "y=18"}},
        {"moveChara", {"r40"}, {"dir=r40"}},
        {"moveChara", {"l10", "no=2"}, {"dir=l10", "no=2"}},
        {"moveCharaTo", {"35", "y=20"}, {"x=35", "y=20"}},
        {"setDungeonBg", {"bgtest"}, {"file=bgtest"}},
        {"scrollMap", {"100", "y=40"}, {"x=100", "y=40"}},
        {"setMapPosition", {"100", "y=40"}, {"x=100", "y=40"}},
    };
    // The keyed form runs first and its text becomes the expected result for the bare form. For
    // addStone, 33 and x=33 have to leave the same stone line.
    for (const auto& c : cases) {
        // Two NPCs stand in the room, so that a word about NPC 2 cannot be taken for NPC 0.
        const auto prepare = [&] {
            fresh();
            dungeon->addNPC(0, "sora", 25, 19);
            dungeon->addNPC(2, "kaede", 28, 19);
        };
        prepare();
        const std::string before = describe();
        run(c.word, c.keyed);
        const std::string keyed = describe();
        // If the keyed form changed nothing, a bare form that was ignored would match it too. This
        // ASSERT ends the whole test, while a mismatch below lets the remaining words run.
        ASSERT_NE(keyed, before) << c.word << " changes nothing in the test's room";
        // The keyed run has altered the room, so it is set up again; delNPC, for one, needs NPC 2
        // back.
        prepare();
        run(c.word, c.bare);
        EXPECT_EQ(describe(), keyed) << c.word << " with the bare value " << c.bare.front();
    }
}

TEST_F(ScriptWordsTest, PitsMadeByTheScriptWordGiveTheirMonstersTheirMovement) {
    fresh();
    run("addMonsterPit", {"x=40", "y=19", "enemy=slime", "monsterNo=1", "speed=1", "type=1", "max=1"});
    ASSERT_EQ(state().monsterPitList.size(), 1u);
    // The word's type=1 has to arrive as the character '1', not the number 1; the monster's own
    // type is compared with the same character below.
    EXPECT_EQ(state().monsterPitList.front().type, '1');
    // The first monster leaves the pit after 300 frames and patrols (type 1).
    frame(301);
    ASSERT_EQ(state().monsterList.size(), 1u);
    EXPECT_EQ(state().monsterList.front().enemy.type, '1');
    // The position is copied as a number, because the character itself moves on during the next
    // ten frames.
    const int x = state().monsterList.front().chara->x;
    frame(10);
    EXPECT_NE(state().monsterList.front().chara->x, x) << "the pit's monster stands still";
}

}  // namespace
