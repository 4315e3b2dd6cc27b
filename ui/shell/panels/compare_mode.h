#pragma once
// What the version compare window shows, kept by its caller across frames.

#include <cstdint>

namespace tavrik {

// The version before against this one; this one against the note now; the version's whole text.
enum class CompareMode : std::uint8_t { AgainstBefore = 0, AgainstNow = 1, Alone = 2 };

}  // namespace tavrik
