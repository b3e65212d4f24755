#pragma once
// The program clock: a running total of milliseconds, advanced once a pass of
// the main loop by update(). Every wait, animation and time-out reads it.
#include <cstdint>

namespace nexlib {

class Timer {
public:
    // Takes the first reading of the system clock and updates once.
    Timer();
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Adds the milliseconds since the last reading (across the 2^32 wrap of
    // the system clock) and returns the total.
    int update();
    // The total as of the last update.
    std::uint32_t getTime() const { return total_; }

private:
    std::uint32_t current_ = 0;
    std::uint32_t previous_ = 0;
    std::uint32_t total_ = 0;
    std::uint32_t resolution_ = 1;  // the clock's resolution in milliseconds
};

}  // namespace nexlib

// The program timer, living from static initialisation to process end.
extern nexlib::Timer g_timer;

// Whether the deadline (milliseconds of the program timer) has been reached.
bool isTimeReached(double deadline);
