// The dungeon scene's life cycle and its frame: controls, triggers, scripted
// scrolls and the movement step every dungeon character takes.
#include "kari/dungeon/Dungeon2D.h"

#include <algorithm>

#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/NovelLoader.h"
#include "core/SceneBase.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/SplitTexture.h"
#include "gui/InfoDialog2.h"
#include "gui/TexturePacker.h"
#include "gui/YesNoDialog.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/EffectDraw.h"
#include "kari/dungeon/DungeonMap.h"
#include "scenes/ImplementWindows.h"
#include "scenes/NovelPart.h"
#include "sound/MusicLib.h"

namespace {

constexpr int kDefaultMinimap = 2;
// Settings run from 0 to 4. update turns a setting n of 1 or more into the scale 1/n, so 4 gives
// 0.25.
constexpr int kMinimapSteps = 5;
constexpr int kJumpHoldItem = 33;
// Distance per frame for a character without ground. The slow value is for a player who owns
// kJumpHoldItem and holds A.
constexpr int kFallSpeed = 16, kSlowFallSpeed = 4;
constexpr int kConveyorPush = 2;
// Flags beyond this are no flag of the game: setting one would grow the bit set without end.
constexpr int kMaxFlag = 1 << 20;

}  // namespace

Dungeon2D::Dungeon2D(SceneBase* scene, InputDevice* input, Kari* kari, DirectGraphic* graphics, ImageLayer* images)
    : m_scene(scene), m_input(input), m_kari(kari), m_graphics(graphics), m_images(images) {
    // A stored setting outside the range is pulled to its nearest end: 9 becomes 4.
    m_s.minimapScale = std::clamp(g_config ? g_config->getInt("game", "minimap", kDefaultMinimap) : kDefaultMinimap, 0,
                                  kMinimapSteps - 1);
}

Dungeon2D::~Dungeon2D() { dispose(); }

// ---- services

bool Dungeon2D::getFlag(int flag) const { return m_kari && m_kari->getFlags().getFlags().get(flag); }

void Dungeon2D::setFlag(int flag, bool on) {
    // Flag 0 and negative numbers are ignored, so data can use them for no flag.
    if (m_kari && flag > 0 && flag < kMaxFlag) m_kari->getFlags().getFlags().set(flag, on);
}

void Dungeon2D::startScript(const std::string& name) {
    if (!m_scene) return;
    if (NovelPart* novel = m_scene->getNovelPart(); novel && novel->host()) novel->host()->setSkip(false);
    m_scene->startScript(name.c_str(), 1);
    // Whatever part is current (a load enters the room before the scene's own
    // block makes the dungeon current), a script the dungeon starts is its own.
    if (NovelLoader* novel = m_scene->getNovelLoader()) novel->setDungeonScript(true);
}

void Dungeon2D::runCommand(const std::string& text) {
    if (m_scene) m_scene->runCommand(text.c_str());
}

void Dungeon2D::setNovelPause(bool on) {
    if (NovelPart* novel = m_scene ? m_scene->getNovelPart() : nullptr) novel->setPause(on);
}

void Dungeon2D::playSound(const std::string& name) {
    if (g_musicLib) g_musicLib->play("se", name, 0, false);
}

// ---- life cycle

void Dungeon2D::init() {
    // Clears whatever an earlier visit left, so init can be called again on the same object.
    dispose();
    m_s.drawSkipFrames = 0;
    if (m_kari) m_kari->setBattleGroup(0);
    m_s.stoneCounter = 0;
    m_s.playerWalk = AutoWalk();
    m_s.menuOpened = false;
    // The next line takes the first member, so the party must not be empty here.
    if (!m_kari || m_kari->getParty().empty()) g_message.fatal("Dungeon2D Mikata 0 error");
    m_leader = m_kari->getParty().front();
    m_player = m_kari->getSpineChara(m_leader->id);
    // m_player may be null here; while it is, update stops before any of the room's work.
    if (m_player) {
        m_player->resetAction();
        m_player->setFacing(false);
        m_player->topLimit = m_player->bottomLimit = 0;
        m_player->groundY = 0;
        m_player->positionDirty = true;
    }
    m_s.frameCounter = 0;
    m_s.waitNPC = false;
    m_s.scrollStop = false;
    m_s.pendingScript.clear();
    if (m_scene) {
        m_scene->showManual(1, -1, false);
        m_scene->setSaveEnabled(0);
    }
}

