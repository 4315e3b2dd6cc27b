#pragma once
// Shift alone held, for tests that press keys and click with it.

#include "ui/kit/gui/key.h"

namespace tavrik::test_keys {

inline Modifiers shift_only() {
    Modifiers m;
    m.shift = true;
    return m;
}

}  // namespace tavrik::test_keys
