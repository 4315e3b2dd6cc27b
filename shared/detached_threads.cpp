#include "shared/detached_threads.h"

#include <condition_variable>
#include <mutex>

namespace tavrik {

namespace {

struct Census {
    std::mutex lock;
    std::condition_variable ended;
    unsigned running = 0;
};

// Never destroyed: the last threads leave it after static objects are gone.
Census& census() {
    static Census* const c = new Census;
    return *c;
}

}  // namespace

DetachedThreadTicket::DetachedThreadTicket() {
    std::lock_guard guard(census().lock);
    ++census().running;
}

DetachedThreadTicket::DetachedThreadTicket(DetachedThreadTicket&& other) noexcept : held_(other.held_) {
    other.held_ = false;
}

DetachedThreadTicket& DetachedThreadTicket::operator=(DetachedThreadTicket&& other) noexcept {
    if (this != &other) {
        DetachedThreadTicket gone(std::move(*this));
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

DetachedThreadTicket::~DetachedThreadTicket() {
    if (!held_) return;
    Census& c = census();
    std::lock_guard guard(c.lock);
    if (--c.running == 0) c.ended.notify_all();
}

unsigned detached_threads_running() {
    std::lock_guard guard(census().lock);
    return census().running;
}

bool wait_for_detached_threads(std::chrono::steady_clock::time_point until) {
    Census& c = census();
    std::unique_lock guard(c.lock);
    return c.ended.wait_until(guard, until, [&] { return c.running == 0; });
}

}  // namespace tavrik