// Empties what belongs to one room, along with the player's walk and the waiting script. The grid,
// textures and dialogs are released separately in dispose.
void Dungeon2D::clearRoomLists() {
    m_s.monsterList.clear();
    m_s.npcMap.clear();  // borrowed party characters are not owned and survive
    m_s.npcWalkMap.clear();
    m_s.playerWalk = AutoWalk();
    m_s.lightList.clear();
    m_s.closedBoxList.clear();
    m_s.eventBoxList.clear();
    m_s.healList.clear();
    m_s.fakeList.clear();
    m_s.crumbleList.clear();
    m_s.leverList.clear();
    m_s.switchList.clear();
    m_s.gswitchList.clear();
    m_s.zenkeiList.clear();
    m_s.stoneList.clear();
    m_s.moveFloorList.clear();
    m_s.conveyorList.clear();
    m_s.monsterPitList.clear();
    m_s.pendingScript.clear();
}

void Dungeon2D::dispose() {
    // Allows saving again outside the dungeon. init runs dispose first and forbids saving at its
    // own end, so the order there matters.
    if (m_scene) m_scene->setSaveEnabled(1);
    clearRoomLists();
    releaseDarkTexture();
    // The key line's glyph texture goes back to the pool; kept, it would outlive the device.
    if (m_keyAssistText) FreeTypeTexture::releaseInstance(m_keyAssistText);
    m_keyAssistText = nullptr;
    m_s.grid.release();
    m_background.reset();
    m_zenkeiSheet.reset();
    m_dungeonMap.reset();
    m_exitDialog.reset();
    m_infoDialog.reset();
    m_s.darkColor = 0;
    // The character is only forgotten, not destroyed; init fetches it again from m_kari.
    m_player = nullptr;
    forgetAuto();
}

// ---- the frame

