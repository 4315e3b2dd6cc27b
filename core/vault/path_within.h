#pragma once
// Whether a vault path is a folder itself or lies inside it.

#include <string_view>

namespace tavrik {

// Both vault paths normalise, and path equals folder or continues it with "/".
bool is_at_or_under(std::string_view path, std::string_view folder);

}  // namespace tavrik
