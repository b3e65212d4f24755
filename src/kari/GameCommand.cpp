/*
 * Turns the script words it is handed into calls on the party state, the scene stack, the sound
 * and the dungeon. command() searches two tables: a word with a handler of its own runs it
 * directly, while the remaining dungeon words pass through runNoted, which fetches and notes their
 * arguments before runDungeonWord acts on them. Scene, dungeon and quest-clear screen are optional
 * pointers, so handlers test them and still do their party work and notes without them. The code
 * that comes back tells the engine how to go on, and Unknown stands for an unlisted word as well
 * as for one with too few arguments.
 */
#include "kari/GameCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "graphics/ChangePart.h"
#include "kari/Kari.h"
#include "kari/dungeon/Dungeon2D.h"
#include "kari/town/ClearQuestPart.h"
#include "scenes/NovelPart.h"
#include "script/OuterDebug.h"
#include "sound/MusicLib.h"

namespace {
using Args = GameCommand::Args;

// A rectangle of "setMap" larger than this is no room of any map; refusing it
// keeps a wild script from writing cells without end.
constexpr long long kMaxMapCells = 65536;

// Callers treat empty text as "not given" for an optional key, so they test for it before
// converting to a number.
std::string argText(const Args& args, const char* key, bool required) {
    return ScriptEngine::getArg(args, key, required);
}

int argNumber(const Args& args, const char* key) { return toInt(argText(args, key, true)); }

// The fallback replaces a missing value, not a zero: addItem without "num" adds 1, while "num=0"
// stays 0.
int argNumber(const Args& args, const char* key, int fallback) {
    const std::string text = argText(args, key, false);
    return text.empty() ? fallback : toInt(text);
}

// The movement type of a pit's monsters is the digit character that the event
// table gives; the script word gives the number, so 0 to 9 become '0' to '9'.
// Any other number stands still.
char monsterType(int number) { return number >= 0 && number <= 9 ? char('0' + number) : char(0); }

// Missing text counts as yes, so the bare word switches its feature on. Given text must match an
// entry exactly, case included; the callers pass different lists, and "true" is in the one of
// scrollStop but not in that of novelPause.
bool isYes(const std::string& text, std::initializer_list<const char*> yes) {
    if (text.empty()) return true;
    for (const char* word : yes) {
        if (text == word) return true;
    }
    return false;
}
}  // namespace

// A word that the handler answers itself.
struct GameCommand::Word {
    const char* name;
    // Compared with the number of argument tokens, whatever their keys are; with fewer the handler
    // is not called.
    int minArgs;
    int (GameCommand::*run)(const Args&);
};

// A word of a scene part that is not built yet: its arguments are fetched (so
// that a missing one is the same error as ever) and noted.
struct GameCommand::NotedWord {
    const char* name;
    int minArgs;
    // Returned to the engine whether or not a dungeon is set, so goDungeon ends the script in both
    // cases.
    int result;
    // Keys fetched with the required flag; runDungeonWord consults this list again, so both passes
    // resolve an argument the same way.
    std::vector<const char*> required;
    std::vector<const char*> optional;
};

namespace {
using W = GameCommand;
}

GameCommand::GameCommand(Kari& kari, SceneBase* scene) : m_kari(kari), m_scene(scene) {}

