// The start-up reserve goes back to the heap where the next large blocks find it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/HeapReserve.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(HeapReserve, ALargeBlockAfterTheReleaseLiesInTheReservedMemory) {
    if (kOwnAllocator) GTEST_SKIP() << "a sanitizer's allocator has its own rules";
    constexpr std::size_t kReserve = 24u << 20, kBlock = 16u << 20;
    platform::HeapReserve reserve(kReserve);
    ASSERT_TRUE(reserve.held());
    const auto start = reinterpret_cast<std::uintptr_t>(reserve.address());
    reserve.release();
    EXPECT_FALSE(reserve.held());
    reserve.release();  // twice is harmless

    // A block as large as the frame target comes from the released memory in
    // the heap, whose pages are in place, not from a mapping of its own.
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_GE(at, start);
    EXPECT_LE(at + kBlock, start + kReserve);
    std::free(block);
    platform::restoreHeapDefaults();
}

}  // namespace
