/*
 * Maps raw 32-bit engine outputs onto an inclusive integer range without bias, in unsigned
 * arithmetic so that ranges across zero work.
 */
#include "core/MersenneTwister.h"

#include <ctime>

MersenneTwister::MersenneTwister()
    : engine_(static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)))) {}

MersenneTwister::MersenneTwister(std::uint32_t seed) : engine_(seed) {}

int MersenneTwister::getRand(int max, int min) {
    constexpr std::uint32_t kMax = 0xFFFFFFFFu;
    const std::uint32_t base = static_cast<std::uint32_t>(min);
    const std::uint32_t n = static_cast<std::uint32_t>(max) - base + 1u;
    if (n == 0) return static_cast<int>(base + next());  // the whole 32-bit range
    std::uint32_t r = next();
    // When n divides 2^32 every output is usable; otherwise the incomplete last group is redrawn:
    // for n = 10, outputs from 4294967290 up.
    if (kMax % n != n - 1) {
        const std::uint32_t limit = kMax / n;
        while (r / n >= limit) r = next();
    }
    return static_cast<int>(base + r % n);
}
