#pragma once
// One image of a sprite sheet and the value types that place it on screen.
#include <cstdint>

#include "platform/gfx/Types.h"

struct SpriteFrame {
    float x = 0, y = 0, w = 0, h = 0;  // w and h are the on-screen size (exchanged for a rotated image)
    float oX = 0, oY = 0, oW = 0, oH = 0;
    bool rotated = false;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct SpritePlacement {
    const SpriteFrame* frame = nullptr;
    float x = 0, y = 0;
    float width = 0, height = 0;
    uint32_t color = 0xFFFFFFFF;
};

// A placed sprite of a sheet; its quad is kept ready for the sheet's buffer.
struct SpriteInstance {
    int id = 0;
    SpritePlacement placement;
    gfx::Vertex3D vertices[6];
};

// Six vertices (two triangles) of a w x h quad at (x, y); a rotated frame's
// image lies a quarter turn in the picture, so its corners take turned coordinates.
void setQuadVertices(gfx::Vertex3D* quad, float x, float y, float w, float h, const SpriteFrame& frame, uint32_t color);
// The quad of a placement, with the half-pixel shift and the frame's trim offset.
void makeSpriteQuad(const SpritePlacement& placement, gfx::Vertex3D* quad);
// Turns a quad about the middle of its bounds by an angle in radians.
void rotateQuad(gfx::Vertex3D* quad, float angle);
// Moves every vertex by (toX - fromX, toY - fromY).
void translateQuad(gfx::Vertex3D* quad, float toX, float toY, float fromX, float fromY);
