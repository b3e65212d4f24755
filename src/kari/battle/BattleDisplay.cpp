// What the battle draws: the stage and its fighters in depth order with their
// shadows, the party display with round gauges, rising numbers, the reward
// window, banners, escape and combo displays, the key line and the enemy list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/Globals.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"
#include "graphics/ChangePart.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "graphics/SplitTexture.h"
#include "graphics/WindowImageDraw.h"
#include "gui/TexturePacker.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/Battle2D.h"
#include "kari/battle/EffectDraw.h"
#include "kari/battle/SpriteSorter.h"

namespace {

// Paints one battle frame from back to front. draw() lays down the stage, then drawCharacters
// walks the depth-sorted fighters and projectiles, and effects, cut-in, party display, numbers and
// text follow on top. Sprites are queued in m_tamaSheet and m_faceSheet and appear when the sheet
// is flushed, so the place of each flush decides what covers what; a clear follows to keep quads
// from being drawn twice. Gauge arcs are kept per member and rebuilt while their value is moving.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kArcCentreY = 643;

// The alpha must lie between 0 and 255: higher bits are shifted out, so 256 would come out fully
// transparent.
uint32_t withAlpha(uint32_t color, int alpha) { return (uint32_t(alpha) << 24) | (color & 0xFFFFFFu); }

}  // namespace

// Entry 0 is the start colour with its own alpha; the others get alpha 0xEE. Entries 1 to 9 step a
// tenth at a time towards the middle, and from entry 10 on the steps lead from the middle to the
// end. A channel going 0, 100, 200 gives 90 at entry 9, 110 at entry 10 and 200 at entry 19.
std::array<uint32_t, 20> Battle2D::makeRamp(uint32_t start, uint32_t middle, uint32_t end) {
    std::array<uint32_t, 20> ramp{};
    ramp[0] = start;
    float c[3], step[3];
    const auto channel = [](uint32_t v, int i) { return float((v >> (16 - 8 * i)) & 0xFF); };
    for (int i = 0; i < 3; ++i) c[i] = channel(start, i), step[i] = (channel(middle, i) - c[i]) / 10.0f;
    for (int e = 1; e < 20; ++e) {
        if (e == 10) {
            for (int i = 0; i < 3; ++i) c[i] = channel(middle, i), step[i] = (channel(end, i) - c[i]) / 10.0f;
        }
        for (int i = 0; i < 3; ++i) c[i] += step[i];
        // Ten added float steps may land a hair below the goal and be cut to one less, so the last
        // entry takes the end colour itself.
        if (e == 19) {
            for (int i = 0; i < 3; ++i) c[i] = channel(end, i);
        }
        ramp[std::size_t(e)] = 0xEE000000u | (uint32_t(std::clamp(int(c[0]), 0, 255)) << 16) |
                               (uint32_t(std::clamp(int(c[1]), 0, 255)) << 8) | uint32_t(std::clamp(int(c[2]), 0, 255));
    }
    return ramp;
}

// Fills out with a triangle strip between the two radii and returns its triangle count, two for
// each segment left. g is the number of whole segments missing: 72 of 100 gives 28 * 20 / 100 = 5
// and so 30 triangles. Vertices beyond that count may be left over from an earlier call and must
// not be drawn.
int Battle2D::buildArc(int value, int maximum, int cx, int outer, int inner, const std::array<uint32_t, 20>& ramp,
                       std::vector<gfx::Vertex3D>& out) {
    // A maximum of 0 has no arc; a value beyond the maximum is a full one.
    if (maximum <= 0) return 0;
    value = std::clamp(value, 0, maximum);
    // Multiplied in 64 bits because a large maximum times the segment count could overflow an int.
    const int g = static_cast<int>(std::clamp(static_cast<long long>(maximum - value) * kArcSegments / maximum, 0LL,
                                              static_cast<long long>(kArcSegments)));
    out.resize(kArcVertices);
    const auto pair = [&](std::size_t at, float angle, uint32_t color, float u) {
        out[at] = {
            float(cx) + std::cos(angle) * float(inner), kArcCentreY + std::sin(angle) * float(inner), 0, color, u, 0};
        out[at + 1] = {
            float(cx) + std::cos(angle) * float(outer), kArcCentreY + std::sin(angle) * float(outer), 0, color, u, 1};
    };
    // The first pair sits at the exact angle of the value, so the gauge also moves within a
    // segment: 72 of 100 starts at 28 * 4.2 / 100 - 2 = -0.824, and the next fixed pair is at
    // -0.74. An empty gauge has g = 20, hence the limit to the last ramp entry.
    pair(0, float(maximum - value) * 4.2f / float(maximum) - 2.0f, ramp[std::size_t(std::min(g, 19))], 0);
    std::size_t at = 2;
    float u = 1;
    // u swaps between 1 and 0 from pair to pair, so the texture runs back and forth along the arc.
    for (int i = g; i < kArcSegments; ++i, at += 2, u = 1 - u)
        pair(at, float(i + 1) * 0.21f - 2.0f, ramp[std::size_t(i)], u);
    return 40 - 2 * g;
}

