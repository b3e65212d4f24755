#include "platform/HeapReserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// Where glibc's own rule takes both once a large block has been freed: blocks
// from 32 MB up are mapped, and more than 64 MB free at the top of the heap is
// given back. (Setting either by hand ends that rule for good.)
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 64 << 20;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

HeapReserve::HeapReserve(std::size_t bytes) : m_bytes(bytes) {
    if (bytes == 0) return;
    // Held and released blocks of this size stay in the heap rather than in
    // mappings of their own, which would go back to the system when freed.
    const int limit = int(std::min<std::size_t>(bytes * 2, 1u << 30));
    mallopt(M_MMAP_THRESHOLD, limit);
    mallopt(M_TRIM_THRESHOLD, limit);
    m_block = static_cast<char*>(std::malloc(bytes));
    if (m_block == nullptr) return;
    // Large pages where the system offers them on request: a fault per 2 MB.
    const auto start = (reinterpret_cast<std::uintptr_t>(m_block) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(m_block) + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    const auto page = std::size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    m_toucher = std::thread([block = m_block, bytes, page] {
        for (std::size_t i = 0; i < bytes; i += page) block[i] = 0;
    });
}

HeapReserve::~HeapReserve() { release(); }

void HeapReserve::release() {
    if (m_toucher.joinable()) m_toucher.join();
    std::free(m_block);
    m_block = nullptr;
}

void restoreHeapDefaults() {
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace platform
