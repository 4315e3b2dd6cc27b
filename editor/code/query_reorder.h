#pragma once
// Reversing a highlights query's top-level items, so that the pattern written last in the
// published query is the first to capture a node (the highlighter gives a node to its first
// pattern).

#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Each item: one top-level pattern with what follows it up to the next pattern, trimmed. Text
// before the first pattern is dropped.
std::vector<std::string> query_items(std::string_view query);

// The items in reverse order, joined with "\n".
std::string reorder_query(std::string_view query);

}  // namespace tavrik
