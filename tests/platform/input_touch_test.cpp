/*
 * Feeds scripted finger events with explicit times to a TouchTracker and checks the action it
 * answers with. One finger drives the pointer, while two fingers that land and lift quickly
 * without moving make a tap. The tracker keeps state from event to event, so the order and times
 * of the steps decide the outcome.
 */
#include <gtest/gtest.h>

#include "platform/input/TouchTracker.h"

using namespace platform;

namespace {

struct Step {
    InputEventType type;
    int finger;
    float x, y;
    int time;
};

// Returns only the action of the last step; earlier ones are overwritten. The tracker is passed by
// reference, so a later call carries on with the fingers still down.
TouchAction run(TouchTracker& t, std::initializer_list<Step> steps) {
    TouchAction last;
    for (const Step& s : steps) {
        InputEvent e;
        e.type = s.type;
        e.finger = s.finger;
        e.fingerX = s.x;
        e.fingerY = s.y;
        last = t.onEvent(e, s.time);
    }
    return last;
}

constexpr auto Down = InputEventType::FingerDown;
constexpr auto Move = InputEventType::FingerMotion;
constexpr auto Up = InputEventType::FingerUp;

}  // namespace

TEST(InputTouch, TwoFingersTouchingAndLiftingTogetherMakeATapBetweenThem) {
    TouchTracker t;
    TouchAction a = run(
        t, {{Down, 1, 0.2f, 0.4f, 0}, {Down, 2, 0.4f, 0.6f, 30}, {Up, 1, 0.2f, 0.4f, 100}, {Up, 2, 0.4f, 0.6f, 120}});
    // The tap is reported with the last lift and lies midway between the fingers: x is (0.2 + 0.4)
    // / 2 = 0.3 and y is (0.4 + 0.6) / 2 = 0.5.
    EXPECT_EQ(a.kind, TouchAction::TwoFingerTap);
    EXPECT_FLOAT_EQ(a.x, 0.3f);
    EXPECT_FLOAT_EQ(a.y, 0.5f);
}

TEST(InputTouch, NoTapWhenFingersMoveTakeTooLongOrAreMoreOrFewer) {
    struct Case {
        const char* what;
        std::initializer_list<Step> steps;
    };
    // Each case breaks one condition of the tap: a finger shifts by 0.1, the last lift comes one
    // time unit past kTapTime, or the finger count is three or one.
    const Case cases[] = {
        {"moved",
         {{Down, 1, 0.2f, 0.4f, 0},
          {Down, 2, 0.4f, 0.6f, 0},
          {Move, 2, 0.5f, 0.6f, 30},
          {Up, 1, 0.2f, 0.4f, 60},
          {Up, 2, 0.5f, 0.6f, 60}}},
        {"slow",
         {{Down, 1, 0.2f, 0.4f, 0},
          {Down, 2, 0.4f, 0.6f, 0},
          {Up, 1, 0.2f, 0.4f, 300},
          {Up, 2, 0.4f, 0.6f, TouchTracker::kTapTime + 1}}},
        {"three",
         {{Down, 1, 0.2f, 0.4f, 0},
          {Down, 2, 0.4f, 0.6f, 0},
          {Down, 3, 0.6f, 0.6f, 0},
          {Up, 1, 0.2f, 0.4f, 50},
          {Up, 2, 0.4f, 0.6f, 50},
          {Up, 3, 0.6f, 0.6f, 50}}},
        {"one", {{Down, 1, 0.2f, 0.4f, 0}, {Up, 1, 0.2f, 0.4f, 50}}},
    };
    for (const Case& c : cases) {
        TouchTracker t;
        EXPECT_EQ(run(t, c.steps).kind, TouchAction::None) << c.what;
    }
}

TEST(InputTouch, TheFirstFingerPlacesThePointer) {
    TouchTracker t;
    TouchAction a = run(t, {{Down, 7, 0.25f, 0.75f, 0}});
    EXPECT_EQ(a.kind, TouchAction::MovePointer);
    EXPECT_FLOAT_EQ(a.x, 0.25f);
    a = run(t, {{Move, 7, 0.3f, 0.7f, 10}});
    EXPECT_EQ(a.kind, TouchAction::MovePointer);
    EXPECT_FLOAT_EQ(a.y, 0.7f);
    // Finger 7 is still down and keeps the pointer, so neither the landing nor the motion of
    // finger 8 gives an action.
    EXPECT_EQ(run(t, {{Down, 8, 0.9f, 0.9f, 20}}).kind, TouchAction::None);
    EXPECT_EQ(run(t, {{Move, 8, 0.8f, 0.9f, 30}}).kind, TouchAction::None);
}