int Dungeon2D::update() {
    // One frame runs in a fixed order: return from the menu, dialogs, events and scripted walks
    // come first, and each may end the frame. Triggers, hits, ground, keys and movement follow.
    if (m_s.drawSkipFrames > 0) --m_s.drawSkipFrames;
    ++m_s.frameCounter;
    // Set by playerControls when it opened the menu. The leader is set up anew, and the saving
    // allowed for the menu is forbidden again.
    if (m_s.menuOpened) {
        m_s.menuOpened = false;
        setLeader();
        settleLentNpcs();
        if (m_scene) m_scene->setSaveEnabled(0);
    }
    if (m_kari && m_kari->isLeaderChanged()) {
        m_kari->setLeaderChanged(false);
        // Stored while m_player is still the former leader, before setLeader is called.
        if (m_player) storePlayerPosition();
        setLeader();
    }
    // While a battle group is set, the room stands still.
    if (!m_player || (m_kari && m_kari->getBattleGroup() != 0)) return 0;
    if (updateDialogs()) return 0;
    // The effects the player's field attack started play on while nothing else waits.
    if (m_kari && m_kari->getEffectDraw()) m_kari->getEffectDraw()->update();
    if (followUpEvent()) return 0;
    // r is the result of the scripted walk. At 0 a script holds the player, and both the triggers
    // below and the keys in playerControls are skipped.
    int r = 0;
    if (updateScripted(r)) return 0;
    // While scrollStop is set the camera stays where a script put it; updateScroll clears it when
    // the scroll is done.
    if (!m_s.scrollStop) followCamera();
    if (r != 0 && runTriggers()) return 0;
    if (m_kari && (checkAttackHantei(*m_player) || checkAtariHantei(*m_player))) return 0;
    // The floors move before the ground check, so the player is tested against their new places.
    for (MoveFloor& f : m_s.moveFloorList) f.update();
    bool platform = false, floorLeft = false, floorRight = false;
    checkGround(*m_player, platform, floorLeft, floorRight);
    // C starts the first waiting skit if there is one, and otherwise switches the minimap.
    if (m_input && m_input->checkC() == BUTTON_RELEASED) {
        if (!m_skitList.empty()) {
            const Skit* skit = m_skitList.front();
            Logger::print(&g_mainLog, "Dungeon2D: skit %s", skit->script.c_str());
            // The flag is set before the list is refreshed, so the refresh already sees this skit
            // as seen.
            setFlag(skit->seenFlag, true);
            refreshSkitList();
            startScript(skit->script);
            return 0;
        }
        // Goes 0, 1, 2, 3, 4 and back to 0. At 0 the map's scale is left alone, which also avoids
        // a division by zero.
        m_s.minimapScale = (m_s.minimapScale + 1) % kMinimapSteps;
        if (m_s.minimapScale >= 1 && m_dungeonMap) m_dungeonMap->scale = 1.0f / float(m_s.minimapScale);
        if (g_config) g_config->setInt("game", "minimap", m_s.minimapScale);
    }
    updateStones();
    updateGSwitches();
    updateMonsterPits();
    // ground is a copy: playerControls may set it to 0 to drop the player through a floor without
    // changing groundKind.
    int left = 0, right = 0, ground = m_player->groundKind;
    if (playerControls(left, right, ground, r)) return 0;
    stepChara(*m_player, left, right, ground, true);
    if (left == 0 && right == 0) noteStandingTile();
    for (DungeonState::Monster& m : m_s.monsterList) moveMonster(m);
    updateNpcs();
    return 0;
}

// The log names the tile the player comes to rest on, once per tile: where a walk or a jump ended.
void Dungeon2D::noteStandingTile() {
    if (m_player->groundKind == 0 || m_player->jumpTimer != 0) return;
    // One is taken off because a height on a tile border belongs to the tile above: 5 * kTile
    // gives row 4.
    const std::pair tile(m_player->x / kTile, (m_player->height - 1) / kTile);
    if (tile == m_standingTile) return;
    m_standingTile = tile;
    Logger::print(&g_mainLog, "Dungeon2D: player stands at %d,%d", tile.first, tile.second);
}

// The exit question and an event's message: while either is open the room waits.
bool Dungeon2D::updateDialogs() {
    if (m_exitDialog) {
        // Answer 1 leaves the dungeon and answer 2 closes the question, starting exitWalk if there
        // is one. With other values the question stays open.
        const int answer = m_exitDialog->update();
        if (answer == 1) {
            // Dropped so that the key that answered does not act again in the next part.
            if (m_input) m_input->clear();
            m_exitDialog.reset();
            if (m_scene) m_scene->changeScenePart("gakuen");
        } else if (answer == 2) {
            m_exitDialog.reset();
            if (!m_s.exitWalk.empty()) m_s.playerWalk.setCommand(m_s.exitWalk);
        }
        return true;
    }
    if (!m_infoDialog) return false;
    // The player's locked animation plays to its end before the message takes input.
    if (m_s.eventRunning) {
        m_player->update(m_s.scrollX, m_s.scrollY);
        if (!m_player->locked) m_s.eventRunning = false;
        return true;
    }
    m_infoDialog->update();
    if (m_infoDialog->isOpen) return true;
    m_infoDialog.reset();
    // The event is finished only after its message has closed, and the room moves on in the next
    // frame.
    finishEvent();
    return true;
}

