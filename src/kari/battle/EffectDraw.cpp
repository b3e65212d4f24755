/*
 * Plays numbered sprite animations. Rows of the table become definitions in a map, start() adds a
 * running entry that points at its definition, update() steps the pictures and drops finished
 * entries, and draw() puts the current pictures on screen. The table must be loaded before
 * start(), or the number is unknown.
 */
#include "kari/battle/EffectDraw.h"

#include <cstdio>

#include "core/FileManager.h"
#include "core/Logger.h"
#include "gui/TexturePacker.h"
#include "kari/MasterTable.h"

EffectDraw::EffectDraw(DirectGraphic& graphics, ImageLayer& images, MersenneTwister* random)
    : m_graphics(&graphics), m_images(&images), m_random(random) {}

EffectDraw::EffectDraw(MersenneTwister* random) : m_random(random) {}

EffectDraw::~EffectDraw() = default;

void EffectDraw::loadFile() {
    CsvRows rows;
    if (mastertable::read("effect.csv", rows)) addRows(rows);
}

void EffectDraw::addRows(const std::vector<std::vector<std::string>>& rows) {
    for (const auto& row : rows) {
        if (row.size() < kMinimumCells) continue;
        EffectDef d;
        d.number = mastertable::number(row, 0);
        d.label = mastertable::text(row, 1);
        d.column2 = mastertable::number(row, 2);
        d.spriteBase = mastertable::text(row, 3);
        d.imageCount = mastertable::number(row, 4);
        d.frameTime = mastertable::number(row, 5);
        d.flag = mastertable::number(row, 6) != 0;  // a row of six cells has no flag
        m_effects.emplace(d.number, d);
    }
}

std::string EffectDraw::pictureName(const RunningEffect& e) {
    if (isStill(*e.def)) return e.def->spriteBase;
    char name[128];
    // Pictures are numbered from 00 with two digits, so base "hit" at index 3 gives "hit03".
    std::snprintf(name, sizeof name, "%s%02d", e.def->spriteBase.c_str(), e.imageIndex);
    return name;
}

void EffectDraw::start(int x, int y, int number) {
    const auto found = m_effects.find(number);
    if (found == m_effects.end()) {
        Logger::print(&g_mainLog, "EffectDraw::start unknown effect:%d", number);
        return;
    }
    // Without time to show its pictures the effect is over before it starts.
    if (found->second.frameTime <= 0) return;
    // The pointer to the definition stays valid while more rows are added, because std::map does
    // not move its elements.
    RunningEffect e{&found->second, x, y, 0, 0, {}};
    e.spriteName = pictureName(e);
    m_running.push_back(std::move(e));
}

void EffectDraw::update() {
    for (std::size_t i = 0; i < m_running.size();) {
        RunningEffect& e = m_running[i];
        // With frameTime 3 and two pictures the name changes on the third update and the entry
        // goes on the sixth.
        if (++e.timer >= e.def->frameTime) {
            e.timer = 0;
            if (++e.imageIndex >= pictureCount(*e.def)) {
                // After erasing, the next entry sits at index i, so i must not advance.
                m_running.erase(m_running.begin() + std::ptrdiff_t(i));
                continue;
            }
            e.spriteName = pictureName(e);
        }
        ++i;
    }
}

void EffectDraw::loadSheet() {
    // Loads once; without graphics no sheet is made and draw() returns early.
    if (m_sheet || m_graphics == nullptr) return;
    m_sheet = std::make_unique<TexturePacker>(*m_graphics, *m_images, "effect.png", "effect.xml");
}

void EffectDraw::draw(int dx, int dy) {
    // Read on the first draw even with nothing running, so the first hit of a
    // fight does not wait for the sheet.
    loadSheet();
    if (!m_sheet) return;
    m_sheet->clearQuads();
    for (const RunningEffect& e : m_running) {
        const SpriteFrame* f = m_sheet->findSprite(e.spriteName);
        if (!f) continue;
        // Centres the picture on the point and cuts to whole pixels.
        m_sheet->addQuad(*f, float(int(float(e.x + dx) - f->w / 2)), float(int(float(e.y + dy) - f->h / 2)),
                         0xFFFFFFFFu, 100);
    }
    m_sheet->flushQuads();
}
