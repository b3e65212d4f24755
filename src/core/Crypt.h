#pragma once
// Blowfish (16 rounds, the standard tables and key schedule) in ECB mode.
// Each 8-byte block is read as two little-endian 32-bit words: the left half
// from bytes 0-3, the right half from bytes 4-7, and written back the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

class Crypt {
public:
    // Keys the cipher; the key bytes are taken cyclically into the P-array.
    // An empty key leaves the initial tables unmixed before the schedule.
    Crypt(const unsigned char* key, int keyLength);
    virtual ~Crypt();

    Crypt(const Crypt&) = delete;
    Crypt& operator=(const Crypt&) = delete;

    // Deciphers ceil(length / 8) blocks of input into output (resized to the
    // deciphered length, length rounded up to a multiple of 8) and returns that
    // length. A partial last block is read only up to length and filled with
    // zeros; what those bytes decipher to carries no meaning. Empty input
    // deciphers to nothing.
    std::size_t decrypt(const unsigned char* input, std::vector<unsigned char>& output, std::size_t length) const;

    // In-place forms over whole blocks; a trailing partial block is left alone.
    void decryptBlocks(unsigned char* data, std::size_t length) const;
    void encryptBlocks(unsigned char* data, std::size_t length) const;

    void encryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void decryptBlock(std::uint32_t& left, std::uint32_t& right) const;

private:
    std::uint32_t feistel(std::uint32_t x) const;

    std::uint32_t* p_;  // 18 words
    std::uint32_t* s_;  // 4 x 256 words
};
