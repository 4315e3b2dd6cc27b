#pragma once
// A place in a script's sources: which source and which bytes.

#include <cstdint>

namespace tavrik::script {

struct Span {
    std::uint32_t source = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

inline Span join(Span a, Span b) { return Span{a.source, a.start, b.end > a.end ? b.end : a.end}; }

}  // namespace tavrik::script
