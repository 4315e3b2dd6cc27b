#include "app/process/jobs/named_thread.h"

#include <pthread.h>

#include <string>
#include <system_error>
#include <utility>

#include "app/process/logging/log.h"
#include "shared/fault_seam.h"
#include "shared/thread_start.h"

namespace tavrik {
namespace {

// Said when it can be: the message itself may find no memory.
void say_job_ended(const char* name, std::string_view why) noexcept {
    try {
        log_at(LogLevel::Warn, kAppLogTarget, std::string("The ") + name + " job stopped: " + std::string(why));
    } catch (...) {
    }
}

}  // namespace

bool start_named_thread(const char* name, std::function<void()> body) {
    return try_start_detached(FaultSite::named_thread, [name, body = std::move(body)]() mutable {
        pthread_setname_np(pthread_self(), name);
        // A job that runs out of memory, or of threads for its helpers, ends alone.
        try {
            if (const auto why = run_job(FaultSite::named_thread, body)) say_job_ended(name, *why);
        } catch (const std::system_error& e) {
            say_job_ended(name, e.what());
        }
        body = nullptr;
    });
}

}  // namespace tavrik
