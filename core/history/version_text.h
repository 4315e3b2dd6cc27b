#pragma once
// The text two versions of a note are compared by: the front matter less the properties the
// saves fill themselves.

#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The text less the front-matter lines whose key (before the first ":", trimmed) is one of
// `keys`, ASCII case ignored; every other line, its own line ending included, stays.
std::string strip_front_matter_keys(std::string_view text, const std::vector<std::string>& keys);
// The same, as versions are kept and compared with the automatic properties' keys.
std::string split_front_matter(std::string_view text, const std::vector<std::string>& names);

}  // namespace tavrik