int GameCommand::command(ScriptEngine*, OuterDebug* debug, const std::string& word, const Args& args) {
    // The tables sit inside the member function because the handlers they point to are private.
    // They are built on the first call and kept. A new word of the second table also needs a
    // branch in runDungeonWord.
    static const Word kWords[] = {
        {"addItem", 1, &W::addItem},       {"addMember", 1, &W::addMember},   {"addGold", 1, &W::addGold},
        {"clearScene", 0, &W::clearScene}, {"clearQuest", 0, &W::clearQuest}, {"delMember", 0, &W::delMember},
        {"delItem", 1, &W::delItem},       {"goBattle", 1, &W::goBattle},     {"goGakuen", 0, &W::goGakuen},
        {"healAll", 0, &W::healAll},       {"novelPause", 0, &W::novelPause}, {"popScene", 0, &W::popScene},
        {"replayEnd", 0, &W::replayEnd},   {"showManual", 0, &W::showManual}, {"setDarkColor", 0, &W::setDarkColor},
        {"setMap", 0, &W::setMap},         {"setWasu", 0, &W::setWasu},       {"setLeader", 0, &W::setLeader},
        {"setLevel", 0, &W::setLevel},     {"setQuestNo", 0, &W::setQuestNo},
    };
    // The dungeon's words: noted, then run on the dungeon scene when there is one.
    static const NotedWord kNoted[] = {
        {"addNPC", 1, Done, {"no", "name", "x", "y"}, {"dir"}},
        {"addStone", 1, Done, {"x", "y"}, {}},
        {"addAutoWalk", 1, Done, {"x", "y", "right"}, {}},
        {"addMonsterPit", 7, Done, {"x", "y", "enemy", "monsterNo", "speed", "type", "max"}, {}},
        {"addMoveFloor", 1, Done, {"sx", "sy", "ex", "ey", "speed"}, {}},
        {"delNPC", 0, Done, {"no"}, {}},
        {"exitDungeon", 0, Done, {}, {"dir"}},
        {"goDungeon", 4, EndScript, {"dungeonNo", "roomNo", "x", "y"}, {}},
        {"light", 0, Done, {"x", "y"}, {}},
        {"moveChara", 0, Done, {"dir"}, {"no"}},
        {"moveCharaTo", 0, Done, {"x", "y"}, {"no", "del"}},
        {"refreshEvent", 0, Done, {}, {}},
        {"refreshSkitList", 0, Done, {}, {}},
        {"setDungeonBg", 0, Done, {"file"}, {}},
        {"scrollMap", 0, Done, {"x", "y"}, {"10"}},
        {"scrollStop", 0, Done, {}, {"flag"}},
        {"setMapPosition", 0, Done, {"x", "y"}, {}},
        {"setDungeonAutoSave", 0, Done, {}, {}},
        {"waitNPC", 0, Done, {}, {}},
    };
    if (word.empty()) {
        if (debug) debug->error("command nocommand:[]");
        return Unknown;
    }
    // Tokens are counted, not matched to keys: addMonsterPit with six arguments gives Unknown, and
    // with seven it goes on to runNoted, where the individual keys are fetched.
    const int count = static_cast<int>(args.size());
    for (const Word& w : kWords) {
        if (word == w.name) return count >= w.minArgs ? (this->*w.run)(args) : Unknown;
    }
    for (const NotedWord& w : kNoted) {
        if (word == w.name) return count >= w.minArgs ? runNoted(w, args) : Unknown;
    }
    return Unknown;
}

// Fetches every listed argument before the dungeon is touched, so a missing one shows up before
// anything has changed. An "addStone" with x=3 and y=4 is noted as "dungeon addStone x=3 y=4";
// optional keys appear in the text when they have a value.
int GameCommand::runNoted(const NotedWord& word, const Args& args) {
    std::string text = std::string("dungeon ") + word.name;
    for (const char* key : word.required) text += std::string(" ") + key + "=" + argText(args, key, true);
    for (const char* key : word.optional) {
        const std::string value = argText(args, key, false);
        if (!value.empty()) text += std::string(" ") + key + "=" + value;
    }
    note(text);
    if (m_dungeon) runDungeonWord(word, args);
    return word.result;
}

