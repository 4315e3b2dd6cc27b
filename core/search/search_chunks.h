#pragma once
// Work cut into chunks and run on several threads: the kept chunk-pool threads when free, else
// threads started for the call.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavrik {

// Threads that check and score n candidates for that many processors: one up to `least`
// candidates, else one per processor, at most eight.
inline constexpr std::size_t kLeastScoredChunk = 128;
std::size_t search_threads(std::size_t candidates, std::size_t processors,
                           std::size_t least = kLeastScoredChunk);
// Sizes of the chunks that n candidates are cut into: all in one on one thread, else
// kChunksPerThread per thread, none shorter than least / kChunksPerThread but the last. The
// threads take the chunks in turn, so one that starts late leaves its share to the others.
inline constexpr std::size_t kChunksPerThread = 4;
std::vector<std::size_t> search_chunks(std::size_t candidates, std::size_t processors,
                                       std::size_t least = kLeastScoredChunk);

// What a call does while the kept threads serve another: starts threads of its own, or, for a
// caller on a frame's clock, runs every chunk itself. Threads started beside a busy pool wait
// for a processor behind its threads, often a whole scheduler tick, and the caller with them.
enum class WhenPoolBusy : std::uint8_t { start_threads, run_here };

// Runs task(c) for every chunk c on up to `threads` threads, the calling thread among them,
// each taking the next chunk left: on the kept threads, or, while they serve another call, as
// `busy` says. The first fault a task meets (memory running out) ends the other chunks' takes
// and reaches the caller.
void run_search_chunks(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& task,
                       WhenPoolBusy busy = WhenPoolBusy::start_threads);

}  // namespace tavrik
