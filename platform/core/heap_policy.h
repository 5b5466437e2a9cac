#pragma once
// HeapPolicy: how the process's allocator gives memory back. Large blocks (decoded pictures, video
// frames, the GL driver's storage) are mapped on their own, so freeing one returns its pages at once
// instead of leaving a hole in the heap that later small blocks pin; and after a screen change the
// free pages left inside the heap are handed back too.
#include <cstddef>
#include <cstdint>

namespace qv {

class HeapPolicy {
  public:
    // Blocks of this size and larger get their own mapping.
    static constexpr size_t LARGE_BLOCK = 256 * 1024;
    // Free memory at the top of the heap is kept up to this much: what a frame frees, the next frame
    // takes again, and giving it back each time costs a system call and fresh pages every frame.
    static constexpr size_t KEPT_TOP = 4 * 1024 * 1024;

    // Once, at the start of the program, before other threads run. False when the allocator refused.
    static bool map_large_blocks();
    // Returns the free pages inside the heap (all arenas) to the system. Costs a walk of the heap (a
    // few milliseconds): for moments the player waits anyway, such as behind a screen change's cover.
    static void release_free_pages();
    // How often release_free_pages ran (tests).
    [[nodiscard]] static uint64_t release_count();
};

}  // namespace qv
