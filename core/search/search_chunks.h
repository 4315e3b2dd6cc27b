#pragma once
// Work cut into chunks and run on several threads: the kept chunk-pool threads when free, else
// threads started for the call.

#include <cstddef>
#include <functional>

namespace tavrik {

// Runs task(c) for every chunk c on up to `threads` threads, the calling thread among them,
// each taking the next chunk left: on the kept threads, or on threads of its own while they
// serve another call. The first fault a task meets (memory running out) ends the other
// chunks' takes and reaches the caller.
void run_search_chunks(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& task);

}  // namespace tavrik
