#include "app/process/counting_allocator.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <imgui.h>

#include "shared/alloc_counts.h"
#include "shared/fault_seam.h"

namespace tavrik {
namespace {

constexpr std::size_t kHeapAlignment = alignof(std::max_align_t);

void* heap_alloc(std::size_t size, std::size_t alignment) {
    if (alignment <= kHeapAlignment) return std::malloc(size == 0 ? 1 : size);
    // aligned_alloc wants a size that is a multiple of the alignment.
    std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded < size) return nullptr;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

// Address space held back for the toolkit, never touched: giving it up lets the heap map the
// block the toolkit asked for.
constexpr std::size_t kToolkitReserve = std::size_t{16} << 20;
std::atomic<void*> toolkit_reserve{nullptr};
std::atomic<bool> toolkit_ran_short{false};

void* map_reserve() {
    void* block = mmap(nullptr, kToolkitReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void* imgui_block(std::size_t size) {
    try {
        fault_point(FaultSite::toolkit_memory);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return counting_alloc(size, kHeapAlignment);
}

void* imgui_alloc(std::size_t size, void*) {
    if (void* block = imgui_block(size)) return block;
    toolkit_ran_short.store(true, std::memory_order_relaxed);
    if (void* reserve = toolkit_reserve.exchange(nullptr)) {
        munmap(reserve, kToolkitReserve);
        if (void* block = imgui_block(size)) return block;
    }
    static constexpr char kNoMemory[] = "tavrik: out of memory for drawing the window\n";
    (void)!write(STDERR_FILENO, kNoMemory, sizeof kNoMemory - 1);
    std::abort();
}
void imgui_free(void* block, void*) { counting_dealloc(block, 0, kHeapAlignment); }

void* new_or_throw(std::size_t size, std::size_t alignment) {
    for (;;) {
        if (void* p = counting_alloc(size, alignment)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* counting_alloc(std::size_t size, std::size_t alignment) {
    count_request(size);
    void* block = heap_alloc(size, alignment);
    if (block) count_live_added(malloc_usable_size(block));
    return block;
}

void counting_dealloc(void* block, std::size_t, std::size_t) {
    if (!block) return;
    count_live_removed(malloc_usable_size(block));
    std::free(block);
}

void install_counting_allocator() {
    // Small blocks freed go back to the heap at once rather than to its fast bins: a large
    // vault's many small blocks freed in one go would otherwise all be gathered by the next
    // large request, a pause of tens of milliseconds in whichever frame makes it.
    mallopt(M_MXFAST, 0);
    if (!toolkit_reserve.load()) toolkit_reserve.store(map_reserve());
    ImGui::SetAllocatorFunctions(imgui_alloc, imgui_free, nullptr);
}

bool take_toolkit_shortfall() {
    if (!toolkit_reserve.load(std::memory_order_relaxed)) {
        void* reserve = map_reserve();
        void* none = nullptr;
        if (reserve && !toolkit_reserve.compare_exchange_strong(none, reserve)) munmap(reserve, kToolkitReserve);
    }
    return toolkit_ran_short.exchange(false, std::memory_order_relaxed);
}

}  // namespace tavrik

// The global forms. Sizes and alignments handed to delete are not needed: the heap knows them.
namespace {

constexpr std::size_t kPlain = alignof(std::max_align_t);

void* nothrow_new(std::size_t size, std::size_t alignment) noexcept {
    try {
        return tavrik::new_or_throw(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void release(void* block) noexcept { tavrik::counting_dealloc(block, 0, 0); }

}  // namespace

void* operator new(std::size_t size) { return tavrik::new_or_throw(size, kPlain); }
void* operator new[](std::size_t size) { return tavrik::new_or_throw(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return nothrow_new(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return nothrow_new(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t a) { return tavrik::new_or_throw(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return tavrik::new_or_throw(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return nothrow_new(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return nothrow_new(size, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