// An event without a message: its follow-up waits for the player's locked animation to end.
bool Dungeon2D::followUpEvent() {
    if (!m_s.eventRunning) return false;
    m_player->update(m_s.scrollX, m_s.scrollY);
    if (m_player->locked) return true;
    if (!m_s.pendingCommand.empty()) {
        // Taken out and cleared before it runs, so a new command set meanwhile is not wiped.
        const std::string text = std::move(m_s.pendingCommand);
        m_s.pendingCommand.clear();
        runCommand(text);
    }
    finishEvent();
    return true;
}

// Moves the view towards the scripted target, each axis on its own; a negative target means none.
// A speed of 0 or less jumps there at once. The result is true only if the script's wait ends
// here, while false lets the rest of the frame run.
bool Dungeon2D::updateScroll(int& r) {
    DungeonState& s = m_s;
    bool xDone = true;
    if (s.scrollTargetX >= 0) {
        xDone = false;
        const int limit = s.mapPixelWidth - kViewWidth;
        if (s.scrollTargetX > s.scrollX) {
            s.scrollX += std::max(1, s.scrollSpeed);
            // A step past the target stops on it: from 100 to 110 at speed 8 the view goes to 108,
            // then 110. If the target lies beyond the map, the scroll ends at the limit instead.
            if (s.scrollSpeed <= 0 || s.scrollX >= s.scrollTargetX) s.scrollX = s.scrollTargetX, xDone = true;
            else if (s.scrollX > limit) s.scrollX = limit, xDone = true;
        } else if (s.scrollTargetX < s.scrollX) {
            s.scrollX -= std::max(1, s.scrollSpeed);
            if (s.scrollSpeed <= 0 || s.scrollX <= s.scrollTargetX) s.scrollX = s.scrollTargetX, xDone = true;
            else if (s.scrollX < 0) s.scrollX = 0, xDone = true;
        } else {
            xDone = true;
        }
        if (xDone) s.scrollTargetX = -1;
    }
    if (s.scrollTargetY >= 0) {
        bool yDone = false;
        const int limit = s.mapPixelHeight - kViewHeight;
        if (s.scrollTargetY > s.scrollY) {
            s.scrollY += std::max(1, s.scrollSpeed);
            if (s.scrollSpeed <= 0 || s.scrollY >= s.scrollTargetY) s.scrollY = s.scrollTargetY, yDone = true;
            else if (s.scrollY > limit) s.scrollY = limit, yDone = true;
        } else if (s.scrollTargetY < s.scrollY) {
            s.scrollY -= std::max(1, s.scrollSpeed);
            if (s.scrollSpeed <= 0 || s.scrollY <= s.scrollTargetY) s.scrollY = s.scrollTargetY, yDone = true;
            else if (s.scrollY < 0) s.scrollY = 0, yDone = true;
        } else {
            yDone = true;
        }
        if (yDone) s.scrollTargetY = -1;
        else {
            // A scroll still under way keeps triggers and the player's keys off for this frame.
            r = 0;
            return false;
        }
    }
    if (!xDone) {
        r = 0;
        return false;
    }
    s.scrollTargetX = s.scrollTargetY = -1;
    s.scrollStop = false;
    // Walking NPCs or a busy player walk keep the script paused; updateScripted then ends the
    // pause when they are done.
    if (!s.waitNPC && r != 0) {
        setNovelPause(false);
        return true;
    }
    return false;
}

