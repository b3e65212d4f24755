/*
 * Cuts a frame into nine textured quads sized from the skin's texture width. layoutAxis splits
 * each axis into two corners and a middle, layout turns the two results into vertices, and
 * drawVertices submits them with the skin. A skin that cannot be read leaves the unit at 0, so
 * layout adds nothing. The constructor needs g_imageLayer to exist; the destructor gives the image
 * back only if the layer is still there.
 */
#include "graphics/WindowImageDraw.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/Logger.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"

WindowImageDraw::WindowImageDraw(DirectGraphic& graphic, const std::string& skinFile) : m_graphic(graphic) {
    m_image = g_imageLayer->addImage(skinFile, 0, 0, nullptr, 0);
    if (m_image == -1) {
        Logger::print(&g_mainLog, "WindowImageDraw: cannot read the skin %s", skinFile.c_str());
        m_unit = 0;
    } else {
        m_unit = g_imageLayer->getImageTexture(m_image)->textureWidth;
    }
}

WindowImageDraw::~WindowImageDraw() {
    if (m_image != -1 && g_imageLayer) g_imageLayer->removeImage(m_image);
}

WindowImageDraw::Axis WindowImageDraw::layoutAxis(int size, int unit) {
    Axis a;
    // An axis shorter than half the unit shrinks the corners to fit: size 20 with unit 64 gives c
    // = 40 and corners of 10, with no middle.
    const int c = size < unit / 2 ? 2 * size : unit;
    int step = c / 2;
    int count = step > 0 ? std::max(size / step - 1, 0) : 0;
    int corner = c / 4;
    // The leftover goes to the steps first, then to the corners: size 199 with unit 64 starts at
    // corner 16, step 32, count 5 and spare 7; each step and each corner grows by 1, and 2 * 17 +
    // 5 * 33 = 199.
    const int spare = size - 2 * corner - step * count;
    if (spare != 0) {
        int add;
        // No whole step fits, so a single one takes the entire leftover: size 40 with unit 64
        // gives corners of 16 and a middle of 8.
        if (count < 1) {
            step = 0;
            count = 1;
            add = spare;
        } else {
            add = spare / count;
        }
        step += add;
        corner += (spare - add * count) / 2;
    }
    a.corner = corner;
    a.step = step;
    a.count = count;
    return a;
}

void WindowImageDraw::layout(std::vector<gfx::ScreenVertex>& out, int x, int y, int w, int h, uint32_t color) const {
    // Without a skin or with nothing to cover there is nothing to lay out.
    if (m_unit <= 0 || w <= 0 || h <= 0) return;
    const Axis ax = layoutAxis(w, m_unit), ay = layoutAxis(h, m_unit);
    const float X = float(x) - 0.5f, Y = float(y) - 0.5f;
    const float cw = float(ax.corner), ch = float(ay.corner);
    // All steps of an axis form one quad that stretches the skin's middle half; the pattern is not
    // repeated.
    const float MW = float(ax.step * ax.count), MH = float(ay.step * ay.count);
    struct Piece {
        float x, y, w, h, u, v, du, dv;
    };
    const Piece pieces[9] = {
        {X, Y, cw, ch, 0, 0, 0.25f, 0.25f},
        {X + cw, Y, MW, ch, 0.25f, 0, 0.5f, 0.25f},
        {X + cw + MW, Y, cw, ch, 0.75f, 0, 0.25f, 0.25f},
        {X, Y + ch, cw, MH, 0, 0.25f, 0.25f, 0.5f},
        {X + cw, Y + ch, MW, MH, 0.25f, 0.25f, 0.5f, 0.5f},
        {X + cw + MW, Y + ch, cw, MH, 0.75f, 0.25f, 0.25f, 0.5f},
        {X, Y + ch + MH, cw, ch, 0, 0.75f, 0.25f, 0.25f},
        {X + cw, Y + ch + MH, MW, ch, 0.25f, 0.75f, 0.5f, 0.25f},
        {X + cw + MW, Y + ch + MH, cw, ch, 0.75f, 0.75f, 0.25f, 0.25f},
    };
    for (const Piece& p : pieces) {
        const gfx::ScreenVertex tl{p.x, p.y, 0, 1, color, p.u, p.v};
        const gfx::ScreenVertex tr{p.x + p.w, p.y, 0, 1, color, p.u + p.du, p.v};
        const gfx::ScreenVertex bl{p.x, p.y + p.h, 0, 1, color, p.u, p.v + p.dv};
        const gfx::ScreenVertex br{p.x + p.w, p.y + p.h, 0, 1, color, p.u + p.du, p.v + p.dv};
        out.insert(out.end(), {tl, tr, bl, bl, tr, br});
    }
}

void WindowImageDraw::drawVertices(const std::vector<gfx::ScreenVertex>& v) {
    if (v.empty() || m_image == -1) return;
    TextureEntry* entry = g_imageLayer->getImageTexture(m_image);
    m_graphic.drawTriangles(v.data(), int(v.size() / 3), entry ? entry->texture : nullptr);
}

void WindowImageDraw::draw() { drawVertices(m_vertices); }

void WindowImageDraw::drawNow(int x, int y, int w, int h) {
    std::vector<gfx::ScreenVertex> v;
    layout(v, x, y, w, h, 0xFF808080);
    drawVertices(v);
}
