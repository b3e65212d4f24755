/*
 * Moves a floor in a straight line between two tile points, turning round at each end.
 */
#include "kari/dungeon/MoveFloor.h"

#include <cmath>

namespace {
constexpr float kTile = 32.0f;
constexpr float kAreaDrop = 10.0f;

// Moves v to its goal g when it reached or passed it, coming from o's side.
bool arrive(float& v, float g, float o) {
    // The side of o tells which way is past: going from 0 to 64, 66 has passed and is set back to
    // 64.
    const bool passed = g > o ? v > g : v < g;
    if (v == g || passed) {
        v = g;
        return true;
    }
    return false;
}
}  // namespace

MoveFloor::MoveFloor(int sx, int sy, int ex, int ey, float floorSpeed)
    : startX(float(sx) * kTile),
      startY(float(sy) * kTile),
      endX(float(ex) * kTile),
      endY(float(ey) * kTile),
      curX(startX),
      curY(startY),
      speed(floorSpeed) {
    if (sx == ex) {
        velX = 0;
        velY = sy > ey ? -floorSpeed : floorSpeed;
    } else {
        velX = sx > ex ? -floorSpeed : floorSpeed;
        // The slope keeps both axes in step: (2,5) to (6,3) at speed 2 gives velX 2 and velY -2 /
        // 4 * 2 = -1.
        velY = float(ey - sy) / float(std::abs(ex - sx)) * floorSpeed;
    }
}

void MoveFloor::update() {
    const float sign = forward ? 1.0f : -1.0f;
    curX += velX * sign;
    curY += velY * sign;
    const bool atX = forward ? arrive(curX, endX, startX) : arrive(curX, startX, endX);
    const bool atY = forward ? arrive(curY, endY, startY) : arrive(curY, startY, endY);
    // An axis that arrives first is held at its goal until the other does too.
    if (atX && atY) forward = !forward;
}

Area MoveFloor::area() const { return Area(int(curX), int(curY + kAreaDrop), kWidth, kHeight); }
