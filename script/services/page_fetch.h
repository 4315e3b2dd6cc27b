#pragma once
// The application's own fetches through the plugins' agent and its guard: a pasted link's
// page for its title, and a picture from one of a few named hosts. No site check, no account,
// no log line; every failure is one text for the caller.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/services/http_request.h"
#include "shared/result.h"

namespace tavrik::script {

inline constexpr std::size_t PAGE_READ_LIMIT = 524'288;
inline constexpr std::size_t IMAGE_READ_LIMIT = 4'194'304;

// The limits of one page fetch: the agent's, with the body read to PAGE_READ_LIMIT.
HttpLimits page_limits();
// The same with the body read to IMAGE_READ_LIMIT.
HttpLimits image_limits();

// Follows at most five redirects, never to this computer or the local network, reads at
// most the limit's bytes of an HTML page and gives its title; none for a page without one
// or of another kind.
Result<std::optional<std::string>> fetch_page(std::string_view url, const HttpLimits& limits = page_limits());

// One https GET, no redirects, to a host byte for byte in `hosts`: at most the limit's bytes.
Result<std::string> fetch_image(std::string_view url, const std::vector<std::string>& hosts,
                                const HttpLimits& limits = image_limits());

}  // namespace tavrik::script
