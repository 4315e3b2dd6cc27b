#pragma once
// Places where the program starts a job or a thread that tests make fail as memory or
// threads running out would. `fault_point` costs one relaxed load while nothing is armed.

#include <atomic>
#include <cstdint>

namespace tavrik {

enum class FaultSite : std::uint8_t {
    search_job,       // the text search's reading of the notes
    font_loader,      // the thread listing the installed font families
    font_listing,     // that thread's listing itself
    palette_scoring,  // preparing a note's text for the palette's scoring
    named_thread,     // a worker started under a name
    count,
};

enum class Fault : std::uint8_t { none, out_of_memory, no_thread };

// Tests only: the next `times` calls at `site` throw `fault` (std::bad_alloc, or a
// std::system_error of resource_unavailable_try_again as a thread start gives).
void arm_fault(FaultSite site, Fault fault, int times = 1);
void disarm_faults();

namespace fault_detail {
extern std::atomic<bool> any_armed;
void fire(FaultSite site);
}  // namespace fault_detail

inline void fault_point(FaultSite site) {
    if (fault_detail::any_armed.load(std::memory_order_relaxed)) fault_detail::fire(site);
}

}  // namespace tavrik
