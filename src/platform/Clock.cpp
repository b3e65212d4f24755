#include "platform/Clock.h"

#include <time.h>

namespace platform {
namespace {

std::uint32_t systemClockMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);  // keep the low 32 bits: the reading wraps
}

// Constant-initialised, so the clock works during static initialisation.
constinit ClockSource g_source = nullptr;

}  // namespace

std::uint32_t clockMs() { return g_source != nullptr ? g_source() : systemClockMs(); }

void setClockSource(ClockSource source) { g_source = source; }

}  // namespace platform