// Advances the player's walk and decides whether the paused script may go on. The script waits for
// three things: the player's walk, the NPC walks and the scroll, and the last to finish lifts the
// pause.
bool Dungeon2D::updateScripted(int& r) {
    // Cleared each frame, then filled by the walk and read later by playerControls.
    m_walkLeft = m_walkRight = 0;
    dropStrayWalks();
    r = m_s.playerWalk.step(*m_player, m_walkLeft, m_walkRight);
    const bool noTarget = m_s.scrollTargetX < 0 && m_s.scrollTargetY < 0;
    // The frame in which the script's wait ends goes no further: the script
    // takes its next step before the room moves on.
    if (r == AutoWalk::kFinished && !m_s.waitNPC && noTarget) {
        setNovelPause(false);
        return true;
    }
    if (m_s.waitNPC) {
        if (!m_s.npcWalkMap.empty()) {
            r = 0;
        } else {
            m_s.waitNPC = false;
            // With a scroll still pending the pause stays on, and updateScroll below ends it, now
            // that waitNPC is clear.
            if (r != 0 && noTarget) {
                setNovelPause(false);
                return true;
            }
        }
    }
    return !noTarget && updateScroll(r);
}

// Looks at the event code of the player's tile and starts the matching event; true means one was
// started. Other tiles only let B push a stone.
bool Dungeon2D::runTriggers() {
    const int tx = m_player->x / kTile;
    const int ty = (m_player->height - 1) / kTile;
    if (!m_s.grid.inside(tx, ty) || !m_kari) return false;
    const Bitset& flags = m_kari->getFlags().getFlags();
    const int code = m_s.grid.event(tx, ty);
    const bool bReleased = m_input && m_input->checkB() == BUTTON_RELEASED;
    const auto run = [&](DungeonEvent* e, int x, int y) {
        execDungeonEvent(*e, x, y);
        return true;
    };
    if (code == int(TriggerCode::Key)) {
        forgetAuto();
        // A key tile fires when Up is released, not while it is held.
        if (m_input && m_input->checkUp() == BUTTON_RELEASED) {
            int x = tx, y = ty;
            if (DungeonEvent* e = DungeonEvent::findEvent(x, y, m_s.eventList, flags)) return run(e, x, y);
        }
        return false;
    }
    if (code == int(TriggerCode::Auto)) {
        int x = tx, y = ty;
        DungeonEvent* e = DungeonEvent::findEvent(x, y, m_s.eventList, flags);
        const int index = e ? int(e - m_s.eventList.data()) : -1;
        // The event's place in eventList is remembered, so an auto event fires once and not in
        // every frame the player stands there.
        if (e && index != m_s.rememberedAuto) {
            m_s.rememberedAuto = index;
            execDungeonEvent(*e, x, y);
            return true;
        }
        return false;
    }
    if (code == int(TriggerCode::Attack)) {
        forgetAuto();
        if (!bReleased) return false;
        // The player's own tile carries the code, but the event is looked up one tile ahead in the
        // facing direction.
        int x = m_player->isFacingLeft() ? tx - 1 : tx + 1, y = ty;
        if (DungeonEvent* e = DungeonEvent::findEvent(x, y, m_s.eventList, flags)) return run(e, x, y);
        pushStone(m_player->x, m_player->height);
        return false;
    }
    if (bReleased) pushStone(m_player->x, m_player->height);
    // Away from an auto tile the remembered event is dropped, so coming back can fire it again.
    forgetAuto();
    return false;
}

