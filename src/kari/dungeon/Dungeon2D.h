#pragma once
// The dungeon scene part "dungeon": one room of a dungeon as a side view of
// a tile map in which the party leader walks, jumps, drops through one-way
// floors and works the room's events, gimmicks, NPCs and monsters. Scripts
// run over it and may pause until a scripted scroll or walk has ended.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/SaveBase.h"
#include "core/ScenePart.h"
#include "kari/dungeon/DungeonState.h"

class DirectGraphic;
class DungeonMap;
class FreeTypeTexture;
class ImageLayer;
class InfoDialog2;
class InputDevice;
class Kari;
class Mikata;
class SceneBase;
class Skit;
class SpineChara;
class SplitTexture;
class TexturePacker;
class YesNoDialog;
struct TextureEntry;

class Dungeon2D : public ScenePart, public SaveBase {
public:
    static constexpr int kTile = 32;
    static constexpr int kViewWidth = 1280, kViewHeight = 720;
    static constexpr int kSaveVersion = 27;

    // graphics and images may be null (tests of the logic): nothing is then drawn or loaded as a picture.
    Dungeon2D(SceneBase* scene, InputDevice* input, Kari* kari, DirectGraphic* graphics, ImageLayer* images);
    ~Dungeon2D() override;
    Dungeon2D(const Dungeon2D&) = delete;
    Dungeon2D& operator=(const Dungeon2D&) = delete;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;
    void reset() override;
    int loadData(BinaryReader& reader, int version, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;

    // ----- rooms and grids
    void goDungeon(int dungeon, int room, int x, int y);
    // Reads the tile map; a file that is missing or not a usable map is fatal.
    void loadTmx(const std::string& name);
    void loadTmxText(const char* text, std::size_t size, const std::string& name);
    void setMap(int x, int y, int value);
    void setPlayerPosition(int tx, int ty);

    // ----- events
    void setupEvents();
    void execDungeonEvent(DungeonEvent& event, int x, int y);
    void refreshEvent();
    void finishEvent();

    // ----- gimmicks
    void addStone(int x, int y);
    void pushStone(int px, int py);
    void updateStones();
    void updateGSwitches();
    void checkGround(SpineChara& chara, bool& onPlatform, bool& floorLeft, bool& floorRight);
    void addAutoWalk(int x, int y, bool right, int phase);
    void setDungeonBg(const std::string& file);
    void setDarkColor(std::uint32_t colour);

    // ----- NPCs, walks, floors, camera
    void addNPC(int no, const std::string& name, int x, int y);
    // The NPC's character as it is now; null when a lent one is gone.
    SpineChara* npcChara(const DungeonState::Npc& npc) const;
    void delNPC(int no);
    void moveChara(int no, const std::string& text);
    void moveCharaTo(int no, int x, int y, bool remove);
    void movePlayer(const std::string& text);
    void movePlayerTo(int x, int y, bool remove);
    void addMoveFloor(int sx, int sy, int ex, int ey, float speed);
    void waitNpcWalks();
    void scrollMap(int x, int y, int speed);
    void setScrollStop(bool on) { m_s.scrollStop = on; }
    void followCamera();
    void setLeader();
    // Puts the lent NPCs back where they stood, on this room's walls: the
    // menu and a battle move (or make anew) the party's characters.
    void settleLentNpcs();
    void storePlayerPosition();
    void exitDungeon(const std::string& question, const std::string& walk);
    void refreshSkitList();
    void addLight(int x, int y);
    void requestAutoSave() { m_s.autoSaveRequested = true; }

    // ----- monsters
    void spawnMonster(const std::string& name, int x, int y, char type);
    void addMonsterPit(int x, int y, int monsterNo, const std::string& name, char type, int speed, int max,
                       bool makeEvent);
    void updateMonsterPits();
    void moveMonster(DungeonState::Monster& monster);
    // What follows a battle popped over the dungeon (run by the next draw).
    void afterBattle();
    // The contact tests: true when the player's attack, or its body, started a battle this frame.
    bool checkAttackHantei(SpineChara& player);
    bool checkAtariHantei(SpineChara& player);
    // Back from a battle (won, lost and tried again, escaped, however it
    // started), the player may stand on monsters: they wait out the touch
    // cooldown, so that the player can walk away.
    void coolDownTouchingMonsters();

    // ----- movement shared by the player, NPCs and monsters
    void stepChara(SpineChara& chara, int left, int right, int ground, bool isPlayer);

    DungeonState& state() { return m_s; }
    const DungeonState& state() const { return m_s; }
    SpineChara* getPlayer() const { return m_player; }
    DungeonMap* getDungeonMap() const { return m_dungeonMap.get(); }
    InfoDialog2* getInfoDialog() const { return m_infoDialog.get(); }
    YesNoDialog* getExitDialog() const { return m_exitDialog.get(); }
    const std::vector<const Skit*>& getSkitList() const { return m_skitList; }

private:
    // The scripted walks and scroll; true when the update ends with them this frame.
    bool updateScripted(int& r);
    bool runTriggers();
    bool playerControls(int& left, int& right, int& ground, int walkResult);
    void updateNpcs();
    void dropStrayWalks();
    static void rememberNpc(DungeonState::Npc& npc, const SpineChara& chara);
    bool updateDialogs();
    bool followUpEvent();
    bool updateScroll(int& r);
    void clearRoomLists();
    void prepareChara(SpineChara& chara);
    std::unique_ptr<SpineChara> makeChara(const std::string& name);
    void setFlag(int flag, bool on);
    bool getFlag(int flag) const;
    void startScript(const std::string& name);
    void runCommand(const std::string& text);
    void setNovelPause(bool on);
    void playSound(const std::string& name);
    void openInfo(const std::string& text);
    void squatDown();
    void setupEvent(DungeonEvent& e);
    void writeCodes(const DungeonEvent& e, int code);
    void drawGimmicks();
    void drawZenkei();
    void drawShadow(SpineChara& chara);
    void drawDarkness();
    void drawKeyAssist();
    void makeDarkTexture();
    void releaseDarkTexture();
    bool readDungeonPart(BinaryReader& reader, int version);
    void forgetAuto() { m_s.rememberedAuto = -1; }
    void noteStandingTile();
    DungeonEvent* monsterEventOf(const DungeonState::Monster& monster);
    void startBattle(const DungeonState::Monster& monster, int group, const std::string& formation,
                     const char* logLine);

    SceneBase* m_scene;
    InputDevice* m_input;
    Kari* m_kari;
    DirectGraphic* m_graphics;
    ImageLayer* m_images;
    std::unique_ptr<SplitTexture> m_background;
    SpineChara* m_player = nullptr;
    Mikata* m_leader = nullptr;
    std::unique_ptr<TexturePacker> m_zenkeiSheet;
    TextureEntry* m_darkTexture = nullptr;
    std::unique_ptr<DungeonMap> m_dungeonMap;
    std::unique_ptr<YesNoDialog> m_exitDialog;
    std::unique_ptr<InfoDialog2> m_infoDialog;
    FreeTypeTexture* m_keyAssistText = nullptr;
    std::vector<const Skit*> m_skitList;  // playable in this room, first one first
    DungeonState m_s;
    bool m_darkErrorShown = false;
    int m_walkLeft = 0, m_walkRight = 0;  // the player's walk inputs of this frame
    std::pair<int, int> m_standingTile{-1, -1};
};