// Runs a word on the dungeon scene; the caller has checked that m_dungeon is set. A name without a
// branch here falls through and does nothing beyond having been noted.
void GameCommand::runDungeonWord(const NotedWord& noted, const Args& args) {
    Dungeon2D& d = *m_dungeon;
    const std::string word = noted.name;
    // A required key takes the first bare token when it has no token of its own.
    const auto text = [&](const char* key) {
        // The keys are C strings, so strcmp compares their characters; == would compare addresses.
        const bool required = std::any_of(noted.required.begin(), noted.required.end(),
                                          [key](const char* k) { return std::strcmp(k, key) == 0; });
        return argText(args, key, required);
    };
    const auto number = [&](const char* key) { return toInt(text(key)); };
    // Tells an NPC from the player for moveChara and moveCharaTo, where "no" is optional. The text
    // is tested instead of the number, so "no=0" still addresses NPC 0.
    const bool hasNo = !text("no").empty();
    if (word == "addNPC") {
        d.addNPC(number("no"), text("name"), number("x"), number("y"));
        // The direction is applied by a separate call, which comes after addNPC because it refers
        // to the NPC by its number.
        if (!text("dir").empty()) d.moveChara(number("no"), text("dir"));
    } else if (word == "addStone") {
        d.addStone(number("x"), number("y"));
    } else if (word == "addAutoWalk") {
        // Any text other than "false" counts as right.
        d.addAutoWalk(number("x"), number("y"), text("right") != "false", 0);
    } else if (word == "addMonsterPit") {
        // The pit takes monsterNo before the enemy text, the reverse of the table's key order, so
        // the arguments must not be lined up by position.
        d.addMonsterPit(number("x"), number("y"), number("monsterNo"), text("enemy"), monsterType(number("type")),
                        number("speed"), number("max"), true);
    } else if (word == "addMoveFloor") {
        d.addMoveFloor(number("sx"), number("sy"), number("ex"), number("ey"), float(number("speed")));
    } else if (word == "delNPC") {
        d.delNPC(number("no"));
    } else if (word == "exitDungeon") {
        d.exitDungeon("ダンジョンから出ますか？", text("dir"));
    } else if (word == "goDungeon") {
        // The dungeon part is made current first and then sent to its room; without a scene the
        // dungeon still receives the destination.
        if (m_scene) m_scene->changeScenePart("dungeon");
        d.goDungeon(number("dungeonNo"), number("roomNo"), number("x"), number("y"));
    } else if (word == "light") {
        d.addLight(number("x"), number("y"));
    } else if (word == "moveChara") {
        // Without "no" the direction goes to the player.
        hasNo ? d.moveChara(number("no"), text("dir")) : d.movePlayer(text("dir"));
    } else if (word == "moveCharaTo") {
        const bool remove = number("del") != 0;
        hasNo ? d.moveCharaTo(number("no"), number("x"), number("y"), remove)
              : d.movePlayerTo(number("x"), number("y"), remove);
    } else if (word == "refreshEvent") {
        d.refreshEvent();
    } else if (word == "refreshSkitList") {
        d.refreshSkitList();
    } else if (word == "setDungeonBg") {
        d.setDungeonBg(text("file"));
    } else if (word == "scrollMap") {
        // The third argument's key is literally "10", and its default is 10 as well: x=5 y=2
        // passes 5, 2, 10, while adding 10=20 passes 5, 2, 20.
        d.scrollMap(number("x"), number("y"), text("10").empty() ? 10 : number("10"));
    } else if (word == "scrollStop") {
        d.setScrollStop(isYes(text("flag"), {"yes", "YES", "1", "true"}));
    } else if (word == "setMapPosition") {
        // Writes the scroll position straight into the dungeon's state, without going through
        // scrollMap.
        d.state().scrollX = number("x");
        d.state().scrollY = number("y");
    } else if (word == "setDungeonAutoSave") {
        d.requestAutoSave();
    } else if (word == "waitNPC") {
        d.waitNpcWalks();
    }
}

// The observer receives the bare text; the "game command: " prefix goes to the log alone.
void GameCommand::note(const std::string& text) {
    Logger::print(&g_mainLog, "game command: %s", text.c_str());
    if (m_observer) m_observer(text);
}

// ---- the party state ----

int GameCommand::addItem(const Args& args) {
    const int no = argNumber(args, "no");
    m_kari.addItem(no, argNumber(args, "num", 1));
    return Done;
}

int GameCommand::addMember(const Args& args) {
    const int no = argNumber(args, "no");
    // Level -1 means "not given": joinParty sets a level from 1 upwards and otherwise leaves the
    // adventurer's level as it is.
    m_kari.joinParty(no, argNumber(args, "level", -1));
    return Done;
}

int GameCommand::addGold(const Args& args) {
    m_kari.addGold(argNumber(args, "gold"));
    return Done;
}

int GameCommand::delMember(const Args& args) {
    // An adventurer who is not in the party is ignored, and the script goes on.
    m_kari.leaveParty(argNumber(args, "no"));
    return Done;
}

int GameCommand::delItem(const Args& args) {
    const int no = argNumber(args, "no");
    // removeItem takes the whole number or nothing, and its result is not passed on: with 2 held
    // and num=3 both stay and the script continues.
    m_kari.removeItem(no, argNumber(args, "num", 1));
    return Done;
}

int GameCommand::setWasu(const Args& args) {
    // This value is the episode that Kari compares with each quest's first and end episode, so
    // changing it changes which quests are offered.
    m_kari.getFlags().setInt(Kari::kEpisodeValue, argNumber(args, "wasu"));
    return Done;
}

