// Movement, jumps, map collision, guard, damage and actions of SpineChara.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kari/OuterSpineChara.h"
#include "kari/SpineChara.h"

namespace {

// Wall grid cells.
enum Cell : int { CellEmpty = 0, CellSolid = 1, CellOneWay = 2, CellConveyorLeft = 3, CellConveyorRight = 4 };

// One-way cells are left out on purpose: they can carry the feet, but they do not stop sideways
// movement.
bool isWall(int cell) { return cell == CellSolid || cell == CellConveyorLeft || cell == CellConveyorRight; }

constexpr int kDashFrames = 14;
constexpr int kComboJumpAttack = 15, kCastAction = 10;

}  // namespace

// Returns the distance of the step, -1 when the left limit cut it short, or 0 when a wall stops
// it. Each call counts as one more frame in this direction and clears the opposite count, so
// turning round starts the run-up again.
int SpineChara::walkLeft(int stepSpeed, bool animate, bool dash, bool keepFacing) {
    rightRun = 0;
    if (!keepFacing) {
        // Facing is stored relative to the skeleton's own default side, so that isFacingLeft()
        // gives true here whichever way the artwork was drawn.
        facing = !defaultFlip;
        if (current) current->getSkeleton().flipX = facing;
    }
    ++leftRun;
    // The count was raised just above, so the 14th call in a row is the first at double speed: a
    // speed of 3 gives 6 from then on.
    const int step = dash && leftRun >= kDashFrames ? stepSpeed * 2 : stepSpeed;
    int nx = x - step;
    int result;
    if (nx < leftLimit) {
        nx = leftLimit;
        result = -1;
    } else {
        idle = false;
        result = step;
        if (animate && jumpTimer == 0) leftRun >= kDashFrames ? playRun() : playWalk();
    }
    // The wall flag comes from the last checkMap. It is tested after the animation, so the legs
    // keep moving against a wall while x stays put.
    if (blockedLeft) return 0;
    setPosition(float(nx), float(height));
    return result;
}

int SpineChara::walkRight(int stepSpeed, bool animate, bool dash, bool keepFacing) {
    leftRun = 0;
    if (!keepFacing) {
        facing = defaultFlip;
        if (current) current->getSkeleton().flipX = facing;
    }
    ++rightRun;
    const int step = dash && rightRun >= kDashFrames ? stepSpeed * 2 : stepSpeed;
    int nx = x + step;
    int result;
    if (nx > rightLimit) {
        nx = rightLimit;
        result = -1;
        // Against the limit the legs still move, but the character is not busy.
        if (animate && jumpTimer == 0)
            setAnimation(rightRun >= kDashFrames ? runAnimation : walkAnimation, true, false);
    } else {
        idle = false;
        result = step;
        if (animate && jumpTimer == 0) rightRun >= kDashFrames ? playRun() : playWalk();
    }
    if (blockedRight) return 0;
    setPosition(float(nx), float(height));
    return result;
}

void SpineChara::stepForward(int stepSpeed) {
    if (isFacingLeft()) walkLeft(stepSpeed, false, false, false);
    else walkRight(stepSpeed, false, false, false);
}

// Walks away from the facing side with keepFacing set, otherwise the walk would turn the character
// round.
void SpineChara::stepBack(int stepSpeed) {
    if (isFacingLeft()) walkRight(stepSpeed, false, false, true);
    else walkLeft(stepSpeed, false, false, true);
}

void SpineChara::jump() {
    // A new jump needs both an ended jump and ground found by checkMap; highJump asks only for the
    // first.
    if (jumpTimer != 0 || groundKind == 0) return;
    jumpTimer = kSmallJump;
    setAnimation(jumpAnimation, true, false);
    idle = false;
}

void SpineChara::highJump() {
    if (jumpTimer != 0) return;
    jumpTimer = kHighJump;
    setAnimation(jumpAnimation, true, false);
    idle = false;
}

// Gives the drawn height without changing the stored one. The backstep is tested first because it
// runs both timers at once.
void SpineChara::getArcHeight(int& out, float arcScale) const {
    int arc = 0;
    if (backstepTimer != 0) {
        const int t = backstepTimer;
        // From 28 up the hop stays at its full 4+3+2+1 = 10. Below that it sinks: 24 gives n = 2
        // and an arc of 7, and 20 or less gives 0.
        const int n = t < 20 ? 0 : t < 35 ? (t - 20) / 2 : t - 20;
        for (int i = 0; i < n && i < 4; ++i) arc += 4 - i;
    } else if (jumpTimer != 0) {
        // A 50-frame arc that peaks at 25.
        const int t = jumpTimer;
        // Folding the timer around 25 makes rise and fall mirror each other: 10 and 40 both give k
        // = 10 and an arc of 100, and the peak at 25 is 156.
        const int k = t > 25 ? 50 - t : t;
        for (int i = 0; i < k; ++i) arc += (25 - i) / 2;
    }
    // Up is the smaller y, so the arc is subtracted.
    out = int(float(height) - float(arc) * arcScale);
}

