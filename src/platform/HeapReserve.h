#pragma once
// Start-up memory, taken from the heap early and touched on a helper thread.
//
// The first screen's textures (the 2048 x 2048 frame target, full-screen
// pictures) are some 45 MB that the OpenGL driver allocates and clears on the
// main thread, paying a page fault for every 4 KB: about 1 ms a megabyte,
// most of the time between the window and the title. A reserve made at the
// start of the program has its pages put in place by a helper while the
// window is being made, and is then handed back to the heap, where the
// driver's allocations find it. While a reserve is held, large blocks come
// from the heap instead of fresh mappings; restoreHeapDefaults() puts the
// allocator back to its usual rules once start-up is over.
// (glibc: mallopt, and madvise for large pages where the system offers them.)
#include <cstddef>
#include <thread>

namespace platform {

class HeapReserve {
public:
    explicit HeapReserve(std::size_t bytes);
    // Releases the reserve if that has not been done.
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // Waits for the helper and gives the memory back to the heap of the
    // calling thread, ready for its next large allocations.
    void release();
    bool held() const { return m_block != nullptr; }
    // Where the reserve lies while it is held.
    const void* address() const { return m_block; }

private:
    char* m_block = nullptr;
    std::size_t m_bytes = 0;
    std::thread m_toucher;
};

// Blocks of 32 MB and more are mapped afresh again, and more than 64 MB free
// at the top of the heap goes back to the system.
void restoreHeapDefaults();

}  // namespace platform
