// Entering a room: the tile map, the grids, the view limits, the player's
// place and the camera that follows it, and the rebuilding of the player.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/SceneBase.h"
#include "graphics/SplitTexture.h"
#include "gui/GuiContext.h"
#include "gui/TexturePacker.h"
#include "gui/YesNoDialog.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/dungeon/Dungeon2D.h"
#include "kari/dungeon/DungeonMap.h"
#include "kari/dungeon/TmxMap.h"
#include "scenes/ImplementWindows.h"
#include "scenes/NovelPart.h"
#include "sound/MusicLib.h"

namespace {

// Rooms whose first frame is drawn: their init scripts show something at once.
constexpr const char* kSpecialInitScripts[] = {"dun_init4-2.scr",  "dun_init4-6.scr",  "dun_init5-8.scr",
                                               "dun_init6-11.scr", "dun_init9-14.scr", "dun_init10-36.scr",
                                               "dun_init17-11.scr"};
// Distances from the view's left and top edges. Between them the player moves freely; beyond them
// followCamera shifts the view.
constexpr int kFollowMarginX = 426, kFollowMarginRight = 853;
constexpr int kFollowTop = 240, kFollowBottom = 480;
constexpr int kCameraStep = 8, kCameraDown = 16;
constexpr int kFarRight = 9999999;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

std::string roomName(const char* format, int d, int r) {
    char text[64];
    std::snprintf(text, sizeof text, format, d, r);
    return text;
}

}  // namespace

// The grid is allocated before the walls go in, and keepCopies comes last so that it sees the
// loaded walls. Pixel sizes use the file's own tile size while the cell arithmetic elsewhere uses
// kTile, so the two agree only for maps drawn with tiles of that size.
void Dungeon2D::loadTmxText(const char* text, std::size_t size, const std::string& name) {
    TmxMap map;
    std::string error;
    if (!map.parse(text, size, error)) g_message.fatal("load tmx file error:%s: %s", name.c_str(), error.c_str());
    m_s.mapWidth = map.width;
    m_s.mapHeight = map.height;
    m_s.mapPixelWidth = map.width * map.tileWidth;
    m_s.mapPixelHeight = map.height * map.tileHeight;
    m_s.grid.allocate(map.width, map.height);
    m_s.grid.loadWalls(map.walls);
    m_s.grid.keepCopies();
}

void Dungeon2D::loadTmx(const std::string& name) {
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    if (!g_fileManager.getText("data", name, text, size)) g_message.fatal("load tmx file error:%s", name.c_str());
    loadTmxText(text.get(), size, name);
}

void Dungeon2D::setMap(int x, int y, int value) { m_s.grid.setMap(x, y, value); }

// Has to be called again after loadTmx, because a new room brings other walls and another size. A
// character left with the old values would be tested against the previous room.
void Dungeon2D::prepareChara(SpineChara& c) {
    c.grid = m_s.grid.wallData();
    c.gridWidth = m_s.grid.width();
    c.gridHeight = m_s.grid.height();
}

// Takes cells and jumps the camera instead of gliding. With 32-pixel tiles and a map 100 wide,
// cell 50 is pixel 1600 and gives a view at 960; from cell 80 on the view stays at 1920, and up to
// pixel 608 it stays at 0. Both scroll limits must be set before the call.
void Dungeon2D::setPlayerPosition(int tx, int ty) {
    const int px = tx * kTile, py = ty * kTile;
    int viewX = px >= (m_s.mapWidth - 20) * kTile ? (m_s.mapWidth - 40) * kTile : px <= 608 ? 0 : px - 640;
    int viewY = py >= m_s.mapHeight * kTile - 352 ? m_s.mapHeight * kTile - 704 : py <= 320 ? 0 : py - 352;
    m_s.scrollX = std::min(m_s.maxScrollX, viewX);
    m_s.scrollY = std::min(m_s.maxScrollY, viewY);
    if (m_player) m_player->place(px, py, m_s.scrollX, m_s.scrollY);
}

