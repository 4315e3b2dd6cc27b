#pragma once
// Helpers shared by the CommonMark test files.

#include <cstddef>
#include <string>

#include "core/commonmark/event.h"

namespace tavrik::commonmark::test {

// Every extension on.
inline Options all() {
    return Options{true, true, true, true, true, true};
}

// `s` written `n` times over.
inline std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace tavrik::commonmark::test
