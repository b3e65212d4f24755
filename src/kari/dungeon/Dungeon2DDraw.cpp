// Drawing a room: background, gimmicks, characters with their shadows,
// foreground sprites, darkness with lights, the key line, the overview map,
// the skit caption and the dialogs.
#include <cmath>

#include "core/FatalError.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/SceneBase.h"
#include "core/TextProperty.h"
#include "graphics/D3DFont.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/SplitTexture.h"
#include "graphics/TextureEntry.h"
#include "gui/InfoDialog2.h"
#include "gui/SpriteFrame.h"
#include "gui/TexturePacker.h"
#include "gui/YesNoDialog.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/EffectDraw.h"
#include "kari/dungeon/Dungeon2D.h"
#include "kari/dungeon/DungeonMap.h"

namespace {

// Paints one frame of the room from back to front and moves its animations on while doing so, so
// their speed follows the number of drawings. draw() first settles whatever must come before a
// picture: a waiting script, skipped frames, the return from a battle. After that come the
// gimmicks, the characters with their shadows, the foreground, the darkness, and last the texts
// and dialogs. Gimmicks, shadows, foreground and lights share one sprite sheet and its quad list,
// so each pass clears the list, fills it and flushes it before another begins. Crumbling walls are
// also opened in the grid from here.
constexpr int kConveyorCycle = 170;
// Drawings a crumbling wall takes to fade; it also sinks one pixel in each.
constexpr int kCrumbleFrames = 10;
// Block of tiles opened once the fade is over, counted from the wall's first cell.
constexpr int kCrumbleColumns = 4, kCrumbleRows = 6;
// Size of the corner of the dark texture that the lights are drawn into before it is stretched
// over the view.
constexpr int kDarkWidth = 320, kDarkHeight = 180;
constexpr std::uint32_t kLightColour = 0x80FFFFFF;
// Passed where the other sprites of the sheet pass 100.
constexpr int kLightScale = 300;
constexpr float kPitTurn = 0.02f;  // radians a drawing

struct DrawPhases {
    float pitAngle = 0;
    // Share of the picture's height it has scrolled down, kept from 0 to below 1.
    float zenkeiPhase = 0;
};
DrawPhases g_phases;  // one dungeon scene: its animation phases live as long as the program

}  // namespace

