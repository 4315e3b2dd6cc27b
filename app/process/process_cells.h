#pragma once
// Process-wide values set at most once: the first value set stays; reading an unset cell
// gives none. Any thread may set or read them.

#include <mutex>
#include <optional>
#include <string>

#include "app/process/timing_seam.h"

namespace tavrik {

template <typename T>
class SetOnce {
public:
    // False when a value was set already (it stays).
    bool set(T value) {
        std::lock_guard guard(lock_);
        if (value_) return false;
        value_ = std::move(value);
        return true;
    }
    std::optional<T> get() const {
        std::lock_guard guard(lock_);
        return value_;
    }
    void reset_for_tests() {
        std::lock_guard guard(lock_);
        value_.reset();
    }

private:
    mutable std::mutex lock_;
    std::optional<T> value_;
};

// The window was made see-through at start; the clear colour reads it.
SetOnce<bool>& see_through_flag();
// "{adapter} ({backend})", for the performance pages.
SetOnce<std::string>& renderer_label();
// When the creation hook finished building the application.
SetOnce<TimingClock::time_point>& app_built_instant();
// When the quit sequence ended.
SetOnce<TimingClock::time_point>& quit_instant();

}  // namespace tavrik
