#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// A link reference label as matched: words joined by single spaces, fully lower-cased.
std::string normalize_label(std::string_view text);

}  // namespace tavrik