// Returns true on every path, also when nothing was painted. The early checks are ordered: a
// waiting script starts even while frames are being skipped, and a battle result is handled before
// the room is shown again.
bool Dungeon2D::draw() {
    if (!m_s.pendingScript.empty()) {
        // The name is moved out and the member cleared before the script starts, so a script
        // queued by startScript itself would survive until the next drawing.
        const std::string script = std::move(m_s.pendingScript);
        m_s.pendingScript.clear();
        Logger::print(&g_mainLog, "Dungeon2D: %s runs again", script.c_str());
        startScript(script);
        return true;
    }
    if (m_s.drawSkipFrames > 0) return true;
    // startBattle hands the group to setBattle; while it is nonzero each drawing goes to
    // afterBattle() instead of painting.
    if (m_kari && m_kari->getBattleGroup() != 0) {
        afterBattle();
        return true;
    }
    if (!m_graphics || !m_player) return true;
    if (m_background) m_background->draw(-m_s.scrollX, -m_s.scrollY);
    drawGimmicks();
    // Characters and effects are scaled skeletons and sprites: filtered linearly, then the filters as they were.
    gfx::Device* device = m_graphics->getDevice();
    // Point filtering is the starting value, so there is something defined to put back if a query
    // writes nothing.
    std::uint32_t magFilter = gfx::TEXF_POINT, minFilter = gfx::TEXF_POINT;
    device->getSamplerState(0, gfx::SAMP_MAGFILTER, &magFilter);
    device->getSamplerState(0, gfx::SAMP_MINFILTER, &minFilter);
    m_graphics->setSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    m_graphics->setSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    for (DungeonState::Monster& m : m_s.monsterList) {
        SpineChara& c = *m.chara;
        const int vx = c.x - m_s.scrollX, vy = c.height - m_s.scrollY;
        // height is the line of the feet: feet above the top edge mean the whole monster is out of
        // view, while feet well below the bottom edge may still leave its head showing.
        if (vx < -128 || vx > 1279 || vy < 0 || vy > 847) {
            c.cameraX = m_s.scrollX, c.cameraY = m_s.scrollY;
            // An empty box far outside the map cannot meet the player's attack in
            // checkAttackHantei. Since draw() is skipped for this monster, its camera and the two
            // other boxes are brought up to date here.
            c.bodyBox = Area(-99999, -9999, 0, 0);
            c.calcAttackBox();
            c.calcHurtBox();
            continue;
        }
        drawShadow(c);
        c.draw(m_s.scrollX, m_s.scrollY);
    }
    for (auto& [no, npc] : m_s.npcMap) {
        // A lent character is the menu's until the room takes it back.
        SpineChara* chara = npc.lender != 0 && m_s.menuOpened ? nullptr : npcChara(npc);
        if (!chara) continue;
        SpineChara& c = *chara;
        const int vx = c.x - m_s.scrollX, vy = c.height - m_s.scrollY;
        // Unlike the monsters' fixed limits, these margins grow with the character's size: one 2
        // tiles wide is kept from 6 tiles left of the view's edge to just under 42 tiles right of
        // it.
        if (vx < (-4 - c.widthTiles) * kTile || vx >= (c.widthTiles + 40) * kTile || vy < 0 ||
            vy >= c.heightTiles * kTile + 848)
            continue;
        drawShadow(c);
        c.draw(m_s.scrollX, m_s.scrollY);
    }
    // Drawn after monsters and other characters, so the player stands in front of them; with the
    // menu open the player is left out.
    if (!m_s.menuOpened) {
        drawShadow(*m_player);
        m_player->draw(m_s.scrollX, m_s.scrollY);
    }
    // The effects run in map coordinates: the view's corner moves them onto the screen.
    if (m_kari && m_kari->getEffectDraw()) m_kari->getEffectDraw()->draw(-m_s.scrollX, -m_s.scrollY);
    m_graphics->setSamplerState(0, gfx::SAMP_MAGFILTER, magFilter);
    m_graphics->setSamplerState(0, gfx::SAMP_MINFILTER, minFilter);
    // The foreground covers the characters and the darkness covers both; what follows is drawn
    // later and so stays readable in a dark room.
    drawZenkei();
    if (m_darkTexture) drawDarkness();
    drawKeyAssist();
    if (m_s.minimapScale != 0 && m_dungeonMap) m_dungeonMap->draw();
    if (!m_skitList.empty())
        m_graphics->getFont(24, 1)->drawString(10, 690, m_skitList.front()->title.c_str(), 0xFFFFFFFF, 0, 0xB0101010);
    if (m_exitDialog) m_exitDialog->draw();
    if (m_infoDialog) m_infoDialog->draw();
    // Dropped before saving, so one request gives one save. The early returns above leave it set,
    // and it waits for the next full drawing.
    if (m_s.autoSaveRequested) {
        m_s.autoSaveRequested = false;
        if (m_scene) m_scene->autoSave();
    }
    return true;
}