bool Dungeon2D::playerControls(int& left, int& right, int& ground, int walkResult) {
    SpineChara& p = *m_player;
    // The walk's values come first, and a held key replaces the one on its side.
    left = m_walkLeft;
    right = m_walkRight;
    // A busy scripted walk keeps the player's hands off.
    if (p.state == SpineChara::Acting || walkResult == 0 || !m_input) return false;
    if (m_input->isLeftKeyDown()) left = p.moveSpeed;
    if (m_input->isRightKeyDown()) right = p.moveSpeed;
    if (m_input->checkA() == BUTTON_PRESSED) {
        // Down with A on a one-way floor takes the ground away for this frame, and stepChara then
        // drops the player through it.
        if (m_input->isDownKeyDown() && ground == int(WallCode::OneWay)) ground = 0;
        else p.jump();
    }
    // An attack needs ground, so it cannot start in the frame that drops through a floor. A leader
    // without a field action uses 1.
    if (m_input->checkB() == BUTTON_PRESSED && ground != 0)
        p.startAttack(m_leader && m_leader->fieldAction != 0 ? m_leader->fieldAction : 1);
    if (m_input->checkPageUp() == BUTTON_RELEASED || m_input->checkPageDown() == BUTTON_RELEASED ||
        m_input->checkD() == BUTTON_RELEASED || m_input->mouseRight == BUTTON_RELEASED) {
        if (m_scene) m_scene->setSaveEnabled(1);
        // Tells the first update after the menu to restore the dungeon's state. Returning true
        // then skips this frame's movement.
        m_s.menuOpened = true;
        storePlayerPosition();
        if (m_graphics) m_graphics->storeScreen();
        if (m_scene) m_scene->changeSubPart("statuspart");
        return true;
    }
    return false;
}

// Moves one character for a frame: l and r are distances to the left and right, and g is the
// ground kind, 0 for none. Belts change the distances first, then comes the walk, then the jump or
// fall.
void Dungeon2D::stepChara(SpineChara& c, int l, int r, int g, bool isPlayer) {
    const auto idleOnConveyor = [&]() {
        c.leftRun = c.rightRun = 0;
        if (c.jumpTimer == 0) c.setAnimation(c.waitAnimation, true, false);
    };
    bool carried = false;
    if (g == int(WallCode::ConveyorRight)) {
        // Walking against the belt loses kConveyorPush and walking with it gains as much: a speed
        // of 5 becomes 3 or 7. The loss stops at 0, so the belt cannot turn a walk around.
        if (l > 0) {
            l = std::max(l - kConveyorPush, 0);
        } else {
            // Someone standing still is carried along in the waiting animation; the test must come
            // before r is raised.
            if (r == 0) idleOnConveyor(), carried = true;
            r += kConveyorPush;
        }
    } else if (g == int(WallCode::ConveyorLeft)) {
        if (r > 0) {
            r = std::max(r - kConveyorPush, 0);
        } else {
            if (l == 0) idleOnConveyor(), carried = true;
            l += kConveyorPush;
        }
    }
    // Kept from before the walk, so a jump is measured from this height even if walking changes
    // it.
    const int startY = c.height;
    if (l > 0) c.walkLeft(l, !carried, true, carried);
    if (r > 0) {
        c.walkRight(r, !carried, true, carried);
        // At the right end of the map the player is held on the last column of the view.
        if (isPlayer && c.x >= m_s.scrollX + kViewWidth * 3 / 4 && m_s.scrollX + kViewWidth >= m_s.mapWidth * kTile &&
            c.x >= m_s.scrollX + kViewWidth)
            c.place(m_s.scrollX + kViewWidth - 1, startY, m_s.scrollX, m_s.scrollY);
    }
    if (c.jumpTimer != 0) {
        // A ceiling ends the rise at once.
        if (c.ceiling) {
            c.jumpTimer = 0;
        } else {
            // The rise slows as the timer runs out: a timer of 4 lifts by 4, 3, 2 and 1, ten in
            // all.
            c.setPosition(float(c.x), float(startY - c.jumpTimer));
            --c.jumpTimer;
        }
        if (c.jumpTimer == 0) {
            c.setAnimation(c.jumpAnimation, true, false);
            c.idle = false;
        }
    } else if (g == 0) {
        // With no ground and no rise left the character falls; only the player can slow it.
        bool slow = false;
        if (isPlayer && m_input && m_kari && m_kari->hasItem(kJumpHoldItem))
            slow = m_input->isKeyListDown(m_input->getKeyList(LogicalButton::A));
        c.dropThrough(slow ? kSlowFallSpeed : kFallSpeed);
    }
    // Comes last, so it works with the position this frame has settled.
    c.update(m_s.scrollX, m_s.scrollY);
}
