#pragma once
// The title of a fetched web page for a pasted link: the title element or the "og:title" and
// "twitter:title" meta tags, cleaned of character references and extra blanks, with the
// site's name taken off either end; and the Markdown link written from it.

#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// Never empty when given; at most 200 characters and "…".
std::optional<std::string> page_title(std::string_view html, std::string_view host);

// "[title](target)", or "[title](<target>)" when the target needs it.
std::string markdown_link(std::string_view title, std::string_view target);

// The undecoded "content" of the first meta tag whose "name" or "property" is wanted.
std::optional<std::string> meta_content(std::string_view html, std::string_view wanted);

std::string decode_entities(std::string_view text);

// The words joined by single spaces, blanks being any Unicode white space.
std::string collapse_whitespace(std::string_view text);

}  // namespace tavrik
