#include "platform/core/heap_policy.h"

#include <malloc.h>

#include <atomic>

namespace qv {

namespace {
std::atomic<uint64_t> g_releases{0};
}  // namespace

bool HeapPolicy::map_large_blocks() {
    // A fixed threshold also stops the allocator from raising it after each large free, which is what
    // lets large blocks settle in the heap. It fixes the trim threshold too, at a size a frame's
    // passing blocks outgrow, so that one is set with it.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, static_cast<int>(LARGE_BLOCK)) == 1;
    const bool kept = mallopt(M_TRIM_THRESHOLD, static_cast<int>(KEPT_TOP)) == 1;
    return mapped && kept;
}

void HeapPolicy::release_free_pages() {
    malloc_trim(0);
    g_releases.fetch_add(1, std::memory_order_relaxed);
}

uint64_t HeapPolicy::release_count() {
    return g_releases.load(std::memory_order_relaxed);
}

}  // namespace qv
