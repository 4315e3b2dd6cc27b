#pragma once
// Whether a name stored in an archive is one safe relative path.

#include <string_view>

namespace tavrik {

// Not empty, valid UTF-8, no ":" and no "\", and no "/"-separated step empty, "." or "..".
bool is_safe_entry_path(std::string_view name);

}  // namespace tavrik
