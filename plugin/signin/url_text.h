#pragma once
// URL pieces: percent-encoding of components, query pairs, and base64url without padding.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavrik::url {

// Letters, digits and - . _ ~ stay; every other byte becomes %XX (upper-case hex).
std::string percent_encode(std::string_view text);
// "+" is a space, %XX a byte (either case); none for a broken escape or bytes that aren't UTF-8.
std::optional<std::string> percent_decode(std::string_view text);
// Cut at the first "=" (no "=": the whole text is the key), both halves decoded.
std::optional<std::pair<std::string, std::string>> parse_query_pair(std::string_view text);
// RFC 4648's URL-safe alphabet, no "=" at the end.
std::string base64url_encode(std::string_view bytes);
// That many bytes from the system's secure random source, base64url-encoded.
std::string random_token(std::size_t bytes);

}  // namespace tavrik::url
