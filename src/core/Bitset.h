#pragma once
// A growable vector of bits: bit i lies in word i / 32 at bit i % 32.
#include <cstdint>
#include <vector>

class Bitset {
public:
    Bitset() = default;
    virtual ~Bitset() = default;
    Bitset(const Bitset&) = default;
    Bitset& operator=(const Bitset&) = default;

    // False for a negative bit or one beyond the words.
    bool get(int i) const;
    // Sets or clears bit i, growing the words up to it (also when clearing);
    // a negative i is ignored.
    void set(int i, bool on);
    // No words.
    void clear() { words_.clear(); }
    // Replaces the words.
    void load(const std::vector<std::uint32_t>& words) { words_ = words; }
    const std::vector<std::uint32_t>& getWords() const { return words_; }

private:
    std::vector<std::uint32_t> words_;
};
