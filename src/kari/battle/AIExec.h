#pragma once
// The decision timer of a character the computer drives (allies other than
// the leader, and every enemy): its personality, its state and the goal or
// target it works toward.
class MersenneTwister;

class AIExec {
public:
    enum State : int {
        Choose = 0,
        Approach = 1,
        Wander = 2,
        ChooseFar = 4,
        PlanNow = 5,
        WalkToGoal = 6,
        Plan = 7,
        Heal = 9,
        Cure = 10,
        Revive = 11,
        Attack = 12,
    };
    // How far the target stands: nearer than the near range, within range, beyond the far range.
    enum DistanceClass : int { Near = 0, InRange = 1, Far = 2 };
    static constexpr int kGroundTop = 390, kGroundBottom = 540;

    AIExec(MersenneTwister* random, int mode, int interval, int minX, int maxX);
    virtual ~AIExec() = default;

    void moveTo(int x, int y);
    // The timer step: every interval frames, outside the busy states, a new state by the mode.
    void decide(int distanceClass);
    bool isBusy() const { return state == WalkToGoal || state == Plan || state == Attack; }

    MersenneTwister* random;
    int interval;
    int counter;
    int mode;
    int state = Approach;
    int goalX = 0, goalY = 0;
    int targetSlot = 0;
    int skillId = 0;
    int minX, maxX;
    int minY = kGroundTop, maxY = kGroundBottom;
};
