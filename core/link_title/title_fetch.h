#pragma once
// Fetching a pasted web address for its title: http and https only, a bounded number of
// redirects, a bounded number of bytes read, a time limit; the body decoded to UTF-8 by the
// charset the response or the page names.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct TitleFetchLimits {
    long max_redirects = 5;
    std::size_t max_bytes = 1 << 20;  // the title is near the top; the rest is never read
    std::chrono::milliseconds timeout{10000};
};

struct FetchedPage {
    std::string html;  // UTF-8
    std::string host;  // of the address finally read, after redirects
};

Result<FetchedPage> fetch_page(std::string_view url, const TitleFetchLimits& limits = {});

// The page's title through page_title; none when the page offers none.
Result<std::optional<std::string>> fetch_link_title(std::string_view url,
                                                    const TitleFetchLimits& limits = {});

// The body as UTF-8: the charset of the Content-Type, else of a meta tag near the top, else
// UTF-8 with invalid sequences replaced.
std::string decode_page_body(std::string_view body, std::string_view content_type);

}  // namespace tavrik
