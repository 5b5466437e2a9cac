// The allocator policy: large blocks get mappings of their own (so freeing one gives its pages back
// at once), small ones stay in the heap, and releasing free pages is counted.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/heap_policy.h"

namespace qv {
namespace {

size_t mapped_blocks() {
    return mallinfo2().hblks;
}

TEST(HeapPolicy, LargeBlocksAreMappedApartAndGoBackWhenFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no such policy";
#endif
    ASSERT_TRUE(HeapPolicy::map_large_blocks());
    // A large block freed before must not raise the threshold for the next ones.
    std::free(std::malloc(8 * 1024 * 1024));
    const size_t before = mapped_blocks();
    void* large = std::malloc(HeapPolicy::LARGE_BLOCK + 4096);
    void* small = std::malloc(HeapPolicy::LARGE_BLOCK / 4);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(mapped_blocks(), before + 1) << "the large block only";
    std::free(large);
    EXPECT_EQ(mapped_blocks(), before);
    std::free(small);
}

TEST(HeapPolicy, WhatAFrameFreesAtTheTopOfTheHeapStaysForTheNext) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no such policy";
#endif
    ASSERT_TRUE(HeapPolicy::map_large_blocks());
    // A megabyte in blocks under the mapping size, freed newest first: the top of the heap.
    std::vector<void*> blocks;
    for (int i = 0; i < 16; ++i) blocks.push_back(std::malloc(64 * 1024));
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    EXPECT_GE(mallinfo2().keepcost, 512u * 1024u) << "not handed back block by block";
    HeapPolicy::release_free_pages();
    EXPECT_LT(mallinfo2().keepcost, 256u * 1024u) << "handed back when asked";
}

TEST(HeapPolicy, ReleasingFreePagesIsCounted) {
    const uint64_t before = HeapPolicy::release_count();
    auto scratch = std::make_unique<char[]>(64 * 1024);
    scratch.reset();
    HeapPolicy::release_free_pages();
    EXPECT_EQ(HeapPolicy::release_count(), before + 1);
}

}  // namespace
}  // namespace qv