// Without the sheet nothing here advances: conveyors stand still and a crumbling wall stays
// closed.
void Dungeon2D::drawGimmicks() {
    if (!m_zenkeiSheet) return;
    TexturePacker& sheet = *m_zenkeiSheet;
    const int sx = m_s.scrollX, sy = m_s.scrollY;
    // Takes map coordinates of the sprite's top left corner; an unknown name counts as not
    // visible.
    const auto visible = [&](const char* name, int x, int y) {
        const SpriteFrame* f = sheet.findSprite(name);
        return f && x >= sx - int(f->w) && x < sx + kViewWidth && y >= sy - int(f->h) && y < sy + kViewHeight;
    };
    // Takes screen coordinates, so callers subtract the scroll themselves. A name missing from the
    // sheet is passed over.
    const auto put = [&](const std::string& name, int x, int y, std::uint32_t colour) {
        if (sheet.findSprite(name)) sheet.addQuadByName(name, float(x), float(y), colour, 100);
    };
    const auto size = [&](const std::string& name) {
        const SpriteFrame* f = sheet.findSprite(name);
        return f ? std::pair<int, int>(int(f->w), int(f->h)) : std::pair<int, int>(0, 0);
    };
    // Cells count along the rows: in a map 50 wide, cell 203 is column 3, row 4.
    const auto cellXY = [&](int cell) { return std::pair<int, int>(cell % m_s.mapWidth, cell / m_s.mapWidth); };
    sheet.clearQuads();
    for (DungeonState::ConveyorMark& c : m_s.conveyorList) {
        // Rises for a belt to the right and falls for one to the left, wrapping within 0 to 170:
        // 170 becomes 172, then 2; going down, 1 becomes -1, then 169.
        c.phase += c.right ? 2 : -2;
        if (c.phase > kConveyorCycle) c.phase -= kConveyorCycle;
        if (c.phase < 0) c.phase += kConveyorCycle;
        const char* name = c.right ? "arrow_right" : "arrow_left";
        // The phase is used directly as the arrow's alpha, which is why it must stay within a
        // byte.
        if (visible(name, c.x, c.y)) put(name, c.x - sx, c.y - sy, std::uint32_t(c.phase) << 24 | 0xFFFFFF);
    }
    // Turned once a drawing however many pits there are, so all of them share one angle.
    if (!m_s.monsterPitList.empty()) g_phases.pitAngle -= kPitTurn;
    for (const DungeonState::MonsterPit& p : m_s.monsterPitList) {
        if (!visible("monsterpit", p.x * kTile, p.y * kTile)) continue;
        // The pit turns about its own centre.
        SpritePlacement placement;
        sheet.getSprite(placement, "monsterpit", float(p.x * kTile - sx), float(p.y * kTile - sy), 0xFFFFFFFF, 100);
        // The quad is reserved in the sheet's own list, so the turned pit keeps its place in the
        // painting order of this batch.
        gfx::Vertex3D* quad = sheet.getQuadList().reserveQuad();
        makeSpriteQuad(placement, quad);
        rotateQuad(quad, g_phases.pitAngle);
    }
    for (const MoveFloor& f : m_s.moveFloorList) put("move_floor", int(f.curX) - sx, int(f.curY) - sy, 0xFFFFFFFF);
    for (const DungeonState::Stone& s : m_s.stoneList) put("pushstone", s.x - sx, s.y - sy, 0xFFFFFFFF);
    for (const DungeonState::FakeTile& f : m_s.fakeList) {
        const auto [c, r] = cellXY(f.cell);
        put(f.name, c * kTile - sx, r * kTile - sy, 0xFFFFFFFF);
    }
    // The step is taken inside the body, because erase already gives the next entry.
    for (auto it = m_s.crumbleList.begin(); it != m_s.crumbleList.end();) {
        const auto [c, r] = cellXY(it->cell);
        const int f = it->frame;
        if (visible(it->name.c_str(), c * kTile, r * kTile)) {
            // Shakes sideways over four drawings: 0, +1, -1, 0 pixels.
            const int j = f % 4 == 1 ? 1 : f % 4 == 2 ? -1 : 0;
            // Fades evenly: frame 5 gives 255 - 127 = 128, frame 10 gives 0.
            const std::uint32_t alpha = std::uint32_t(std::max(0, 255 - f * 255 / kCrumbleFrames));
            put(it->name, c * kTile + j - sx, r * kTile + f - sy, alpha << 24 | 0xFFFFFF);
            // Until this point the walls still block. A wall out of view holds at frame 10 and is
            // opened when it is next seen.
            if (f >= kCrumbleFrames) {
                for (int y = r; y < r + kCrumbleRows; ++y)
                    for (int x = c; x < c + kCrumbleColumns; ++x) m_s.grid.setWall(x, y, 0);
                it = m_s.crumbleList.erase(it);
                continue;
            }
        }
        if (f < kCrumbleFrames) ++it->frame;
        ++it;
    }
    // Four pictures of 16 drawings each: frame 100 gives 100 / 16 = 6, 6 % 4 = 2, so
    // heal_crystal3.
    const std::string crystal = "heal_crystal" + std::to_string(1 + (m_s.gimmickFrame / 16) % 4);
    const auto [baseW, baseH] = size("heal_dodai");
    const auto [crystalW, crystalH] = size(crystal);
    for (const int cell : m_s.healList) {
        const auto [c, r] = cellXY(cell);
        const int x = c * kTile, y = r * kTile;
        // The base and the crystal rise above their cell, so the lower limit is extended by both
        // heights: they can show while the cell itself is below the view.
        if (x < sx - baseW || x >= sx + kViewWidth || y < sy || y >= sy + kViewHeight + baseH + crystalH) continue;
        // Centred on the tile, with its foot 16 pixels below the cell's top; the crystal stands on
        // its upper edge.
        put("heal_dodai", x - sx + 16 - baseW / 2, y - sy + 16 - baseH, 0xFFFFFFFF);
        put(crystal, x - sx + 16 - crystalW / 2, y - sy + 16 - baseH - crystalH, 0xFFFFFFFF);
    }
    ++m_s.gimmickFrame;
    // drop is how far below the cell's top the sprite's foot stands, so pictures of different
    // heights keep the same foot line.
    const auto switches = [&](const auto& list, const char* off, const char* on, int drop) {
        for (const auto& s : list) {
            const auto [c, r] = cellXY(s.cell);
            const char* name = s.on ? on : off;
            const auto [w, h] = size(name);
            if (visible(name, c * kTile, r * kTile))
                put(name, c * kTile + 16 - w / 2 - sx, r * kTile - sy - h + drop, 0xFFFFFFFF);
        }
    };
    switches(m_s.switchList, "switch", "switch_p", 48);
    for (const DungeonState::GSwitch& g : m_s.gswitchList) {
        const auto [c, r] = cellXY(g.cell);
        const char* name = g.pressed ? "gswitch_p" : "gswitch";
        const auto [w, h] = size(name);
        put(name, c * kTile + 16 - w / 2 - sx, r * kTile - sy - h + 48, 0xFFFFFFFF);
    }
    switches(m_s.leverList, "lever", "lever_p", 32);
    const auto [boxW, boxH] = size("t-box");
    // Centred on the tile with its foot 32 pixels below the cell's top. Event boxes use the same
    // picture as treasure boxes, so they look alike.
    const auto box = [&, boxW = boxW, boxH = boxH](int cell) {
        const auto [c, r] = cellXY(cell);
        if (visible("t-box", c * kTile, r * kTile))
            put("t-box", c * kTile - sx + 16 - boxW / 2, r * kTile - sy + 32 - boxH, 0xFFFFFFFF);
    };
    for (const int cell : m_s.closedBoxList) box(cell);
    for (const DungeonState::EventBox& b : m_s.eventBoxList) box(b.cell);
    sheet.flushQuads();
}

