#pragma once
// The methods the engine writes in Rune itself: those that call a script's closures (map,
// filter, sort_by, ...), so the closures run in the virtual machine's one loop.

#include <string_view>

namespace tavrik::script {

std::string_view prelude_source();

}  // namespace tavrik::script
