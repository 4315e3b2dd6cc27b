#pragma once
// Starting a thread where none, or no memory for one, may be had, and running a job so that
// running out of either ends the job alone instead of the program.

#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "shared/fault_seam.h"

namespace tavrik {

inline constexpr std::string_view job_ran_out_of_memory = "ran out of memory";
inline constexpr std::string_view job_had_no_thread = "no thread could be started";

// The thread, or nothing when the system gave none; `body` is then dropped unrun, so what it
// holds (a channel's sending end, say) lets go at once.
template <typename F>
std::optional<std::thread> try_start_thread(FaultSite site, F&& body) noexcept {
    try {
        fault_point(site, Fault::no_thread);
        return std::thread(std::forward<F>(body));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

// Starts `body` on a thread left to run alone; false when no thread could be had.
template <typename F>
bool try_start_detached(FaultSite site, F&& body) noexcept {
    std::optional<std::thread> t = try_start_thread(site, std::forward<F>(body));
    if (!t) return false;
    t->detach();
    return true;
}

// Runs `body`: nothing when it ran to its end, or why it stopped when memory, or a thread for
// its helpers, ran out. Any other fault goes on to the caller.
template <typename F>
std::optional<std::string_view> run_job(FaultSite site, F&& body) {
    try {
        fault_point(site, Fault::out_of_memory);
        std::forward<F>(body)();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return job_ran_out_of_memory;
    } catch (const std::system_error& e) {
        if (e.code() != std::errc::resource_unavailable_try_again) throw;
        return job_had_no_thread;
    }
}

}  // namespace tavrik
