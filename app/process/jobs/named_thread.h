#pragma once
// Starting a detached worker under a thread name (at most 15 characters show).

#include <functional>

namespace tavrik {

// False when no thread could be had; `body` is then dropped without running, so whatever it
// holds (a channel's sender, say) lets go at once.
bool start_named_thread(const char* name, std::function<void()> body);

}  // namespace tavrik
