#pragma once
// The keys of jobs still wanted, shared between the UI thread that queues and forgets them and
// the worker that takes them: a job whose key has gone is skipped.

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace tavrik {

struct WantedKeys {
    std::mutex lock;
    std::unordered_set<std::uint64_t> keys;
};

}  // namespace tavrik
