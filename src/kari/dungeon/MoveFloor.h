#pragma once
// A floor that travels back and forth between two points and carries the
// characters and stones standing on it.
#include "core/Area.h"

class MoveFloor {
public:
    static constexpr int kWidth = 150, kHeight = 32;

    MoveFloor() = default;
    // Tiles; speed in pixels a frame.
    MoveFloor(int sx, int sy, int ex, int ey, float speed);

    void update();
    Area area() const;
    // The horizontal speed in the direction of travel.
    float signedVelX() const { return forward ? velX : -velX; }

    float startX = 0, startY = 0, endX = 0, endY = 0;
    float velX = 0, velY = 0;
    float curX = 0, curY = 0;
    float speed = 0;
    bool forward = true;
};
