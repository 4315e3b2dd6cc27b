#pragma once
// Whether a text is one JSON value, as JavaScript's JSON.parse accepts it: RFC 8259 syntax, with
// any \u escape (a lone surrogate too, which JSON.stringify writes). Nesting is walked with a
// stack of its own, so depth costs no call stack.

#include <string_view>

namespace tavrik::crdt {

bool is_json_text(std::string_view text);

}  // namespace tavrik::crdt