// The order matters: the dungeon and room numbers come before refreshSkitList, which reads them,
// the tile map before the background, which needs its pixel size, and the scroll limits before
// setPlayerPosition. m_kari must be set. The map object is kept while the dungeon number stays the
// same.
void Dungeon2D::goDungeon(int d, int r, int x, int y) {
    m_s.dungeonNo = d;
    m_standingTile = {-1, -1};
    if (!m_dungeonMap || m_dungeonMap->getDungeonNo() != d)
        m_dungeonMap = std::make_unique<DungeonMap>(m_kari->getFlags(), d, m_graphics, m_images);
    if (m_s.minimapScale >= 1) m_dungeonMap->scale = 1.0f / float(m_s.minimapScale);
    if (const DungeonData* data = m_kari->getDungeon(d); data && g_musicLib)
        g_musicLib->play("bgm", data->bgm, 0, false);
    m_s.roomNo = r;
    m_kari->setCurrentDungeon(d);
    loadTmx(roomName("dun%d-%d.tmx", d, r));
    refreshSkitList();
    setFlag(DungeonMap::visitedFlag(d, r), true);
    m_dungeonMap->setRoom(r);
    if (m_graphics)
        m_background = std::make_unique<SplitTexture>(*m_graphics, roomName("dun%d-%d", d, r), m_s.mapPixelWidth,
                                                      m_s.mapPixelHeight);
    m_s.eventList.clear();
    forgetAuto();
    // The key joins both numbers, so dungeon 4 room 6 looks up 4006; room numbers must stay below
    // 1000 or they run into the next dungeon. The loader appends, hence the clearing of the list
    // above.
    DungeonEvent::loadDungeonEventFile(d * 1000 + r, m_kari->getAcceptedQuest(), m_s.eventList);
    if (m_graphics && m_images)
        m_zenkeiSheet = std::make_unique<TexturePacker>(*m_graphics, *m_images, "zenkei.png", "zenkei.xml");
    setupEvents();
    m_s.maxScrollX = (m_s.mapWidth - 40) * kTile;
    const int over = m_s.mapHeight * kTile - kViewHeight;
    // A height beyond the view that is not a whole number of tiles is rounded down and loses one
    // tile more: 100 pixels over gives 96, then 64. An excess of 20 would fall below zero and is
    // held at 0.
    m_s.maxScrollY = over % kTile == 0 ? over : std::max(0, over / kTile * kTile - kTile);
    if (m_player) {
        prepareChara(*m_player);
        setPlayerPosition(x, y);
        m_player->update(m_s.scrollX, m_s.scrollY);
    }
    m_s.drawSkipFrames = 1;
    const std::string init = roomName("dun_init%d-%d.scr", d, r);
    startScript(init);
    for (const char* special : kSpecialInitScripts)
        if (init == special) m_s.drawSkipFrames = 0;
    Logger::print(&g_mainLog, "Dungeon2D: room %d-%d entered at %d,%d", d, r, x, y);
}

void Dungeon2D::storePlayerPosition() {
    if (!m_player) return;
    m_s.storedX = m_player->x;
    m_s.storedY = m_player->height;
    m_s.storedFacingLeft = m_player->isFacingLeft();
}

// Touches only NPCs whose character is lent by Kari. Limits, scale and colour go back to the
// dungeon's defaults, and facing and position come from the NPC's own record rather than from the
// shared character.
void Dungeon2D::settleLentNpcs() {
    for (auto& [no, npc] : m_s.npcMap) {
        SpineChara* chara = npc.lender != 0 ? npcChara(npc) : nullptr;
        if (!chara) continue;
        SpineChara& c = *chara;
        prepareChara(c);
        c.groundY = 0;
        c.topLimit = c.bottomLimit = 0;
        c.leftLimit = 0;
        c.rightLimit = kFarRight;
        c.setScale(1.0f);
        c.setColor(kOpaqueWhite);
        c.setFacing(npc.facingLeft);
        c.place(npc.x, npc.height, m_s.scrollX, m_s.scrollY);
        c.update(m_s.scrollX, m_s.scrollY);
    }
}

