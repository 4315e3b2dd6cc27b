#pragma once
// Widget ids: the toolkit's 32-bit ids, derived from texts and parent ids the same way
// everywhere so that state kept under an id is found again next frame.

#include <cstdint>
#include <string_view>

namespace tavrik {

using Id = std::uint32_t;

// An id made from a text alone, independent of where it is asked for.
Id make_id(std::string_view text);
// A child id made from a parent id and a word ("open", "focus", ...).
Id id_with(Id parent, std::string_view word);
Id id_with(Id parent, std::uint64_t index);

}  // namespace tavrik
