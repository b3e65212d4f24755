/*
 * Runs a 16-round block cipher over 64-bit blocks held as two 32-bit halves. The constructor fills
 * the subkeys and substitution tables, folds in the key, then runs the cipher over its own tables
 * to replace them; afterwards the tables are only read. The buffer methods turn each block into
 * two words, call the single-block methods and store the words back, and decrypt() first copies
 * its input into a zero-padded output.
 */
#include "core/Crypt.h"

#include <algorithm>
#include <cstring>

namespace {

#include "core/BlowfishTables.inc"

std::uint32_t loadLe(const unsigned char* b) {
    // The casts come before the shifts because b[3] << 24 as a plain int could run into the sign
    // bit.
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}

void storeLe(unsigned char* b, std::uint32_t v) {
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

Crypt::Crypt(const unsigned char* key, int keyLength) : p_(new std::uint32_t[18]), s_(new std::uint32_t[4 * 256]) {
    std::memcpy(p_, kInitialP, sizeof kInitialP);
    std::memcpy(s_, kInitialS0, sizeof kInitialS0);
    std::memcpy(s_ + 256, kInitialS1, sizeof kInitialS1);
    std::memcpy(s_ + 512, kInitialS2, sizeof kInitialS2);
    std::memcpy(s_ + 768, kInitialS3, sizeof kInitialS3);

    if (key != nullptr && keyLength > 0) {
        int k = 0;
        for (int i = 0; i < 18; ++i) {
            std::uint32_t word = 0;
            for (int j = 0; j < 4; ++j) {
                // Key bytes enter high byte first, unlike the little-endian block words, and wrap:
                // a 3-byte key gives k0 k1 k2 k0, then k1 k2 k0 k1.
                word = (word << 8) | key[k];
                k = (k + 1) % keyLength;
            }
            p_[i] ^= word;
        }
    }

    // Both halves carry over from step to step and into the second loop, and each pair written
    // changes the next encryption, so the order of the 9 + 512 steps fixes the tables.
    std::uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        encryptBlock(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    for (int i = 0; i < 4 * 256; i += 2) {
        encryptBlock(left, right);
        s_[i] = left;
        s_[i + 1] = right;
    }
}

Crypt::~Crypt() {
    delete[] p_;
    delete[] s_;
}

std::uint32_t Crypt::feistel(std::uint32_t x) const {
    const std::uint32_t a = s_[x >> 24];
    const std::uint32_t b = s_[256 + ((x >> 16) & 0xFF)];
    const std::uint32_t c = s_[512 + ((x >> 8) & 0xFF)];
    const std::uint32_t d = s_[768 + (x & 0xFF)];
    return ((a + b) ^ c) + d;
}

void Crypt::encryptBlock(std::uint32_t& left, std::uint32_t& right) const {
    std::uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= p_[i];
        r ^= feistel(l);
        std::swap(l, r);
    }
    // Undoes the swap of the last round before the two remaining subkeys are applied.
    std::swap(l, r);
    r ^= p_[16];
    l ^= p_[17];
    left = l;
    right = r;
}

void Crypt::decryptBlock(std::uint32_t& left, std::uint32_t& right) const {
    std::uint32_t l = left, r = right;
    for (int i = 17; i > 1; --i) {
        l ^= p_[i];
        r ^= feistel(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p_[1];
    l ^= p_[0];
    left = l;
    right = r;
}

void Crypt::decryptBlocks(unsigned char* data, std::size_t length) const {
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        std::uint32_t l = loadLe(data + i), r = loadLe(data + i + 4);
        decryptBlock(l, r);
        storeLe(data + i, l);
        storeLe(data + i + 4, r);
    }
}

void Crypt::encryptBlocks(unsigned char* data, std::size_t length) const {
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        std::uint32_t l = loadLe(data + i), r = loadLe(data + i + 4);
        encryptBlock(l, r);
        storeLe(data + i, l);
        storeLe(data + i + 4, r);
    }
}

std::size_t Crypt::decrypt(const unsigned char* input, std::vector<unsigned char>& output, std::size_t length) const {
    // 13 bytes become 16. input must not point into output, since assign overwrites it before the
    // copy.
    const std::size_t rounded = (length + 7) / 8 * 8;
    output.assign(rounded, 0);
    if (length != 0) {
        std::memcpy(output.data(), input, length);
    }
    decryptBlocks(output.data(), rounded);
    return rounded;
}
