#pragma once
// Random integers from the standard 32-bit Mersenne Twister (MT19937).
#include <cstdint>
#include <random>

class MersenneTwister {
public:
    // Seeded with the current calendar time in seconds.
    MersenneTwister();
    explicit MersenneTwister(std::uint32_t seed);
    virtual ~MersenneTwister() = default;

    // A uniform integer in [min, max] (the upper bound comes first). Draws
    // are taken by rejection, so a power-of-two range (getRand(255, 0)) gives
    // the low bits of one output; getRand(5, 5) still consumes one output.
    int getRand(int max, int min);
    // The next raw output of the engine.
    std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};
