#pragma once
// The history pruning worker: when a vault opens, the versions nothing needs any more are let
// go on a thread of their own, and how many is logged when any were.

#include <memory>

namespace tavrik {

struct HistoryStore;

void prune_history_job(std::shared_ptr<HistoryStore> store);

}  // namespace tavrik
