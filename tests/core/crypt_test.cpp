/*
 * Checks a Blowfish cipher with fixed answers, independent blocks, length rounding and key
 * repetition. A Crypt object is built from a key and then works in place on whole 8-byte blocks,
 * or deciphers into a separate vector that it sizes itself. Plain data is enciphered and
 * deciphered with the same object, so both directions share one key setup.
 */
#include "core/Crypt.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using testsupport::Bytes;

namespace {

// One key with a matching pair of 8-byte blocks, used in both directions.
struct KnownAnswer {
    Bytes key;
    Bytes plain;
    Bytes cipher;
};

// Blowfish known answers, each block read as two little-endian words.
const KnownAnswer kKnownAnswers[] = {
    {Bytes(8, 0x00), Bytes(8, 0x00), {0x45, 0x97, 0xF9, 0x4E, 0x78, 0xDD, 0x98, 0x61}},
    {{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
     {0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89},
     {0x0F, 0xAB, 0xCE, 0x0A, 0x8D, 0xA2, 0xA0, 0xC6}},
};

TEST(CryptTest, KnownAnswersBothWays) {
    for (const KnownAnswer& ka : kKnownAnswers) {
        Crypt crypt(ka.key.data(), static_cast<int>(ka.key.size()));
        // encryptBlocks overwrites its input, so it works on a copy and the expected plain block
        // stays intact.
        Bytes block = ka.plain;
        crypt.encryptBlocks(block.data(), block.size());
        EXPECT_EQ(block, ka.cipher);

        Bytes plain;
        EXPECT_EQ(crypt.decrypt(ka.cipher.data(), plain, ka.cipher.size()), 8u);
        EXPECT_EQ(plain, ka.plain);
    }
}

TEST(CryptTest, EcbDeciphersEveryBlockOnItsOwn) {
    const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Crypt crypt(key.data(), static_cast<int>(key.size()));
    Bytes data = testsupport::noise(64, 7);
    Bytes sealed = data;
    crypt.encryptBlocks(sealed.data(), sealed.size());

    // The fourth block deciphered alone equals the fourth block of the whole.
    Bytes block(sealed.begin() + 24, sealed.begin() + 32);
    // With chained blocks this would come out wrong, because the third sealed block is not
    // supplied.
    crypt.decryptBlocks(block.data(), block.size());
    EXPECT_EQ(block, Bytes(data.begin() + 24, data.begin() + 32));

    Bytes plain;
    crypt.decrypt(sealed.data(), plain, sealed.size());
    EXPECT_EQ(plain, data);
}

TEST(CryptTest, LengthIsRoundedUpToWholeBlocks) {
    const Bytes key = {0x42};
    Crypt crypt(key.data(), 1);
    const Bytes input = testsupport::noise(13, 1);
    Bytes out;
    // 13 bytes count as two blocks, so the result is 16 bytes long.
    EXPECT_EQ(crypt.decrypt(input.data(), out, 13), 16u);
    EXPECT_EQ(out.size(), 16u);
    EXPECT_EQ(crypt.decrypt(input.data(), out, 0), 0u);
    // A length of zero also empties what the previous call left in the vector.
    EXPECT_TRUE(out.empty());
}

TEST(CryptTest, KeyBytesAreTakenCyclically) {
    // A key repeated to 72 bytes fills the P-array exactly as the short key.
    const Bytes shortKey = {0xAB, 0xCD, 0xEF};
    Bytes longKey;
    // 24 copies of 3 bytes make 72, which is 18 words of 4 bytes.
    for (int i = 0; i < 24; ++i) longKey.insert(longKey.end(), shortKey.begin(), shortKey.end());
    Crypt a(shortKey.data(), 3);
    Crypt b(longKey.data(), static_cast<int>(longKey.size()));
    // encryptBlock changes both halves through references, so each object gets its own pair with
    // equal start values.
    std::uint32_t l1 = 1, r1 = 2, l2 = 1, r2 = 2;
    a.encryptBlock(l1, r1);
    b.encryptBlock(l2, r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

}  // namespace
