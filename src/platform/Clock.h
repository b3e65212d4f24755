#pragma once
// The system millisecond clock: an unsigned 32-bit reading that wraps to 0
// after 2^32 ms, as the program timer expects. Tests replace the source.
#include <cstdint>

namespace platform {

using ClockSource = std::uint32_t (*)();

// The current reading of the clock in milliseconds (monotonic, wraps).
std::uint32_t clockMs();

// Replaces the clock's source; nullptr restores the system clock.
void setClockSource(ClockSource source);

}  // namespace platform