void Battle2D::addPopup(int x, int y, int value, int font) { m_popups.push_back({x, y, value, font, 0, kWhite}); }

// A number climbs 2 pixels per call for 30 calls, stands still until age 60, then sinks and fades:
// alpha is 255 at 60, 127 at 75 and 0 at 90.
void Battle2D::agePopups() {
    for (std::size_t i = 0; i < m_popups.size();) {
        Popup& p = m_popups[i];
        if (p.age < 30) p.y -= 2;
        if (p.age >= 60 && p.age <= 90) {
            p.y += 2;
            p.color = withAlpha(kWhite, (90 - p.age) * 255 / 30);
        }
        if (p.age > 90) {
            // The next popup slides into this index, so i must not advance, and p no longer refers
            // to the erased entry.
            m_popups.erase(m_popups.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++p.age;
        ++i;
    }
}

bool Battle2D::draw() {
    if (!m_random) return false;
    m_graphics.setSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    m_graphics.setSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    if (!m_background) return false;
    m_background->draw(-m_cameraX, -m_cameraY);
    m_tamaSheet->clearQuads();
    drawCharacters();
    // drawCharacters flushes the projectiles queued before each fighter; those sorted in front of
    // the last one are still waiting and get the same additive blending here. Normal blending has
    // to be back before the effects are drawn.
    m_graphics.setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_ONE);
    m_tamaSheet->flushQuads();
    m_tamaSheet->clearQuads();
    m_graphics.setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    if (EffectDraw* shared = m_kari->getEffectDraw()) shared->draw(-m_cameraX, -m_cameraY);
    m_effects->draw(-m_cameraX, -m_cameraY);
    drawCutInFrames();
    m_graphics.restoreSamplerState();
    m_faceSheet->clearQuads();
    drawCutInBanner();
    drawParty();
    for (const Popup& p : m_popups) m_faceSheet->addNumber(p.font, p.value, float(p.x), float(p.y), p.color);
    m_faceSheet->flushQuads();
    m_faceSheet->clearQuads();
    if (m_messageWindow) {
        m_messageWindow->draw();
        m_font->addString(400, 220, m_messageText.c_str(), 0, kWhite);
    }
    drawStatusLines();
    drawCombo();
    if (!g_config || g_config->getInt("game", "keyAssist", 1) == 1) drawKeyAssist();
    drawEnemyList();
    // Starts the opening transition a single time, after the first frame that has been drawn to
    // the end.
    if (!m_openingShown) {
        m_openingShown = true;
        if (m_scene && m_scene->getChangePart()) m_scene->getChangePart()->init("save", "capture", "open", 1, true);
    }
    return false;
}

// Slot 0 of m_allies is passed over and m_leader added in its stead, so the leader must not also
// stand in a later slot or it would be drawn twice. Without a sorter the items stay in the order
// they were added. The pointers are borrowed and own nothing.
std::vector<SpriteSortItem*> Battle2D::sortedItems() const {
    std::vector<SpriteSortItem*> items;
    items.reserve(m_enemies.size() + m_allies.size() + m_tamas.size());
    for (SpineChara* c : m_enemies) items.push_back(c);
    for (std::size_t i = 1; i < m_allies.size(); ++i) items.push_back(m_allies[i]);
    if (m_leader) items.push_back(m_leader);
    for (const auto& t : m_tamas) items.push_back(t.get());
    if (m_sorter) std::sort(items.begin(), items.end(), *m_sorter);
    return items;
}

void Battle2D::drawCharacters() {
    const std::vector<SpriteSortItem*> items = sortedItems();
    const bool moveSide = m_cutInChara != nullptr && isAlly(m_cutInChara);
    for (SpriteSortItem* item : items) {
        if (item->getKind() == SpriteSortItem::Projectile) {
            if (!m_cutInChara) {
                Tama* t = static_cast<Tama*>(item);
                t->draw(m_cameraX, m_cameraY, depthScale(int(t->depth)));
            }
            continue;
        }
        SpineChara* c = static_cast<SpineChara*>(item);
        // During a cut-in the performer's own side fades out, from alpha 255 at frame 0 over 127
        // at frame 25 to 0 from frame 50 on. The performer and the opponents stay visible, and
        // projectiles are skipped altogether.
        const bool faded = m_cutInChara && c != m_cutInChara && isAlly(c) == moveSide;
        const uint32_t color = c->getColor();
        if (faded) c->setColor(withAlpha(color, m_cutInFrame < 50 ? (50 - m_cutInFrame) * 255 / 50 : 0));
        // Projectiles queued so far lie behind this fighter in depth, so they must reach the
        // screen before it does. They are blended additively, the shadow and the fighter normally.
        m_graphics.setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_ONE);
        m_tamaSheet->flushQuads();
        m_tamaSheet->clearQuads();
        m_graphics.setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
        if (!isDown(c) && !faded) {
            drawShadow(c);
            m_tamaSheet->flushQuads();
            m_tamaSheet->clearQuads();
        }
        c->setScale(depthScale(c->groundY));
        c->draw(m_cameraX, m_cameraY);
        // The fade replaced the colour's alpha, so the saved colour is put back for later frames.
        if (faded) c->setColor(color);
    }
}

