#include "app/process/counting_allocator.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <imgui.h>

#include "shared/alloc_counts.h"
#include "shared/fault_seam.h"

// A failed allocation must come back as none, here as in the plain build.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace tavrik {
namespace {

TEST(CountingAllocator, AlignedBlocksAreAlignedAndFreedWhole) {
    for (std::size_t alignment : {32u, 64u, 4096u}) {
        std::uint64_t live = live_bytes();
        void* p = counting_alloc(100, alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u) << alignment;
        EXPECT_GE(live_bytes(), live + 100);
        counting_dealloc(p, 100, alignment);
    }
}

TEST(CountingAllocator, AllocAndFreeBalanceAndRaiseThePeak) {
    std::uint64_t live = live_bytes();
    ThreadAllocCounts before = thread_alloc_counts();
    void* p = counting_alloc(100, 8);
    ASSERT_NE(p, nullptr);
    ThreadAllocCounts after = thread_alloc_counts();
    EXPECT_EQ(after.allocations, before.allocations + 1);
    EXPECT_EQ(after.bytes, before.bytes + 100);
    EXPECT_GE(peak_bytes(), live + 100);
    counting_dealloc(p, 100, 8);
    EXPECT_EQ(live_bytes(), live);
    // Frees never lower the thread's counts.
    EXPECT_EQ(thread_alloc_counts(), after);
}

TEST(CountingAllocator, AFailedRequestIsCountedButHoldsNothing) {
    std::uint64_t live = live_bytes();
    std::uint64_t peak = peak_bytes();
    ThreadAllocCounts before = thread_alloc_counts();
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EQ(counting_alloc(huge, 8), nullptr);
    ThreadAllocCounts after = thread_alloc_counts();
    EXPECT_EQ(after.allocations, before.allocations + 1);
    EXPECT_EQ(after.bytes, before.bytes + huge);
    EXPECT_EQ(live_bytes(), live);
    EXPECT_EQ(peak_bytes(), peak);
}

TEST(CountingAllocator, NewAndDeleteOfEveryFormGoThroughIt) {
    std::uint64_t live = live_bytes();
    ThreadAllocCounts before = thread_alloc_counts();
    auto* one = new std::uint64_t(7);
    auto* many = new std::uint64_t[20];
    struct alignas(64) Wide {
        char bytes[64];
    };
    auto* wide = new Wide();
    auto* quiet = new (std::nothrow) int(3);
    // Pointers that escape: an optimiser may leave out a new-expression whose result nothing sees.
    [[maybe_unused]] static void* volatile seen;
    seen = one;
    seen = many;
    seen = wide;
    seen = quiet;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
    EXPECT_EQ(thread_alloc_counts().allocations, before.allocations + 4);
    EXPECT_GT(live_bytes(), live);
    delete one;
    delete[] many;
    delete wide;
    delete quiet;
    EXPECT_EQ(live_bytes(), live);
}

TEST(CountingAllocator, AThreadThatOnlyFreesCountsNothing) {
    void* p = counting_alloc(50, 8);
    ThreadAllocCounts seen{1, 1};
    std::thread([&] {
        counting_dealloc(p, 50, 8);
        seen = thread_alloc_counts();
    }).join();
    EXPECT_EQ(seen, (ThreadAllocCounts{0, 0}));
}

TEST(CountingAllocator, LiveBytesAddUpOverThreadsThatAllocateFreeAndEnd) {
    // More threads than the allocator keeps counts for at once, one after another, each leaving
    // its blocks behind; then threads side by side. Every block is freed on the main thread.
    constexpr int kOneAfterAnother = 300;
    constexpr int kSideBySide = 8;
    constexpr int kBlocks = 50;
    std::vector<void*> blocks(kOneAfterAnother + kSideBySide * kBlocks, nullptr);
    std::vector<std::thread> threads;
    threads.reserve(kSideBySide);
    const std::uint64_t live = live_bytes();
    for (int i = 0; i < kOneAfterAnother; ++i) std::thread([&, i] { blocks[i] = counting_alloc(1000, 8); }).join();
    for (int t = 0; t < kSideBySide; ++t) {
        threads.emplace_back([&, t] {
            for (int b = 0; b < kBlocks; ++b) blocks[kOneAfterAnother + t * kBlocks + b] = counting_alloc(1000, 8);
        });
    }
    for (std::thread& t : threads) t.join();
    threads.clear();
    std::uint64_t held = 0;
    for (void* p : blocks) {
        ASSERT_NE(p, nullptr);
        held += malloc_usable_size(p);
    }
    EXPECT_EQ(live_bytes(), live + held);
    EXPECT_GE(peak_bytes(), live + held);
    for (void* p : blocks) counting_dealloc(p, 1000, 8);
    EXPECT_EQ(live_bytes(), live);
}

// The toolkit uses what it asked for unchecked: a refused request is made again once the
// reserve is given up, and the frame hears of it once; with no reserve left, the process ends
// rather than hand back none.
TEST(CountingAllocator, TheToolkitGetsItsBlockFromTheReserveAndTheFrameHearsOfIt) {
    install_counting_allocator();
    (void)take_toolkit_shortfall();
    arm_fault(FaultSite::toolkit_memory, Fault::out_of_memory);
    void* block = ImGui::MemAlloc(4096);
    disarm_faults();
    ASSERT_NE(block, nullptr);
    static_cast<char*>(block)[4095] = 1;
    ImGui::MemFree(block);
    EXPECT_TRUE(take_toolkit_shortfall());
    EXPECT_FALSE(take_toolkit_shortfall());
    // The reserve was taken back: the next refusal is met the same way.
    arm_fault(FaultSite::toolkit_memory, Fault::out_of_memory);
    block = ImGui::MemAlloc(64);
    disarm_faults();
    EXPECT_NE(block, nullptr);
    ImGui::MemFree(block);
    EXPECT_TRUE(take_toolkit_shortfall());
}

TEST(CountingAllocatorDeathTest, TheToolkitRefusedWithNoReserveLeftEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    install_counting_allocator();
    EXPECT_DEATH(
        {
            arm_fault(FaultSite::toolkit_memory, Fault::out_of_memory, 2);
            [[maybe_unused]] static void* volatile seen;
            seen = ImGui::MemAlloc(64);
        },
        "out of memory for drawing the window");
    disarm_faults();
}

}  // namespace
}  // namespace tavrik
