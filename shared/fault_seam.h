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
    picture_stream,   // an animated picture's frame reader
    picture_workers,  // the picture decoders
    picture_fetch,    // a remote picture's download
    pdf_worker,       // the PDF page drawer
    card_facts,       // the file card's facts
    diagram_worker,   // the diagram drawer
    code_highlight,   // the code highlighter
    chunk_threads,    // a vault read's or search's helpers started per call
    chunk_pool,       // the kept helpers of vault reads and searches
    zip_helpers,      // an export's compressing helpers
    let_go,           // freeing a large value off the frame
    fetch_pool,       // the plugins' fetch workers
    sync_send,        // a remote vault's thread sending the changes made here
    sync_take,        // a remote vault's thread taking the server's changes
    version_fetch,    // fetching a remote page's kept versions
    live_editing,     // a remote vault's live editing loop
    toolkit_memory,   // the window toolkit's allocations (out_of_memory: the heap refuses one)
    count,
};

enum class Fault : std::uint8_t { none, out_of_memory, no_thread };

// Tests only: the next `times` calls at `site` throw `fault` (std::bad_alloc, or a
// std::system_error of resource_unavailable_try_again as a thread start gives).
void arm_fault(FaultSite site, Fault fault, int times = 1);
void disarm_faults();

namespace fault_detail {
extern std::atomic<bool> any_armed;
void fire(FaultSite site, Fault only);
}  // namespace fault_detail

inline void fault_point(FaultSite site) {
    if (fault_detail::any_armed.load(std::memory_order_relaxed)) fault_detail::fire(site, Fault::none);
}

// Fires only a fault of kind `only`: a thread's start and its body share a site.
inline void fault_point(FaultSite site, Fault only) {
    if (fault_detail::any_armed.load(std::memory_order_relaxed)) fault_detail::fire(site, only);
}

}  // namespace tavrik