void SpineChara::backstep() {
    if (state == Guard) state = Free;
    if (!setAnimation(backstepAnimation, false, false)) return;
    state = Backstep;
    backstepTimer = kBackstepFrames;
    // The jump timer runs alongside to keep walking animations and new jumps out while the
    // character is off the ground.
    jumpTimer = kBackstepFrames;
}

// Moves one frame of a backstep and must be called only while backstepTimer is not 0. Run
// undisturbed from 50, the first 16 frames go at double speed and the other 34 at normal speed:
// with moveSpeed 2 that is 64 + 68 = 132.
void SpineChara::continueBackstep() {
    const int step = backstepTimer >= 35 ? moveSpeed * 2 : moveSpeed;
    --backstepTimer;
    if (facing) {
        x = std::max(0, x - step);
    } else {
        x += step;
    }
    setPosition(float(x), float(height));
    idle = false;
    // The state is Free while the next animation is chosen and goes back to Backstep in the
    // branches that continue; at 0 it simply stays Free.
    state = Free;
    if (backstepTimer == 0) {
        if (jumpTimer == 0) setAnimation(waitAnimation, true, false);
    } else if (backstepTimer <= 20) {
        // The landing starts at 20, the point where getArcHeight reaches the ground, so the
        // character no longer counts as jumping.
        jumpTimer = 0;
        setAnimation(landAnimation, false, false);
        state = Backstep;
    } else {
        setAnimation(backstepAnimation, false, false);
        state = Backstep;
    }
}

void SpineChara::guard(bool on) {
    if (state == Fainted || state == Dead) return;
    if (on) {
        idle = false;
        setAnimation(guardAnimation, false, false);
        state = Guard;
        return;
    }
    state = Free;
    // In the air the current animation is left alone, so letting go of the guard does not show a
    // standing pose in mid-jump.
    if (jumpTimer == 0) setAnimation(waitAnimation, true, false);
}

int SpineChara::cellAt(int col, int row) const {
    // Outside the grid, or without one, everything is empty, so checkMap may ask for columns and
    // rows past the edge.
    if (!grid || col < 0 || row < 0 || col >= gridWidth || row >= gridHeight) return CellEmpty;
    return grid[std::size_t(row) * std::size_t(gridWidth) + std::size_t(col)];
}

// Corrects the height first, then refreshes the wall, ground and ceiling flags that the movement
// methods read. Those flags hold until the next call.
void SpineChara::checkMap(bool forceGround) {
    const auto clampCol = [&](int c) { return std::clamp(c, 0, std::max(0, gridWidth - 1)); };
    const auto clampRow = [&](int r) { return std::clamp(r, 0, std::max(0, gridHeight - 1)); };
    const int col = clampCol(x / kTile);
    int row = clampRow(int(std::floor(float(height))) / kTile);
    const int feet = cellAt(col, row);
    if (feet != CellEmpty && feet != CellOneWay) height = row * kTile;  // feet inside a wall: up to its top
    // From here on row is the one under the feet. At height 64 that is row 2, whose top they stand
    // on; at 70 they are partly inside row 2, so row 3 is tested.
    if (height % kTile != 0) row = clampRow(row + 1);

    blockedLeft = 0;
    // The body fills heightTiles rows directly above the ground row.
    for (int i = 0; i < heightTiles; ++i)
        if (isWall(cellAt(col - 1, row - 1 - i))) blockedLeft = 1;
    blockedRight = 0;
    if (col < gridWidth - 1) {
        // With x at 64 column 2 itself is tested, with x at 70 column 3. In the last column of the
        // map nothing is tested and the flag stays 0.
        const int c = x % kTile != 0 ? col + 1 : col;
        for (int i = 0; i < heightTiles; ++i)
            if (isWall(cellAt(c, row - 1 - i))) blockedRight = 1;
    }

    const bool wasOnGround = groundKind != 0;
    if (forceGround) {
        groundKind = 1;
    } else {
        groundKind = 0;
        mapSpare1 = mapSpare2 = 0;
        // Later columns overwrite earlier ones, so with several kinds of ground under the body the
        // rightmost decides.
        for (int j = 0; j < widthTiles && col + j < gridWidth; ++j)
            if (const int cell = cellAt(col + j, row); cell >= CellSolid && cell <= CellConveyorRight)
                groundKind = cell;
        if (wasOnGround && groundKind == 0 && jumpTimer == 0) setAnimation(waitAnimation, true, false);
        // Lands on the tile found below: at height 70 the feet go to 96. During a jump this is
        // skipped, or the character would be pulled out of the air.
        if (groundKind != 0 && jumpTimer == 0 && height % kTile != 0) height = (height / kTile + 1) * kTile;
    }

    ceiling = 0;
    for (int j = 0; j < widthTiles; ++j)
        if (cellAt(col + j, row - heightTiles) == CellSolid) ceiling = 1;
}

