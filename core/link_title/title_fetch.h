#pragma once
// The text of a fetched page: its bytes decoded to UTF-8 by the charset the answer or the page
// names.

#include <string>
#include <string_view>

namespace tavrik {

// The body as UTF-8: the charset of the Content-Type, else of a meta tag near the top, else
// UTF-8 with invalid sequences replaced.
std::string decode_page_body(std::string_view body, std::string_view content_type);

}  // namespace tavrik
