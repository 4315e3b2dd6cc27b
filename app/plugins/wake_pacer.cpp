#include "app/plugins/wake_pacer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/process/jobs/named_thread.h"

namespace tavrik {

struct WakePacer::State {
    std::mutex lock;
    std::condition_variable changed;
    bool asked = false;
    bool stopped = false;
    bool direct = false;  // no thread of its own: every ask wakes at once
    std::function<void()> wake;
    std::chrono::steady_clock::duration gap{};
    std::chrono::steady_clock::time_point last{};
};

namespace {

void pace(const std::shared_ptr<WakePacer::State>& s) {
    std::unique_lock guard(s->lock);
    for (;;) {
        s->changed.wait(guard, [&] { return s->asked || s->stopped; });
        if (s->stopped) return;
        if (s->changed.wait_until(guard, s->last + s->gap, [&] { return s->stopped; })) return;
        s->asked = false;
        s->last = std::chrono::steady_clock::now();
        guard.unlock();
        s->wake();
        guard.lock();
    }
}

}  // namespace

WakePacer::WakePacer(std::function<void()> wake, double gap) : state_(std::make_shared<State>()) {
    state_->wake = std::move(wake);
    state_->gap = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(gap));
    if (!state_->wake) state_->stopped = true;
    else if (!start_named_thread("plugin wakes", [s = state_] { pace(s); })) state_->direct = true;
}

WakePacer::~WakePacer() {
    {
        std::lock_guard guard(state_->lock);
        state_->stopped = true;
    }
    state_->changed.notify_all();
}

std::function<void()> WakePacer::poker() const {
    return [s = state_] {
        std::unique_lock guard(s->lock);
        if (s->stopped) return;
        if (s->direct) {
            guard.unlock();
            s->wake();
            return;
        }
        s->asked = true;
        guard.unlock();
        s->changed.notify_one();
    };
}

}  // namespace tavrik
