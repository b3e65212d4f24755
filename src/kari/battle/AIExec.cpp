/*
 * Sets the next state of a computer-driven character, either on a timer by distance class and
 * mode, or at once with a goal clamped to the walkable area.
 */
#include "kari/battle/AIExec.h"

#include <algorithm>

#include "core/MersenneTwister.h"

// The counter starts full, so the first decide call outside a busy state acts without waiting.
AIExec::AIExec(MersenneTwister* r, int m, int i, int lo, int hi)
    : random(r), interval(i), counter(i), mode(m), minX(lo), maxX(hi) {}

void AIExec::moveTo(int x, int y) {
    state = WalkToGoal;
    goalX = std::clamp(x, minX, maxX);
    goalY = std::clamp(y, kGroundTop, kGroundBottom);
}

void AIExec::decide(int distanceClass) {
    ++counter;
    // The counter runs on while the character is busy, so a decision may follow as soon as it is
    // free.
    if (isBusy() || counter < interval) return;
    counter = 0;
    if (mode == 1) {
        if (distanceClass == Near) state = PlanNow;
        if (distanceClass == InRange || distanceClass == Far) state = Approach;
        return;
    }
    if (mode == 2) {
        if (distanceClass == Near) state = Wander;
        if (distanceClass == InRange || distanceClass == Far) state = ChooseFar;
        return;
    }
    if (distanceClass == Near) {
        state = PlanNow;
    } else if (distanceClass == InRange) {
        const int r = random->getRand(99, 0);
        state = r < 25 ? Approach : r < 50 ? Wander : Choose;
    } else if (distanceClass == Far) {
        // Mode 0 can draw 22 to 32 and so reach Choose; other modes stop at 21, which leaves only
        // Approach and Wander.
        const int r = random->getRand(mode == 0 ? 32 : 21, 0);
        state = r < 11 ? Approach : r < 22 ? Wander : Choose;
    }
}