// A left end, a run of middle pieces and a right end, set 8 pixels apart times the depth scale.
// Width 1 at scale 1 has five middle pieces at 8 to 40 and the end at 48; i outlives the loop to
// place that end.
void Battle2D::drawShadow(SpineChara* c) {
    const float s = depthScale(c->groundY);
    const int w = std::max(c->widthTiles, 1);
    const float y = float(c->groundY - m_cameraY - 8);
    const float x0 = float(c->x - 16 * w - m_cameraX);
    const int percent = int(s * 100);
    const auto piece = [&](const char* name, float x) {
        if (const SpriteFrame* f = m_tamaSheet->findSprite(name)) m_tamaSheet->addQuad(*f, x, y, 0x40ffffff, percent);
    };
    piece("shadow1", x0);
    int i = 1;
    for (; i <= 4 * w + 1; ++i) piece("shadow2", x0 + 8 * s * float(i));
    piece("shadow3", x0 + 8 * s * float(i));
}

void Battle2D::drawArc(Mikata& m, int value, int maximum, int cx, bool hp) {
    Mikata::BattleView& v = m.battleView;
    int& shown = hp ? m.displayHp : m.displayMp;  // hundredths
    int& triangles = hp ? v.hpTriangles : v.mpTriangles;
    std::vector<gfx::Vertex3D>& arc = hp ? v.hpArc : v.mpArc;
    // In hundredths of a value cut to the gauge, counted in 64 bits: stored
    // values may be anything an int holds.
    value = std::clamp(value, 0, std::max(maximum, 0));
    // The shown value moves by a hundredth of the gauge per call: with a maximum of 250, a loss of
    // 50 points takes 5000 / 250 = 20 calls. Once the whole points agree, the stored arc is drawn
    // again without being rebuilt.
    if (shown / 100 != value) {
        const long long step = maximum > 0 ? maximum : 1;
        const long long goal = static_cast<long long>(value) * 100;
        const long long next = shown < goal ? std::min(shown + step, goal) : std::max(shown - step, goal);
        shown = static_cast<int>(std::clamp(next, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
        triangles = shown / 100 < 1
                        ? 0
                        : buildArc(shown / 100, maximum, cx, hp ? 74 : 44, hp ? 44 : 24, hp ? m_hpRamp : m_mpRamp, arc);
    }
    if (triangles > 0)
        m_graphics.drawVertexList(arc.data(), triangles, m_images.getImageTexture(m_whiteImage), gfx::PT_TRIANGLESTRIP);
}

void Battle2D::drawParty() {
    for (std::size_t i = 0; i < m_allies.size(); ++i) {
        SpineChara* c = m_allies[i];
        Mikata* m = memberOf(c);
        if (!m) continue;
        const Mikata::BattleView& v = m->battleView;
        const int cx = 452 + 250 * int(i);
        drawArc(*m, m->hp, m->fullHp(), cx, true);
        drawArc(*m, m->mp, m->fullMp(), cx, false);
        // Half is rounded down: with a full HP of 101 the weak face appears below 50, not at 50.
        const std::string& face = m->hp < m->fullHp() / 2 ? v.weakFace : v.face;
        if (const SpriteFrame* f = m_faceSheet->findSprite(face))
            m_faceSheet->addQuad(*f, float(cx - 152), 569.5f, kWhite, 100);
        m_faceSheet->addNumber(0, m->hp, float(cx), 620, kWhite);
        m_faceSheet->addNumber(0, m->mp, float(cx), 643, kWhite);
        int ix = cx;
        const auto icon = [&](const char* name) {
            if (const SpriteFrame* f = m_faceSheet->findSprite(name))
                m_faceSheet->addQuad(*f, float(ix), 666, kWhite, 100);
            // Moves on even if the sprite was not found, which then leaves a gap. Conditions that
            // don't apply take up no room.
            ix += 16;
        };
        if (c->state == SpineChara::Fainted) icon("status_kizetsu");
        if (c->status & Poison) icon("status_poison");
        if (c->status & Paralysis) icon("status_para");
        if (c->status & Seal) icon("status_seal");
    }
}

// The sprites queued here become visible through the flush in drawCombo, which draw() calls right
// after.
void Battle2D::drawStatusLines() {
    const char* banner = m_state == Won || m_state == RewardsShown ? "mode_win"
                         : m_state == Lost                         ? "mode_lose"
                         : m_state == Escaped                      ? "mode_escape"
                                                                   : nullptr;
    if (banner) {
        if (const SpriteFrame* f = m_faceSheet->findSprite(banner)) m_faceSheet->addQuad(*f, 500, 100, kWhite, 100);
    }
    // Counts below 10 show nothing. Above that the bar is as many pixels wide as the count, unless
    // escape is barred and the cross takes its place.
    if (m_escapeCount >= 10) {
        if (m_noEscape) {
            if (const SpriteFrame* f = m_faceSheet->findSprite("batu")) m_faceSheet->addQuad(*f, 10, 0, kWhite, 100);
            m_font->addString(55, 10, "逃走不可", 0, kWhite);
        } else {
            m_font->addString(10, 10, "逃走中", 0, kWhite);
            m_graphics.drawGradientRect(10, 30, m_escapeCount, 5, 0xffffa63d, 0xffffa63d, 0xffdebca3, 0xffdebca3);
        }
    }
}

void Battle2D::drawCombo() {
    if (m_comboCount != 0) {
        m_faceSheet->addNumber(2, m_comboCount, 950, 20, kWhite);
        // The label moves 32 pixels to the right from 10 hits on, to make room for the second
        // digit.
        if (const SpriteFrame* f = m_faceSheet->findSprite("combo"))
            m_faceSheet->addQuad(*f, m_comboCount >= 10 ? 1014.0f : 982.0f, 20, kWhite, 100);
    }
    // The required count is shown while the combo is still short of it; after that just the text
    // below says the move is ready.
    if (m_specialLimitOn && m_comboCount < m_specialCombo) m_faceSheet->addNumber(3, m_specialCombo, 1100, 70, kWhite);
    if (m_ultimateLimitOn && m_comboCount < m_ultimateCombo)
        m_faceSheet->addNumber(3, m_ultimateCombo, 1100, 100, kWhite);
    m_faceSheet->flushQuads();
    m_faceSheet->clearQuads();
    if (m_specialLimitOn)
        m_font->addString(950, 80, m_comboCount >= m_specialCombo ? "奥義使用可能" : "奥義コンボ数", 0, kWhite);
    if (m_ultimateLimitOn)
        m_font->addString(950, 110, m_comboCount >= m_ultimateCombo ? "秘奥義使用可能" : "秘奥義コンボ数", 0, kWhite);
}

std::string Battle2D::keyName(int button) const {
    return m_input ? m_input->getButtonKeyName(LogicalButton(button)) : std::string("なし");
}

void Battle2D::drawKeyAssist() {
    const std::string line = "ジャンプ：" + keyName(int(LogicalButton::A)) + "　攻撃：" +
                             keyName(int(LogicalButton::B)) + "　スキル：" + keyName(int(LogicalButton::C)) +
                             "　防御：" + keyName(int(LogicalButton::D));
    m_font->addString(600, 702, line.c_str(), 0, kWhite);
}

// Fallen enemies keep their row with an empty bar, so the list doesn't shift during the fight. A
// bar is 200 pixels at full HP: 30 of 120 gives 50. The product is taken in 64 bits, and a maximum
// of 0 gives no width.
void Battle2D::drawEnemyList() {
    std::vector<gfx::Vertex3D> bars;
    int y = 48;
    for (SpineChara* c : m_enemies) {
        const Enemy* e = enemyOf(c);
        if (!e) continue;
        m_font->addString(0, y, e->displayName.c_str(), 0, kWhite);
        const float w =
            e->maxHp > 0 ? float(std::clamp(static_cast<long long>(e->hp) * 200 / e->maxHp, 0LL, 200LL)) : 0;
        const float top = float(y + 16), bottom = float(y + 20);
        const uint32_t color = 0xcc339999;
        const gfx::Vertex3D quad[6] = {{0, top, 0, color, 0, 0},    {w, top, 0, color, 0, 0},
                                       {0, bottom, 0, color, 0, 0}, {w, top, 0, color, 0, 0},
                                       {w, bottom, 0, color, 0, 0}, {0, bottom, 0, color, 0, 0}};
        bars.insert(bars.end(), quad, quad + 6);
        y += 18;
    }
    // The bars go out in one call that counts triangles, not vertices: three enemies make 18
    // vertices and 6 triangles.
    if (!bars.empty()) m_graphics.drawVertexList(bars.data(), int(bars.size() / 3), nullptr, gfx::PT_TRIANGLELIST);
    // This one call draws the strings the other methods have added to m_font during the frame, so
    // it has to stay last and run even when there are no enemies.
    m_font->draw();
}
