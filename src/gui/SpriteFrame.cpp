/*
 * Builds the six-vertex quads that put sheet images on screen and moves or turns them afterwards.
 * makeSpriteQuad fills a quad through setQuadVertices; rotateQuad and translateQuad then change
 * positions in place and leave colour and texture coordinates alone, so they need a filled quad.
 */
#include "gui/SpriteFrame.h"

#include <algorithm>
#include <cmath>

void setQuadVertices(gfx::Vertex3D* quad, float x, float y, float w, float h, const SpriteFrame& frame,
                     uint32_t color) {
    const float l = x, t = y, r = x + w, b = y + h;
    const float u0 = frame.u0, v0 = frame.v0, u1 = frame.u1, v1 = frame.v1;
    // Corners in the order top-left, top-right, bottom-left, bottom-left, top-right, bottom-right.
    const float pos[6][2] = {{l, t}, {r, t}, {l, b}, {l, b}, {r, t}, {r, b}};
    const float plain[6][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u0, v1}, {u1, v0}, {u1, v1}};
    // Clockwise from the top-left, each screen corner takes the picture corner that plain gives to
    // the next one.
    const float turned[6][2] = {{u1, v0}, {u1, v1}, {u0, v0}, {u0, v0}, {u1, v1}, {u0, v1}};
    const float(*uv)[2] = frame.rotated ? turned : plain;
    for (int i = 0; i < 6; ++i) quad[i] = gfx::Vertex3D{pos[i][0], pos[i][1], 0.0f, color, uv[i][0], uv[i][1]};
}

void makeSpriteQuad(const SpritePlacement& p, gfx::Vertex3D* quad) {
    // The frame must not be null. At x 100 with a trim offset of 4 the left edge lands on 103.5.
    setQuadVertices(quad, p.x - 0.5f + p.frame->oX, p.y - 0.5f + p.frame->oY, p.width, p.height, *p.frame, p.color);
}

void rotateQuad(gfx::Vertex3D* quad, float angle) {
    float minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
    for (int i = 1; i < 6; ++i) {
        minX = std::min(minX, quad[i].x);
        maxX = std::max(maxX, quad[i].x);
        minY = std::min(minY, quad[i].y);
        maxY = std::max(maxY, quad[i].y);
    }
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 6; ++i) {
        const float dx = quad[i].x - cx, dy = quad[i].y - cy;
        // Both distances are taken before x is overwritten. As y grows downwards, a positive angle
        // turns clockwise on screen.
        quad[i].x = cx + dx * c - dy * s;
        quad[i].y = cy + dy * c + dx * s;
    }
}

void translateQuad(gfx::Vertex3D* quad, float toX, float toY, float fromX, float fromY) {
    for (int i = 0; i < 6; ++i) {
        quad[i].x += toX - fromX;
        quad[i].y += toY - fromY;
    }
}
