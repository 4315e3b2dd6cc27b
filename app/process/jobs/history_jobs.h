#pragma once
// The history pruning worker: when a vault opens, the versions nothing needs any more are let
// go on a thread of their own, and how many is logged when any were. The workers are counted,
// so quitting, or a test about to remove the vault, can wait for them to end.

#include <chrono>
#include <memory>

namespace tavrik {

struct HistoryStore;

void prune_history_job(std::shared_ptr<HistoryStore> store);

// Runs `prune_history_job` on a thread of its own; false when no thread could be started.
bool start_history_prune(std::shared_ptr<HistoryStore> store);

// Waits until every pruning worker started so far has ended, or the deadline passes; true
// when none is left running.
bool wait_for_history_prunes(std::chrono::steady_clock::time_point deadline);

}  // namespace tavrik
