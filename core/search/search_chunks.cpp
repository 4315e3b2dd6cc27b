#include "core/search/search_chunks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/vault/chunk_pool.h"
#include "core/vault/vault_scan.h"

namespace tavrik {

void run_search_chunks(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& task,
                       WhenPoolBusy busy) {
    threads = std::min(threads, count);
    if (threads > 1 && run_on_chunk_pool(count, task, threads)) return;
    if (threads <= 1 || busy == WhenPoolBusy::run_here) {
        for (std::size_t c = 0; c < count; ++c) task(c);
        return;
    }
    std::atomic<std::size_t> next{0};
    // The first fault a chunk met (memory running out) ends the others' takes and reaches
    // the caller.
    std::mutex fault_lock;
    std::exception_ptr fault;
    const auto take = [&] {
        try {
            for (std::size_t c = next.fetch_add(1); c < count; c = next.fetch_add(1)) task(c);
        } catch (...) {
            next.store(count);
            std::lock_guard guard(fault_lock);
            if (!fault) fault = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t i = 1; i < threads; ++i) {
        // A thread that cannot start leaves its chunks to the others.
        if (auto worker = spawn_thread(take)) workers.push_back(std::move(*worker));
    }
    take();
    for (std::thread& worker : workers) worker.join();
    if (fault) std::rethrow_exception(fault);
}

std::size_t search_threads(std::size_t candidates, std::size_t processors, std::size_t least) {
    return candidates > std::max<std::size_t>(least, 1) ? std::clamp<std::size_t>(processors, 1, 8) : 1;
}

std::vector<std::size_t> search_chunks(std::size_t candidates, std::size_t processors, std::size_t least) {
    const std::size_t threads = search_threads(candidates, processors, least);
    std::size_t chunk = std::max<std::size_t>(candidates, 1);
    if (threads > 1) {
        const std::size_t pieces = threads * kChunksPerThread;
        chunk = std::max((least + kChunksPerThread - 1) / kChunksPerThread, (candidates + pieces - 1) / pieces);
    }
    std::vector<std::size_t> sizes;
    for (std::size_t done = 0; done < candidates; done += chunk)
        sizes.push_back(std::min(chunk, candidates - done));
    return sizes;
}

}  // namespace tavrik
