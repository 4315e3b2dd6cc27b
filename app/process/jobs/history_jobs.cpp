#include "app/process/jobs/history_jobs.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <new>
#include <thread>

#include "app/process/logging/log.h"
#include "core/history/history_store.h"
#include "core/history/history_tidy.h"

namespace tavrik {
namespace {

struct RunningPrunes {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

RunningPrunes& running_prunes() {
    static RunningPrunes* running = new RunningPrunes;  // outlives workers still running at exit
    return *running;
}

}  // namespace

void prune_history_job(std::shared_ptr<HistoryStore> store) {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    const std::uint64_t now = seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
    Result<std::uint64_t> gone = maybe_tidy(*store, now);
    if (gone && *gone > 0) {
        log_event(LogLevel::Info, "tavrik_app::app",
                  {{"message", "Let go of old versions nothing needs"}, {"gone", std::to_string(*gone)}});
    }
    store.reset();
}

bool start_history_prune(std::shared_ptr<HistoryStore> store) {
    RunningPrunes& running = running_prunes();
    {
        std::lock_guard lock(running.mutex);
        ++running.count;
    }
    try {
        std::thread([store = std::move(store)]() mutable {
            try {
                prune_history_job(std::move(store));
            } catch (const std::bad_alloc&) {
                // Pruning ends; the versions stay until the next prune.
                store.reset();
            }
            RunningPrunes& r = running_prunes();
            std::lock_guard lock(r.mutex);
            --r.count;
            r.ended.notify_all();
        }).detach();
        return true;
    } catch (const std::exception&) {  // no thread, or no memory for its start
        std::lock_guard lock(running.mutex);
        --running.count;
        running.ended.notify_all();
        return false;
    }
}

bool wait_for_history_prunes(std::chrono::steady_clock::time_point deadline) {
    RunningPrunes& running = running_prunes();
    std::unique_lock lock(running.mutex);
    return running.ended.wait_until(lock, deadline, [&] { return running.count == 0; });
}

}  // namespace tavrik