// Puts the party's first member in the player's place at the stored position. If that member has
// no character, m_player is left null and the rest is skipped.
void Dungeon2D::setLeader() {
    if (!m_kari || m_kari->getParty().empty()) return;
    const int keptX = m_s.scrollX, keptY = m_s.scrollY;
    m_leader = m_kari->getParty().front();
    m_player = m_kari->getSpineChara(m_leader->id);
    if (!m_player) return;
    m_player->resetAction();
    prepareChara(*m_player);
    m_player->setFacing(m_s.storedFacingLeft);
    m_player->groundY = 0;
    m_player->setScale(1.0f);
    m_player->leftLimit = 0;
    m_player->rightLimit = kFarRight;
    m_player->topLimit = m_player->bottomLimit = 0;
    // The stored pixels become cells, so the new leader stands on a cell boundary: 330 becomes
    // cell 10, pixel 320. This call also moves the camera, which is why the old scroll is put back
    // right after it and before update.
    setPlayerPosition(m_s.storedX / kTile, m_s.storedY / kTile);
    m_s.scrollX = keptX;
    m_s.scrollY = keptY;
    m_player->jumpTimer = 0;
    m_player->update(m_s.scrollX, m_s.scrollY);
}

// Closes in by at most 8 pixels a call sideways or upwards without overshooting. With scrollX 400
// and the player at 800 the view goes to 392, 384, 376 and then 374, where the player is exactly
// 426 from the edge. Maps narrower than the view do not scroll sideways.
void Dungeon2D::followCamera() {
    if (!m_player) return;
    DungeonState& s = m_s;
    const int px = m_player->x, py = m_player->height;
    if (s.mapPixelWidth >= kViewWidth) {
        if (px < s.scrollX + kFollowMarginX) {
            s.scrollX = std::max(0, std::max(s.scrollX - kCameraStep, px - kFollowMarginX));
        } else if (px > s.scrollX + kFollowMarginRight) {
            s.scrollX = std::min(s.scrollX + kCameraStep, px - kFollowMarginRight);
            if (s.scrollX + kViewWidth >= s.mapPixelWidth) s.scrollX = s.mapPixelWidth - kViewWidth;
        }
    }
    if (py <= s.scrollY + kFollowTop) {
        s.scrollY = std::max(0, std::max(s.scrollY - kCameraStep, py - kFollowTop));
    } else if (py >= s.scrollY + kFollowBottom) {
        // The downward step ends on the next multiple of 16: from 37 it is 11, from 48 a full 16.
        // The distance to the player and maxScrollY can still cut it short.
        const int step = kCameraDown - s.scrollY % kCameraDown;
        s.scrollY = std::min(s.maxScrollY, std::min(s.scrollY + step, py - kFollowBottom));
    }
}

void Dungeon2D::exitDungeon(const std::string& question, const std::string& walk) {
    m_s.exitWalk = walk;
    if (m_input && m_graphics && m_images)
        m_exitDialog = createYesNoDialog(GuiContext{*m_input, *m_graphics, *m_images}, question, 18);
}

void Dungeon2D::refreshSkitList() {
    m_skitList.clear();
    if (m_kari) m_kari->getSkitList(m_s.dungeonNo, m_s.roomNo, m_skitList);
}

// Moves nothing itself: it records the target and speed and pauses the novel script while the
// scroll is pending.
void Dungeon2D::scrollMap(int x, int y, int speed) {
    m_s.scrollTargetX = x;
    m_s.scrollTargetY = y;
    m_s.scrollSpeed = speed;
    m_s.scrollStop = true;
    setNovelPause(true);
}

void Dungeon2D::waitNpcWalks() {
    m_s.waitNPC = true;
    setNovelPause(true);
}

// Lights outside the map are dropped without a message. The position is kept as a cell index, so
// it has meaning only together with this room's map.
void Dungeon2D::addLight(int x, int y) {
    if (m_s.grid.inside(x, y)) m_s.lightList.push_back({m_s.grid.cellOf(x, y), 0});
}