void SpineChara::dropThrough(int step) {
    if (jumpTimer != 0 || step <= 0) return;
    const int h = int(std::floor(float(height)));
    // The next multiple of step strictly below the feet: with step 32, both 64 and 70 give 96. The
    // check for step <= 0 above also keeps this from dividing by zero.
    const int below = h + step - h % step;
    setAnimation(jumpAnimation, true, false);
    setPosition(float(x), float(below));
    idle = false;
}

void SpineChara::clearTrail() {
    if (!trailOn) return;
    trail.clear();
    trailOn = false;
}

// Starts an action, or clears the current one when given null; clearing leaves state and combo as
// they are. Fainted and dead characters ignore both.
void SpineChara::setAction(const Action* newAction, int target) {
    if (state == Fainted || state == Dead) return;
    action = newAction;
    if (!action) {
        actionTarget = 0;
        skillKind = 0;
        return;
    }
    if (kari && !action->voice.empty()) kari->playVoice(sectionName, action->voice);
    if (kari && !action->sound.empty()) kari->playSound(action->sound);
    // A negative target keeps the one already stored.
    if (target >= 0) actionTarget = target;
    applyMotion(action->startMotion);
    actionFrame = 0;
    state = Free;
    locked = false;
    setAnimation(action->animation, action->loop, false);
    state = Acting;
    if (action->afterImages != 0) {
        // A trail already running is kept with its tick, so chained actions draw one unbroken
        // trail.
        if (!trailOn) {
            trailTick = 0;
            trailOn = true;
        }
        trailLength = action->afterImages;
    }
    // Fired last, because fireTriggers reads the new action from the member.
    fireTriggers('S', actionTarget);
}

// Advances the action by one frame and returns the number of the action to chain to, or 0. With
// start 20, offset 5 and length 10, 'R' fires at 0 and 10, 'A' at 20, 'F' at 25 and 'E' at 35; the
// running motion applies on frames 0 to 24.
int SpineChara::updateAction() {
    if (state == Dead || !action) return 0;
    // Wide sums: the table's numbers are not bounded.
    const int64_t f = actionFrame, s = action->windowStart, o = action->windowOffset;
    // An action bound to its animation jumps straight to 'E' once playback stops.
    const bool animationEnded = s == Action::kUntilAnimationEnds && !playing;
    if (!animationEnded) {
        if (f < s) {
            if (f % 10 == 0) fireTriggers('R', actionTarget);
            applyMotion(action->runningMotion);
            ++actionFrame;
            return 0;
        }
        if (f == s) fireTriggers('A', actionTarget);
        if (f < s + o) {
            applyMotion(action->runningMotion);
            ++actionFrame;
            return 0;
        }
        if (f == s + o) fireTriggers('F', actionTarget);
        if (action->windowLength != 0 && f < s + o + action->windowLength) {
            ++actionFrame;
            return 0;
        }
    }
    fireTriggers('E', actionTarget);
    // The action and frame stay in place here, so the caller must start the next action; until
    // then each call fires 'E' again.
    if (action->chainAction > 0) return action->chainAction;
    clearTrail();
    trailLength = 3;
    action = nullptr;
    state = Free;
    skillKind = 0;
    actionTarget = 0;
    if (!animationEnded) ++actionFrame;
    return 0;
}

void SpineChara::fireTriggers(char letter, int target) {
    if (!action) return;
    const ActionTrigger& effect = action->effectTrigger;
    // Effects take map coordinates, whereas shots below take screen ones: x 500 with cameraX 300
    // and an offset of 40 gives 240. A number of 0 means no trigger.
    if (effect.number != 0 && effect.timing == letter && kari)
        kari->startEffect(effect.number, x + effect.x, groundY + height + effect.y);
    const ActionTrigger& shot = action->shotTrigger;
    if (shot.number != 0 && shot.timing == letter)
        shotRequests.push_back({target, groundY + height - cameraY + shot.y, x - cameraX + shot.x, shot.number});
}

