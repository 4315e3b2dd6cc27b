#pragma once
// Lets go of a large value on a thread of its own: a large vault's leftovers (a path for every
// note, a text for every palette row) take many milliseconds to free, too long for a frame.
// When no thread can be started, the value is freed here.

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace tavrik {

template <typename T>
void let_go_off_thread(T held) {
    auto gone = std::make_shared<T>(std::move(held));
    try {
        std::thread([gone]() mutable { gone.reset(); }).detach();
    } catch (const std::system_error&) {
    }
}

}  // namespace tavrik
