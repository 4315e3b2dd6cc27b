#include "app/process/jobs/history_jobs.h"

#include <chrono>
#include <string>

#include "app/process/logging/log.h"
#include "core/history/history_store.h"
#include "core/history/history_tidy.h"

namespace tavrik {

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

}  // namespace tavrik