void SpineChara::moveRight(int value) {
    leftRun = 0;
    ++rightRun;
    int nx = x + value;
    if (nx > rightLimit) nx = rightLimit;
    else idle = false;
    if (!blockedRight) setPosition(float(nx), float(height));
}

void SpineChara::moveLeft(int value) {
    rightRun = 0;
    ++leftRun;
    int nx = x - value;
    if (nx < leftLimit) nx = leftLimit;
    else idle = false;
    if (!blockedLeft) setPosition(float(nx), float(height));
}

// Runs the whole list in one call. 'b' retreats without turning, 'l' and 'r' turn first, and
// unknown letters are skipped.
void SpineChara::applyMotion(const MotionList& list) {
    for (const MotionStep& step : list) {
        switch (step.command) {
            case 'f':
                setFacing(isFacingLeft());
                isFacingLeft() ? moveLeft(step.value) : moveRight(step.value);
                break;
            case 'b':
                isFacingLeft() ? moveRight(step.value) : moveLeft(step.value);
                break;
            case 'l':
                setFacing(true);
                moveLeft(step.value);
                break;
            case 'r':
                setFacing(false);
                moveRight(step.value);
                break;
            case 'u':
                groundY = std::max(groundY - step.value, topLimit);
                break;
            case 'd':
                groundY = std::min(groundY + step.value, bottomLimit);
                break;
            case 'j':
                height -= step.value;
                break;
            case 'p':
                height += step.value;
                // Height 0 is the floor for 'p': falling 8 from -5 ends at 0, not 3.
                if (height >= 0) height = 0;
                break;
            default:
                break;
        }
    }
}

const Action* SpineChara::lookUpAction(int number) const {
    // A null result is fine for setAction, which then clears the action.
    return kari ? kari->getAction(sectionName, number) : nullptr;
}

void SpineChara::startAttack(int number) {
    setAction(lookUpAction(number != 0 ? number : 1), 0);
    // Counting starts at 1, so the next nextCombo asks for action 2.
    combo = 1;
    skillKind = 0;
    // The dungeon's field attack plays to its end without action frames.
    if (number != 0) locked = true;
}

void SpineChara::nextCombo() {
    // The limit is checked against the running action's number: with attackMax 3 the chain goes 1,
    // 2, 3 and stops.
    if (state == Acting && action && action->number < attackMax) {
        ++combo;
        setAction(lookUpAction(combo), 0);
    }
    skillKind = 0;
}

void SpineChara::jumpAttack() {
    setAction(lookUpAction(kComboJumpAttack), 0);
    jumpTimer += 2;
    combo = 0;
    jumpAttacked = true;
    skillKind = 0;
}

void SpineChara::castSkill(int kind, int id) {
    skillStep = 0;
    setAction(lookUpAction(kCastAction), id);
    // Stored after setAction, which wipes the skill kind when no action is found.
    skillId = id;
    skillKind = kind;
}

void SpineChara::damage(const MotionList& knockBack) {
    const int before = state;
    state = Free;
    locked = false;
    setAnimation(damageAnimation, false, false);
    state = (before == Fainted || before == Dead) ? before : Damage;
    damageCounter = 0;
    damageDuration = 0;
    // The longest step sets the duration: values 4, 12 and 7 give 12, an empty list 0. The
    // knock-back itself is not applied here.
    for (const MotionStep& step : knockBack) damageDuration = std::max(damageDuration, step.value);
    // A hit breaks off a backstep together with the jump timer it started; an ordinary jump goes
    // on.
    if (backstepTimer != 0) {
        backstepTimer = 0;
        jumpTimer = 0;
    }
    clearTrail();
    trailLength = 3;
}

void SpineChara::faint() {
    state = Free;
    setAnimation(faintAnimation, true, true);
    state = Fainted;
}

// Puts the character back to neutral whatever its state, so it also ends Fainted and Dead.
void SpineChara::resetAction() {
    state = Free;
    if (jumpTimer == 0) setAnimation(waitAnimation, true, false);
    jumpTimer = 0;
    setScale(1.0f);
    combo = 0;
    locked = false;
    action = nullptr;
    actionFrame = 0;
    clearTrail();
    trailLength = 0;
    damageCounter = damageDuration = 0;
    skillKind = 0;
    fade = 1.0f;
    setColor(0xFFFFFFFF);
}
