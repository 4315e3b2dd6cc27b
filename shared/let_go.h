#pragma once
// Lets go of a large value on a thread of its own: a large vault's leftovers (a path for every
// note, a text for every palette row) take many milliseconds to free, too long for a frame.
// When no thread can be started, the value is freed here.

#include <memory>
#include <new>
#include <utility>

#include "shared/thread_start.h"

namespace tavrik {

template <typename T>
void let_go_off_thread(T held) {
    try {
        auto gone = std::make_shared<T>(std::move(held));
        (void)try_start_detached(FaultSite::let_go, [gone]() mutable { gone.reset(); });
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace tavrik
