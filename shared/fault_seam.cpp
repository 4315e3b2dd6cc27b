#include "shared/fault_seam.h"

#include <array>
#include <mutex>
#include <new>
#include <system_error>

namespace tavrik {
namespace {

struct Armed {
    Fault fault = Fault::none;
    int times = 0;
};

std::mutex& armed_lock() {
    static auto* lock = new std::mutex;  // lives until the process ends
    return *lock;
}

std::array<Armed, static_cast<std::size_t>(FaultSite::count)>& armed() {
    static auto* sites = new std::array<Armed, static_cast<std::size_t>(FaultSite::count)>{};
    return *sites;
}

}  // namespace

namespace fault_detail {
std::atomic<bool> any_armed{false};

void fire(FaultSite site, Fault only) {
    Fault fault = Fault::none;
    {
        std::lock_guard guard(armed_lock());
        Armed& a = armed()[static_cast<std::size_t>(site)];
        if (a.times <= 0 || (only != Fault::none && a.fault != only)) return;
        fault = a.fault;
        if (--a.times == 0) a.fault = Fault::none;
    }
    if (fault == Fault::out_of_memory) throw std::bad_alloc();
    if (fault == Fault::no_thread)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread start");
}
}  // namespace fault_detail

void arm_fault(FaultSite site, Fault fault, int times) {
    std::lock_guard guard(armed_lock());
    armed()[static_cast<std::size_t>(site)] = {fault, times};
    fault_detail::any_armed.store(true, std::memory_order_relaxed);
}

void disarm_faults() {
    std::lock_guard guard(armed_lock());
    armed().fill({});
    fault_detail::any_armed.store(false, std::memory_order_relaxed);
}

}  // namespace tavrik
