#pragma once
// The nine-slice window skin of menus and dialogs: a skin picture read in
// quarters, corners kept at the skin's scale and edges stretched.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Types.h"

class DirectGraphic;

class WindowImageDraw {
public:
    WindowImageDraw(DirectGraphic& graphic, const std::string& skinFile);
    virtual ~WindowImageDraw();
    WindowImageDraw(const WindowImageDraw&) = delete;
    WindowImageDraw& operator=(const WindowImageDraw&) = delete;

    // Appends the nine quads of a w x h frame at (x, y). Nothing for an empty
    // size or without a skin.
    void layout(std::vector<gfx::ScreenVertex>& out, int x, int y, int w, int h, uint32_t color) const;
    // Draws the object's own vertices with the skin.
    void draw();
    // Lays a frame out in colour 0xFF808080 and draws it at once.
    void drawNow(int x, int y, int w, int h);

    int getImageNumber() const { return m_image; }
    int getUnit() const { return m_unit; }
    std::vector<gfx::ScreenVertex>& getVertices() { return m_vertices; }

    // The layout arithmetic for a skin unit S: corner and step sizes and the
    // number of middle steps on one axis.
    struct Axis {
        int corner = 0;  // cw or ch
        int step = 0;    // a or b
        int count = 0;   // nx or ny
    };
    static Axis layoutAxis(int size, int unit);

private:
    void drawVertices(const std::vector<gfx::ScreenVertex>& v);
    DirectGraphic& m_graphic;
    int m_image = -1;
    int m_unit = 0;
    std::vector<gfx::ScreenVertex> m_vertices;
};
