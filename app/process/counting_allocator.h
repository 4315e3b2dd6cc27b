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

// Routes ImGui's allocations here, and turns the heap's fast bins off. ImGui's code uses what
// it asked for unchecked: when the heap refuses it a block, a reserve of address space held
// back for it is given up and the request made again, and the frame is told (below). With no
// reserve left either, the process ends at once rather than write through a null pointer.
void install_counting_allocator();

// Whether the toolkit ran short since the last call: the frame then drops its extra work and
// says so. Each call first takes the reserve back when there is room for it again.
bool take_toolkit_shortfall();

}  // namespace tavrik