// A map width of zero must be turned away here, since the positions are divided by it.
void Dungeon2D::drawZenkei() {
    if (m_s.zenkeiList.empty() || !m_zenkeiSheet || m_s.mapPixelWidth <= 0) return;
    TexturePacker& sheet = *m_zenkeiSheet;
    sheet.clearQuads();
    const float phase = g_phases.zenkeiPhase;
    for (const DungeonState::ZenkeiSprite& z : m_s.zenkeiList) {
        const SpriteFrame* f = sheet.findSprite(z.name);
        if (!f) continue;
        // Undoes the packing in setupEvent, y * width + x in pixels: with a width of 1600, 3205 is
        // x 5, y 2.
        const int x = z.position % m_s.mapPixelWidth, y = z.position / m_s.mapPixelWidth;
        if (x < m_s.scrollX - int(f->w) || x >= m_s.scrollX + kViewWidth || y < m_s.scrollY - int(f->h) ||
            y >= m_s.scrollY + kViewHeight)
            continue;
        // The picture scrolls down inside its own rectangle: the top part drawn lower, the bottom part on top.
        SpriteFrame top = *f, bottom = *f;
        // For a height of 100 and a phase of 0.25, the upper 75 rows are drawn from 25 down and
        // the last 25 rows at the top. The 2 pixels added to each height make the parts overlap at
        // the seam.
        const float cut = f->h * (1.0f - phase);
        const float dv = f->v1 - f->v0;
        top.v1 = f->v0 + dv * (1.0f - phase);
        bottom.v0 = top.v1;
        sheet.addQuadRect(top, float(x - m_s.scrollX), float(y - m_s.scrollY) + f->h * phase, f->w, cut + 2,
                          0xFFFFFFFF);
        sheet.addQuadRect(bottom, float(x - m_s.scrollX), float(y - m_s.scrollY), f->w, f->h * phase + 2, 0xFFFFFFFF);
    }
    // A full round takes about 100 drawings, and only rooms with foreground sprites move it on.
    g_phases.zenkeiPhase += 0.01f;
    if (g_phases.zenkeiPhase >= 1.0f) g_phases.zenkeiPhase -= 1.0f;
    sheet.flushQuads();
}

