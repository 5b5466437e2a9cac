#include "platform/core/heap_policy.h"

#include <malloc.h>

#include <atomic>

namespace qv {

namespace {
std::atomic<uint64_t> g_releases{0};
}  // namespace

bool HeapPolicy::map_large_blocks() {
    // A fixed threshold also stops the allocator from raising it after each large free, which is what
    // lets large blocks settle in the heap.
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(LARGE_BLOCK)) == 1;
}

void HeapPolicy::release_free_pages() {
    malloc_trim(0);
    g_releases.fetch_add(1, std::memory_order_relaxed);
}

uint64_t HeapPolicy::release_count() {
    return g_releases.load(std::memory_order_relaxed);
}

}  // namespace qv