// The position is stored while the old leader is still in front, then the party order changes, and
// then the dungeon is told to take up the new leader; keep these three steps in this order. An
// unknown number returns before any of them and leaves no note.
int GameCommand::setLeader(const Args& args) {
    const int no = argNumber(args, "no");
    if (m_kari.getMikata(no) == nullptr) return Done;
    if (m_dungeon) m_dungeon->storePlayerPosition();
    m_kari.setLeader(no);
    note("dungeon setLeader no=" + std::to_string(no));
    if (m_dungeon) m_dungeon->setLeader();
    return Done;
}

int GameCommand::setLevel(const Args& args) {
    const int no = argNumber(args, "no");
    const int level = argNumber(args, "level");
    // Searches the table of adventurers, not the party, so the level of someone who has not joined
    // can be set too.
    Mikata* member = m_kari.getMikata(no);
    if (member == nullptr) {
        Logger::print(&g_mainLog, "setLevel: no adventurer %d", no);
        return Done;
    }
    member->setLevel(level, m_kari.getBaseData());
    return Done;
}

int GameCommand::setQuestNo(const Args& args) {
    // The number is stored without a look at the quest table. Skits tied to a quest are compared
    // with it in Kari::getSkitList.
    m_kari.setAcceptedQuest(argNumber(args, "no"));
    return Done;
}

int GameCommand::healAll(const Args&) {
    const std::vector<Mikata*>& party = m_kari.getParty();
    // front() below needs at least one member.
    if (party.empty()) return Done;
    for (Mikata* m : party) {
        m->hp = m->fullHp();
        m->mp = m->fullMp();
    }
    // The message names the leader, who stands first. A party of one gets the singular ending, a
    // larger one the plural after the same name.
    const std::string text = party.front()->name + (party.size() == 1 ? "は回復した" : "達は回復した");
    note("info " + text);
    if (m_scene) m_scene->showInfo(text.c_str());
    return Done;
}

int GameCommand::clearQuest(const Args& args) {
    const int no = argNumber(args, "no");
    // Reset before the lookup, so the accepted quest ends even when the given number is not in the
    // table.
    m_kari.setAcceptedQuest(0);
    const Quest* quest = m_kari.getQuest(no);
    if (quest == nullptr) {
        Logger::print(&g_mainLog, "clearQuest: no quest %d, nothing is paid", no);
        return Wait;
    }
    if (m_clearQuest && m_scene) {
        // The screen gets its quest and rewards before it is opened. Gold and experience are
        // handed over here, not added to the party by this method.
        m_clearQuest->setQuest(quest, quest->rewardGold, quest->rewardExperience);
        m_scene->changeSubPart("clearquest");
    }
    note("clearquest no=" + std::to_string(no) + " gold=" + std::to_string(quest->rewardGold) +
         " exp=" + std::to_string(quest->rewardExperience));
    return Wait;
}

// Settles dungeon, music and enemy group, stores them in Kari and then pushes the battle scene.
// The data must be in place before the push, since the enemy group is looked up from what
// setBattle stored.
int GameCommand::goBattle(const Args& args) {
    const std::string dungeonText = argText(args, "dungeonNo", false);
    const int group = argNumber(args, "groupNo");
    const std::string endScript = argText(args, "endScript", false);
    std::string music = argText(args, "bgm", false);
    if (m_dungeon) m_dungeon->storePlayerPosition();
    // A dungeonNo in the script wins, then the dungeon scene's own number, then Kari's current
    // one. With the scene in dungeon 3, a word without dungeonNo fights in 3, and one with
    // dungeonNo=7 in 7.
    const int here = m_dungeon ? m_dungeon->state().dungeonNo : m_kari.getCurrentDungeon();
    const int dungeon = dungeonText.empty() ? here : toInt(dungeonText);
    // Music named by the script takes precedence over the dungeon's battle music. If neither gives
    // a name, nothing is started and the playing music is left alone.
    if (music.empty()) {
        if (const DungeonData* data = m_kari.getDungeon(dungeon)) music = data->battleBgm;
    }
    if (!music.empty() && g_musicLib) g_musicLib->play("bgm", music, 0, false);
    m_kari.setBattle(dungeon, group, "", music, endScript);
    note("battle dungeon=" + std::to_string(dungeon) + " group=" + std::to_string(group) + " bgm=" + music);
    if (m_scene) {
        // The picture is captured while the old scene is still current; after the push it would be
        // too late.
        if (ChangePart* change = m_scene->getChangePart()) change->capture();
        m_scene->pushScenePart("battle", 0);
    }
    return Done;
}

// ---- the scene stack ----

