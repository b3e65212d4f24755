/*
 * Reads and changes single bits in 32-bit words; only set grows the storage.
 */
#include "core/Bitset.h"

bool Bitset::get(int i) const {
    if (i < 0) return false;
    const std::size_t word = static_cast<std::size_t>(i) / 32;
    if (word >= words_.size()) return false;
    return (words_[word] >> (i % 32)) & 1u;
}

void Bitset::set(int i, bool on) {
    if (i < 0) return;
    const std::size_t word = static_cast<std::size_t>(i) / 32;
    if (word >= words_.size()) words_.resize(word + 1, 0u);
    // Bit 37 lies in word 1 at position 5, so its mask is 32.
    const std::uint32_t mask = 1u << (i % 32);
    if (on) {
        words_[word] |= mask;
    } else {
        words_[word] &= ~mask;
    }
}
