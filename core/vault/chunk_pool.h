#pragma once
// Threads kept for run_chunk_tasks. Starting a thread costs tens of microseconds, which a
// search over a few thousand hits, or decoding a small index on several threads, feels when
// every call starts its own.

#include <cstddef>
#include <functional>
#include <limits>

namespace tavrik {

// Runs task(c) for every c in [0, count) on the kept threads and the calling thread, and returns
// once every one has run. A task that throws (an allocation that failed) ends only its own
// index: the others run, and the first exception is thrown here once all have. At most `most_threads` threads run tasks, the
// calling thread among them; each takes the next index left, so a thread that wakes late takes
// fewer. False, with nothing run, while the pool serves another call (a task of its own calling
// it included), when it has no threads, or in a process forked from the one that started them:
// the caller then runs the tasks itself.
bool run_on_chunk_pool(std::size_t count, const std::function<void(std::size_t)>& task,
                       std::size_t most_threads = std::numeric_limits<std::size_t>::max());

}  // namespace tavrik