int GameCommand::clearScene(const Args&) {
    if (m_scene) m_scene->disposeNowPart();
    return Done;
}

int GameCommand::popScene(const Args&) {
    if (m_scene) m_scene->popScenePart();
    return Done;
}

int GameCommand::goGakuen(const Args&) {
    if (m_scene) m_scene->changeScenePart("gakuen");
    note("gakuen");
    return Done;
}

int GameCommand::showManual(const Args& args) {
    const int no = argNumber(args, "no");
    // Page -1 stands for "no page given".
    const int page = argNumber(args, "page", -1);
    if (m_scene) m_scene->showManual(no, page, false);
    return Done;
}

int GameCommand::novelPause(const Args& args) {
    const bool pause = isYes(argText(args, "flag", false), {"yes", "YES", "1"});
    note(std::string("novelPause ") + (pause ? "1" : "0"));
    // The pause is noted even when there is no scene or no novel part to receive it.
    if (NovelPart* novel = m_scene ? m_scene->getNovelPart() : nullptr) novel->setPause(pause);
    return Done;
}

int GameCommand::replayEnd(const Args&) {
    // Only a replay from the gallery ends here; elsewhere the script goes on.
    note("replayEnd");
    // The && binds before the ?:, so a missing scene gives Done.
    return m_scene && m_scene->getNowPartName() == "cgevent" ? EndScript : Done;
}

// ---- dungeon words with rules of their own ----

unsigned int GameCommand::darkColor(int percent) { return (static_cast<unsigned int>(percent) * 255u / 100u) << 24; }

int GameCommand::setDarkColor(const Args& args) {
    // The percentage becomes the top byte by integer division: 50 gives 50 * 255 / 100 = 127,
    // hence 7F000000, and 100 gives FF000000.
    const unsigned int color = darkColor(argNumber(args, "color"));
    char text[64];
    std::snprintf(text, sizeof text, "dungeon setDarkColor color=%08X", color);
    note(text);
    if (m_dungeon) m_dungeon->setDarkColor(color);
    return Done;
}

// Accepts a single cell "x,y" or a rectangle "x1,y1-x2,y2" with both corners included: "2,3-3,4"
// yields (2,3), (2,4), (3,3), (3,4). Because '-' separates the corners, a negative coordinate
// cannot be written.
std::vector<std::pair<int, int>> GameCommand::mapCells(const std::string& no, const std::string& pos) {
    // The code after a failed check relies on this not returning: pair() reads xy[1] right after
    // it.
    const auto fail = [&]() { g_message.fatal("setMap error1 no:%s pos:%s", no.c_str(), pos.c_str()); };
    const auto pair = [&](const std::string& text) {
        const std::vector<std::string> xy = splitString(text, ',');
        if (xy.size() != 2) fail();
        return std::pair<int, int>{toInt(xy[0]), toInt(xy[1])};
    };
    const std::vector<std::string> corners = splitString(pos, '-');
    if (corners.size() == 1) return {pair(corners[0])};
    if (corners.size() != 2) fail();
    const auto [x1, y1] = pair(corners[0]);
    const auto [x2, y2] = pair(corners[1]);
    std::vector<std::pair<int, int>> cells;
    // Corners in reverse order give an empty list instead of an error, so setMap then changes
    // nothing.
    if (x1 > x2 || y1 > y2) return cells;
    // The sides are multiplied as long long so that far corners cannot overflow int. "0,0-255,255"
    // has 256 * 256 = 65536 cells and passes; one more column gives 65792 and fails.
    if ((static_cast<long long>(x2) - x1 + 1) * (static_cast<long long>(y2) - y1 + 1) > kMaxMapCells) fail();
    for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) cells.emplace_back(x, y);
    }
    return cells;
}

int GameCommand::setMap(const Args& args) {
    const std::string no = argText(args, "no", true);
    const std::string pos = argText(args, "pos", true);
    std::string text = "dungeon setMap no=" + std::to_string(toInt(no)) + " cells=";
    // Parsed before the note is written, so a malformed position leaves no note. For no=5 and
    // pos=1,1-1,2 the text ends in "no=5 cells=(1,1)(1,2)".
    const std::vector<std::pair<int, int>> cells = mapCells(no, pos);
    for (const auto& [x, y] : cells) text += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    note(text);
    // Cells outside the room's map are skipped by the grid.
    if (m_dungeon)
        for (const auto& [x, y] : cells) m_dungeon->setMap(x, y, toInt(no));
    return Done;
}
