#pragma once
// The game's script words: the handler to which the script engine passes every
// command word it does not know. It drives the party state, the scene stack,
// the dungeon and the battle, and tells the engine whether to go on.
#include <functional>
#include <string>
#include <vector>

#include "script/ScriptEngine.h"

class Dungeon2D;
class ClearQuestPart;
class Kari;
class SceneBase;

class GameCommand : public ScriptEngine::ScriptEngineOuter {
public:
    using Args = std::vector<std::string>;

    // scene may be null (the words that reach it are then only noted).
    GameCommand(Kari& kari, SceneBase* scene);

    int command(ScriptEngine* engine, OuterDebug* debug, const std::string& word, const Args& args) override;

    // Every word whose scene part is not built yet is noted (logged, and handed
    // to the observer when one is set) with the arguments it was given.
    void setObserver(std::function<void(const std::string&)> observer) { m_observer = std::move(observer); }
    // The dungeon scene that the dungeon's words drive; without one they are only noted.
    void setDungeon(Dungeon2D* dungeon) { m_dungeon = dungeon; }
    // The quest-clear screen that "clearQuest" hands its quest to (owned by the scene).
    void setClearQuestPart(ClearQuestPart* part) { m_clearQuest = part; }

    // The black of "setDarkColor": the percentage as the alpha byte.
    static unsigned int darkColor(int percent);
    // The cells that a "setMap" position names, x outer and y inner; ends the
    // program for a position of any other shape.
    static std::vector<std::pair<int, int>> mapCells(const std::string& no, const std::string& pos);

private:
    struct Word;
    struct NotedWord;

    int addItem(const Args& args);
    int addMember(const Args& args);
    int addGold(const Args& args);
    int clearScene(const Args& args);
    int clearQuest(const Args& args);
    int delMember(const Args& args);
    int delItem(const Args& args);
    int goBattle(const Args& args);
    int goGakuen(const Args& args);
    int healAll(const Args& args);
    int novelPause(const Args& args);
    int popScene(const Args& args);
    int replayEnd(const Args& args);
    int showManual(const Args& args);
    int setDarkColor(const Args& args);
    int setMap(const Args& args);
    int setWasu(const Args& args);
    int setLeader(const Args& args);
    int setLevel(const Args& args);
    int setQuestNo(const Args& args);
    int runNoted(const NotedWord& word, const Args& args);
    void runDungeonWord(const NotedWord& word, const Args& args);
    void note(const std::string& text);

    Kari& m_kari;
    SceneBase* m_scene;
    Dungeon2D* m_dungeon = nullptr;
    ClearQuestPart* m_clearQuest = nullptr;
    std::function<void(const std::string&)> m_observer;
};
