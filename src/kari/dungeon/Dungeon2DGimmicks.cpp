// Push-stones, ground switches, conveyors, the ground test under a character,
// the room's background picture and its darkness.
#include <algorithm>
#include <memory>

#include "core/Globals.h"
#include "core/SceneBase.h"
#include "graphics/DirectGraphic.h"
#include "graphics/SplitTexture.h"
#include "graphics/TextureEntry.h"
#include "input/InputDevice.h"
#include "kari/SpineChara.h"
#include "kari/dungeon/Dungeon2D.h"

namespace {

// Pixel size and cell counts describe the same body, 5 by 4 cells at 32 pixels a cell, and must
// change together: the overlap tests use the first pair, the wall probes in pushStone and
// updateStones the second.
constexpr int kStoneWidth = 160, kStoneHeight = 128;
constexpr int kStoneColumns = 5, kStoneRows = 4;
constexpr int kStoneFall = 16;
constexpr int kDarkSize = 512;

}  // namespace

// Takes cells and stores pixels. The id lets updateStones leave a stone out when it looks for its
// own support. Sorting by falling y puts the lowest stone first, so updateStones settles a support
// before the stone on top of it.
void Dungeon2D::addStone(int x, int y) {
    m_s.stoneList.push_back({m_s.stoneCounter++, x * kTile, y * kTile, false, 0, 0});
    std::sort(m_s.stoneList.begin(), m_s.stoneList.end(),
              [](const DungeonState::Stone& a, const DungeonState::Stone& b) { return a.y > b.y; });
}

// Moves the first stone in reach by one column and stops, so one call shifts at most one stone.
// The reach is the stone's body, which starts one tile below s.y, plus one tile on either side.
void Dungeon2D::pushStone(int px, int py) {
    if (!m_player) return;
    const bool left = m_player->isFacingLeft();
    const int qx = px, qy = py - 16;
    for (DungeonState::Stone& s : m_s.stoneList) {
        if (qx < s.x - kTile || qx > s.x + 191 || qy < s.y + kTile || qy > s.y + 159) continue;
        const int col = s.x / kTile;
        int target, test;
        if (left && s.x > 0) {
            target = test = col - 1;
            if (test < 0) continue;
        } else if (s.x >= m_s.mapWidth * kTile) {
            target = test = col;
        } else {
            // Pushing right probes the column just past the stone's far edge, not the one it moves
            // to: from column 10 the body fills 10 to 14, so column 15 must be free for it to move
            // to column 11.
            target = col + 1;
            test = col + kStoneColumns;
            if (test >= m_s.mapWidth) continue;
        }
        bool wall = false;
        for (int row = s.y / kTile; row < s.y / kTile + kStoneRows; ++row)
            wall = wall || m_s.grid.isWallCell(test, row);
        // Against a wall the stone goes one column the other way instead of staying: pushed right
        // from column 10 into a wall, it ends at column 9.
        const int column = !wall ? target : (left ? col + 1 : col - 1);
        s.x = column * kTile;
        return;
    }
}

// Tries the supports in a fixed order: solid cells, then a moving floor, then another stone, and
// lets the stone fall 16 pixels when none holds it. The first support found ends the work for that
// stone.
void Dungeon2D::updateStones() {
    for (DungeonState::Stone& s : m_s.stoneList) {
        s.onFloor = false;
        bool landed = false;
        // The body starts a tile below s.y, so the row under it is kStoneRows + 1 down. With y 336
        // the row is 10, the probe hits row 15, and the snap to 320 leaves the body's last pixel
        // at 479, just above that row.
        for (int c = s.x / kTile; c < s.x / kTile + kStoneColumns; ++c)
            landed = landed || m_s.grid.isWallCell(c, s.y / kTile + kStoneRows + 1);
        if (landed) {
            s.y = s.y / kTile * kTile;
            continue;
        }
        // The probe must still reach the floor after the stone has been seated at 144 pixels above
        // it. A floor at 500 puts the stone at 356, and the next probe, from 480 on for 32 pixels,
        // covers 500 again.
        const Area floorProbe(s.x, s.y + 124, kStoneWidth, kTile);
        bool riding = false;
        for (const MoveFloor& f : m_s.moveFloorList) {
            const Area a = f.area();
            if (!Area(a.x, a.y, MoveFloor::kWidth, MoveFloor::kHeight).intersects(floorProbe)) continue;
            s.onFloor = true;
            s.floorSpeed = f.signedVelX();
            s.x = int(float(s.x) + s.floorSpeed);
            s.y = int(float(a.y) - 144.0f);
            riding = true;
            break;
        }
        if (riding) continue;
        const Area restProbe(s.x, s.y + kStoneHeight, kStoneWidth, kTile);
        const DungeonState::Stone* below = nullptr;
        for (const DungeonState::Stone& o : m_s.stoneList) {
            // Only a stone with a greater y can be a support, so two stones cannot hold each other
            // up in mid-air.
            if (o.id == s.id || s.y >= o.y) continue;
            if (Area(o.x, o.y + kTile, kStoneWidth, kStoneHeight).intersects(restProbe)) {
                below = &o;
                break;
            }
        }
        if (!below) s.y += kStoneFall;
        else if (below->onFloor) s.x = int(below->floorSpeed + float(s.x));
    }
}

