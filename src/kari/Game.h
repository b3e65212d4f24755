#pragma once
// The game object: the role-playing half's root. It owns the party and world
// state, creates and registers the game's scene parts, makes the title
// current, hands the script words the interpreter does not know to the
// game's command handler, writes and reads the save block "game", follows the
// "game" options and describes every save.
#include <memory>
#include <string>
#include <vector>

#include "core/PropertyListener.h"
#include "core/SaveBase.h"
#include "core/SaveListener.h"
#include "script/ScriptEngine.h"

class DirectGraphic;
class Dungeon2D;
class GameCommand;
class GameSaveBlock;
class ImplementWindows;
class InputDevice;
class Kari;
class MersenneTwister;
class OuterDebug;
class SceneBase;
class TextProperty;

class Game : public ScriptEngine::ScriptEngineOuter, public SaveBase, public PropertyListener, public SaveListener {
public:
    static constexpr int kEpisodeValue = 620;

    // host: the novel scene's script host, whose interpreter hands its unknown
    // words here and whose text window and self follow the configuration
    // (null while there is none).
    Game(SceneBase* scene, InputDevice* input, DirectGraphic& graphics, ImplementWindows* host);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    int command(ScriptEngine* engine, OuterDebug* debug, const std::string& word,
                const std::vector<std::string>& args) override;

    // The block "game": the party and world state, then the dungeon's part.
    int loadData(BinaryReader& reader, int version, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;

    bool onChangeInt(const std::string& section, const std::string& key, int value) override {
        return onPropertyChanged(section, key, value);
    }
    bool onChangeString(const std::string&, const std::string&, const char*) override { return true; }
    bool onPropertyChanged(const std::string& section, const std::string& key, int value);

    std::string getSaveDescription() override { return getSaveComment(); }
    std::string getSaveComment();

    // Opens the status menu on a released B or right button while the menu
    // is enabled; 1 when it did.
    int openStatus();

    Kari* getKari() const { return m_kari.get(); }
    MersenneTwister* getRandom() const { return m_random.get(); }
    int getMinimapScale() const { return m_minimapScale; }

private:
    void registerParts();

    SceneBase* m_scene;
    InputDevice* m_input;
    DirectGraphic& m_graphics;
    ImplementWindows* m_host;
    ScriptEngine* m_engine = nullptr;
    TextProperty* m_config = nullptr;  // the store it listens to; left on destruction
    std::unique_ptr<MersenneTwister> m_random;
    std::unique_ptr<Kari> m_kari;
    std::unique_ptr<GameCommand> m_command;
    std::unique_ptr<GameSaveBlock> m_saveBlock;
    int m_minimapScale = 1;
    Dungeon2D* m_dungeon = nullptr;  // owned by the scene's registry
};
