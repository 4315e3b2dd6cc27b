#pragma once
// Percent-encoding of URL pieces: letters, digits, "-", ".", "_", "~" and the caller's kept
// characters stay; every other byte becomes %XX with upper-case hex digits.

#include <string>
#include <string_view>

namespace tavrik {

// `kept` lists further ASCII characters written as they are ("/:" keeps a path's separators
// and a drive colon).
std::string percent_encode(std::string_view text, std::string_view kept = {});

}  // namespace tavrik