// Looks for ground below the feet in columns 8 pixels apart and lays the shadow on the highest
// surface found. With widthTiles 2, n is 3: 12 columns over 96 pixels, starting 48 left of the
// character's x.
void Dungeon2D::drawShadow(SpineChara& c) {
    if (!m_zenkeiSheet) return;
    const int n = c.widthTiles + 1;
    const int left = c.x - n * 16;
    const int samples = 4 * n;
    // Larger than any real height, so the first surface found always wins the comparison.
    constexpr int kNone = 1 << 30;
    std::vector<int> ground(std::size_t(samples), kNone);
    int best = kNone;
    // Stores without comparing for the column itself; best keeps the smallest y, which is the
    // highest surface.
    const auto lower = [&](int j, int y) {
        ground[std::size_t(j)] = y;
        best = std::min(best, y);
    };
    for (int j = 0; j < samples; ++j) {
        const int px = left + 8 * j;
        for (const DungeonState::Stone& s : m_s.stoneList)
            if (px >= s.x && px <= s.x + 191 && s.y + 64 >= c.height) lower(j, s.y + 32);
        for (const MoveFloor& f : m_s.moveFloorList) {
            const Area a = f.area();
            const int b = a.y + a.h - 1;
            if (px >= a.x && px <= a.x + a.w + 14 && b >= c.height && b < ground[std::size_t(j)]) lower(j, b - 24);
        }
        const int col = px / kTile;
        // Searches down from the row of the feet through 22 rows; the first wall code from 1 to 4
        // ends the search, other codes are passed through.
        for (int row = c.height / kTile; row < c.height / kTile + 22; ++row) {
            const int w = m_s.grid.wall(col, row);
            if (!m_s.grid.inside(col, row) || w < 1 || w > 4) continue;
            if (row * kTile < ground[std::size_t(j)]) lower(j, row * kTile);
            break;
        }
    }
    // Nothing to stand on within reach, as over a deep shaft: no shadow.
    if (best == kNone) return;
    m_zenkeiSheet->clearQuads();
    for (int j = 0; j < samples; ++j) {
        // Columns with lower ground are left out, so the shadow is cut off at a ledge instead of
        // hanging in the air.
        if (ground[std::size_t(j)] != best) continue;
        // The end pieces belong to the outermost columns only; a shadow cut at a ledge ends in a
        // middle piece.
        const char* name = j == 0 ? "shadow1" : j == samples - 1 ? "shadow3" : "shadow2";
        if (m_zenkeiSheet->findSprite(name))
            m_zenkeiSheet->addQuadByName(name, float(left + 8 * j - m_s.scrollX), float(best - 8 - m_s.scrollY),
                                         0xFFFFFFFF, 100);
    }
    m_zenkeiSheet->flushQuads();
}

