#pragma once
// HTML5 named character references, as CommonMark resolves them.

#include <optional>
#include <string_view>

namespace tavrik::commonmark {

// The decoded text of "&name;" (name without "&" and ";"), or none for an unknown name.
std::optional<std::string_view> lookup_entity(std::string_view name);

}  // namespace tavrik::commonmark
