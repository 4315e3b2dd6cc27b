#pragma once
// libsodium is set up once, on first use.

#include <sodium.h>

namespace tavrik {

// Whether libsodium could be set up.
inline bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace tavrik
