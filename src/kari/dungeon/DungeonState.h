#pragma once
// What a dungeon scene holds of its room and of the dungeon: the grids, the
// lists of gimmicks the events built, the characters other than the player,
// the view and the scripted walks. Records of the gimmicks are small value types.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kari/dungeon/AutoWalk.h"
#include "kari/dungeon/DungeonEvent.h"
#include "kari/dungeon/DungeonGrid.h"
#include "kari/dungeon/MoveFloor.h"

class SpineChara;

class DungeonState {
public:
    struct ZenkeiSprite {
        int position = 0;  // y * map pixel width + x
        std::string name;
    };
    struct FakeTile {
        int cell = 0;
        std::string name;
    };
    struct SwitchState {
        int cell = 0;
        bool on = false;
    };
    struct GSwitch {
        std::string script;
        int flag = 0;
        bool pressed = false;
        int cell = 0;
    };
    struct CrumbleEntry {
        std::string name;
        int frame = 0;
        int cell = 0;
    };
    struct LightSpot {
        int cell = 0;
        int frame = 0;
    };
    struct ConveyorMark {
        int x = 0, y = 0;
        bool right = false;
        int phase = 0;
    };
    struct EventBox {
        int cell = 0;
        std::string script;
    };
    struct Stone {
        int id = 0;
        int x = 0, y = 0;
        bool onFloor = false;
        float floorSpeed = 0;
        float spare = 0;
    };
    // The state a monster carries besides its character.
    struct DungeonEnemy {
        int homeX = 0, homeY = 0;
        bool walkLeft = true;
        char type = 0;
        int chaseTimer = 0;
        int contactCooldown = 0;
    };
    struct Monster {
        std::unique_ptr<SpineChara> chara;
        DungeonEnemy enemy;
    };
    struct MonsterPit {
        int x = 0, y = 0;
        int timer = 0;
        int speed = 0;
        int max = 0;
        int monsterNo = 0;
        std::string enemy;
        int count = 0;
        char type = 0;
    };
    struct DefeatRecord {
        int moves = 0;
        int y = 0;
        int x = 0;
    };
    // An NPC: one of the scene's own, or a party character lent to the room.
    // The party may make a lent character anew while the room is away (a look
    // switched in the menu, a loaded save): the room holds the adventurer id,
    // never the character, and where it stood, to put the new one there.
    struct Npc {
        std::unique_ptr<SpineChara> owned;
        int lender = 0;
        int x = 0, height = 0;
        bool facingLeft = false;
    };

    DungeonState();
    ~DungeonState();

    int drawSkipFrames = 0;
    bool autoSaveRequested = false;
    std::uint32_t darkColor = 0;
    bool hasDarkTexture = false;
    bool menuOpened = false;
    int minimapScale = 2;
    int frameCounter = 0;
    bool waitNPC = false;
    std::string pendingScript;
    std::string pendingCommand;
    std::string eventMessage;
    std::string infoText;  // the last event message shown
    bool eventRunning = false;
    int mapWidth = 0, mapHeight = 0, mapPixelWidth = 0, mapPixelHeight = 0;
    DungeonGrid grid;
    int dungeonNo = -1, roomNo = -1;
    int scrollX = 0, scrollY = 0, maxScrollX = 0, maxScrollY = 0;
    std::vector<int> closedBoxList;
    std::vector<int> healList;
    std::vector<EventBox> eventBoxList;
    std::vector<ZenkeiSprite> zenkeiList;
    std::vector<FakeTile> fakeList;
    std::vector<SwitchState> switchList, leverList;
    std::vector<GSwitch> gswitchList;
    std::vector<CrumbleEntry> crumbleList;
    std::vector<LightSpot> lightList;
    std::vector<ConveyorMark> conveyorList;
    int stoneCounter = 0;
    std::vector<Stone> stoneList;
    std::vector<DungeonEvent> eventList;
    AutoWalk playerWalk;
    std::map<int, AutoWalk> npcWalkMap;
    std::map<int, Npc> npcMap;
    std::vector<Monster> monsterList;
    std::vector<MoveFloor> moveFloorList;
    std::vector<MonsterPit> monsterPitList;
    int gimmickFrame = 0;
    int storedX = 0, storedY = 0;
    bool storedFacingLeft = false;
    int scrollTargetX = -1, scrollTargetY = -1;
    int scrollSpeed = 0;
    bool scrollStop = false;
    std::string exitWalk;
    std::map<int, std::vector<DefeatRecord>> defeatedMap;
    // The auto event that fired last; forgotten whenever its event may be gone.
    int rememberedAuto = -1;  // index into eventList
};