// Fills a small texture with the dark colour, draws the lights into it and stretches it over the
// finished room. When the texture cannot become the target, the room is shown without darkness.
void Dungeon2D::drawDarkness() {
    gfx::Device* device = m_graphics->getDevice();
    gfx::Surface* previous = nullptr;
    gfx::Surface* target = nullptr;
    const auto report = [&](const char* text) {
        // Shown once: a device that cannot render to a texture fails every frame.
        if (!m_darkErrorShown) g_message.info("%s", text);
        else Logger::print(&g_mainLog, "%s", text);
        m_darkErrorShown = true;
    };
    if (gfx::failed(device->getRenderTarget(0, &previous))) report("DirectGraphic::lightTexture error1");
    if (gfx::failed(m_darkTexture->texture->getSurfaceLevel(0, &target)) ||
        gfx::failed(device->setRenderTarget(0, target))) {
        report("DirectGraphic::lightTexture error2");
        if (previous) previous->release();
        return;
    }
    device->clear(gfx::CLEAR_TARGET, m_s.darkColor, 1.0f, 0);
    gfx::Viewport quarter{0, 0, kDarkWidth, kDarkHeight, 0.0f, 1.0f};
    if (gfx::failed(device->setViewport(quarter))) fatalError("DirectX", 35);
    m_graphics->setSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    if (m_zenkeiSheet && m_zenkeiSheet->findSprite("light")) {
        m_zenkeiSheet->clearQuads();
        for (DungeonState::LightSpot& l : m_s.lightList) {
            // At least 1, so a map without width cannot cause a division by zero.
            const int c = l.cell % std::max(1, m_s.mapWidth), r = l.cell / std::max(1, m_s.mapWidth);
            // Shifts the light by 0 to 3 pixels in both directions from one drawing to the next,
            // which makes it flicker.
            const int k = l.frame % 4;
            ++l.frame;
            m_zenkeiSheet->addQuadByName("light", float(c * kTile - 176 + k - m_s.scrollX),
                                         float(r * kTile - 176 + k - m_s.scrollY), kLightColour, kLightScale);
        }
        m_zenkeiSheet->flushQuads();
    }
    // The old target must be back before the texture is drawn from, as it cannot be both source
    // and target.
    if (previous) {
        device->setRenderTarget(0, previous);
        previous->release();
    }
    gfx::Viewport full{0, 0, kViewWidth, kViewHeight, 0.0f, 1.0f};
    if (gfx::failed(device->setViewport(full))) fatalError("DirectX", 35);
    // Only the drawn corner is stretched: 0.625 is 320 / 512 and 0.3515625 is 180 / 512.
    m_graphics->drawTextureQuad(0, 0, kViewWidth, kViewHeight, m_darkTexture->texture, 0xFFFFFFFF, 0.0f, 0.0f, 0.625f,
                                0.3515625f);
    m_graphics->restoreSamplerState();
}

// Shown unless the setting says otherwise; with no configuration loaded it is shown too.
void Dungeon2D::drawKeyAssist() {
    if (!m_input || !m_graphics || (g_config && g_config->getInt("game", "keyAssist", 1) != 1)) return;
    // Made on the first drawing that needs it and reused afterwards.
    if (!m_keyAssistText)
        m_keyAssistText =
            FreeTypeTexture::getInstance(*m_graphics, 15, __FILE__, __LINE__, 512, 1, 0xFF000000, 0xFFFFFFFF);
    const auto keyName = [&](LogicalButton b) { return m_input->getButtonKeyName(b); };
    // The key names are asked for at each drawing, so a changed assignment shows at once.
    const std::string text = "ジャンプ：" + keyName(LogicalButton::A) + "　攻撃：" + keyName(LogicalButton::B) +
                             "　ミニマップ、スキット：" + keyName(LogicalButton::C) + "　メニュー：" +
                             keyName(LogicalButton::D);
    m_keyAssistText->beginBuffer();
    m_keyAssistText->addString(600, 705, text.c_str(), 0, 0xFFFFFFFF);
    m_keyAssistText->drawBuffer();
}