// Works out afresh who stands on each switch and acts only when the result changes. Stepping on
// and stepping off therefore both play the sound, set the flag to the new state and start the
// script.
void Dungeon2D::updateGSwitches() {
    for (DungeonState::GSwitch& g : m_s.gswitchList) {
        bool pressed = false;
        if (m_s.grid.insideCell(g.cell)) {
            const int cx = g.cell % m_s.mapWidth, cy = g.cell / m_s.mapWidth;
            const Area tile(cx * kTile - m_s.scrollX, cy * kTile - m_s.scrollY, kTile, kTile);
            pressed = m_player && m_player->hurtBox.intersects(tile);
            for (const DungeonState::Monster& m : m_s.monsterList)
                pressed = pressed || m.chara->hurtBox.intersects(tile);
            // A stone resting at y 320 covers 321 to 448 here with no scroll. Its last pixel lies
            // in row 14, the lowest row of the stone's body, so a switch in that row is reached.
            for (const DungeonState::Stone& s : m_s.stoneList)
                pressed = pressed ||
                          Area(s.x - m_s.scrollX, s.y - m_s.scrollY + 1, kStoneWidth, kStoneHeight).intersects(tile);
        }
        if (pressed == g.pressed) continue;
        g.pressed = pressed;
        playSound("switch.wav");
        if (g.flag != 0) setFlag(g.flag, pressed);
        startScript(g.script);
    }
}

// Moving floors and stones count only while jumpTimer is 0, and stones only when no floor carries
// the character. The result goes to checkMap, which runs in both cases. floorLeft and floorRight
// tell whether a moving floor would still be underfoot one step to that side.
void Dungeon2D::checkGround(SpineChara& c, bool& onPlatform, bool& floorLeft, bool& floorRight) {
    onPlatform = floorLeft = floorRight = false;
    const int w = c.widthTiles * kTile;
    const Area feet(c.x - 16, c.height, w, kTile);
    if (c.jumpTimer == 0) {
        for (const MoveFloor& f : m_s.moveFloorList) {
            const Area a = f.area();
            if (a.intersects(feet)) {
                onPlatform = true;
                // One pixel below the floor's top edge keeps the feet overlapping it, so the next
                // test finds the floor again.
                c.place(int(float(c.x) + f.signedVelX()), a.y + 1, m_s.scrollX, m_s.scrollY);
            }
            if (a.intersects(Area(c.x - c.moveSpeed - 16, c.height, w, kTile))) floorLeft = true;
            if (a.intersects(Area(c.x + c.moveSpeed - 16, c.height, w, kTile))) floorRight = true;
        }
        if (!onPlatform) {
            const Area top(c.x - 16, c.height, w, 8);
            const bool dropRequest =
                &c == m_player && m_input && m_input->isDownKeyDown() && m_input->checkA() == BUTTON_PRESSED;
            for (const DungeonState::Stone& s : m_s.stoneList) {
                // Only feet at most 4 pixels under the stone's top edge stand on it: with s.y 320
                // the edge is 352, so a height of 356 counts and 357 does not. This keeps someone
                // beside the stone from being taken as standing on it.
                if (!Area(s.x, s.y + kTile, kStoneWidth, 1).intersects(top) || s.y + kTile + 4 < c.height) continue;
                if (dropRequest) {
                    c.dropThrough(4);
                    m_input->clear();
                } else {
                    onPlatform = true;
                    if (s.onFloor) c.place(int(s.floorSpeed + float(c.x)), s.y + 33, m_s.scrollX, m_s.scrollY);
                }
                break;
            }
        }
    }
    c.checkMap(onPlatform);
}

void Dungeon2D::addAutoWalk(int x, int y, bool right, int phase) {
    m_s.grid.setWall(x, y, int(right ? WallCode::ConveyorRight : WallCode::ConveyorLeft));
    m_s.conveyorList.push_back({x * kTile, y * kTile - kTile, right, phase});
}

void Dungeon2D::setDungeonBg(const std::string& file) {
    m_background.reset();
    if (m_graphics)
        m_background = std::make_unique<SplitTexture>(*m_graphics, file, m_s.mapPixelWidth, m_s.mapPixelHeight);
}

void Dungeon2D::makeDarkTexture() {
    releaseDarkTexture();
    if (m_graphics)
        m_darkTexture = m_graphics->createTexture(nullptr, kDarkSize, kDarkSize, 1, m_graphics->getRenderTargetFormat(),
                                                  gfx::POOL_DEFAULT, gfx::USAGE_RENDERTARGET);
    // Set even without a graphics device: the flag says that darkness is wanted, and reset() goes
    // by it to build the texture again after the render target is lost with the device.
    m_s.hasDarkTexture = true;
}

void Dungeon2D::releaseDarkTexture() {
    if (m_darkTexture && m_graphics) m_graphics->releaseEntry(m_darkTexture);
    m_darkTexture = nullptr;
    m_s.hasDarkTexture = false;
}

void Dungeon2D::setDarkColor(std::uint32_t colour) {
    makeDarkTexture();
    m_s.darkColor = colour;
}
