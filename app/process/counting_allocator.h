#pragma once
// The program's allocator: every operator new and delete of the process, and Dear ImGui's
// allocations, go through these functions over malloc and aligned_alloc, counting as they go
// (shared/alloc_counts.h). Linking this file into a program replaces its global operator new
// and delete; call install_counting_allocator() early so ImGui counts too.

#include <cstddef>

namespace tavrik {

// None (nullptr) when the heap refuses; the request is counted all the same.
void* counting_alloc(std::size_t size, std::size_t alignment);
void counting_dealloc(void* block, std::size_t size, std::size_t alignment);

// Routes ImGui's allocations here, and turns the heap's fast bins off.
void install_counting_allocator();

}  // namespace tavrik
