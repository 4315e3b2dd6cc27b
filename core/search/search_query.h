#pragma once
// The search query language: words, quoted phrases, "#tag", "tag:", "path:", "-exclusions"
// and "/regular expressions/", and the checks a note's entry meets for each filter.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/search/search_index.h"

namespace re2 {
class RE2;
}

namespace tavrik {

struct VaultIndex;

struct QueryFilter {
    struct Path {
        std::string text;  // full Unicode lower-casing
    };
    struct Tag {
        std::string text;  // ASCII lower-casing
    };
    struct Exclude {
        std::string text;  // ASCII lower-casing
    };
    struct Pattern {
        std::shared_ptr<const re2::RE2> regex;
    };
    std::variant<Path, Tag, Exclude, Pattern> value;
};

struct SearchQuery {
    std::vector<std::string> terms;  // ASCII lower-cased; a phrase keeps its spaces
    std::vector<QueryFilter> filters;
};

SearchQuery parse_query(std::string_view text);

// Whether the entry's trigram bits allow every trigram of `order`, a probe's hashes
// (make_trigram_probe) that the check puts in the order that turns notes away soonest.
bool might_contain_terms(std::span<std::uint32_t> order, const SearchEntry& entry);
// `tags`, when given, are the note's tags as the note index holds them; otherwise a tag
// filter extracts them from the text.
bool filter_matches(const QueryFilter& filter, const std::string& key,
                    const std::optional<std::string>& vault_root, const SearchEntry& entry,
                    const std::vector<std::string>* tags = nullptr);
// The note index's tags for the note when its entry was built from the same file (same time
// and size) and not from an open editor; none otherwise.
const std::vector<std::string>* indexed_tags(const VaultIndex* notes, std::string_view path,
                                             const SearchEntry& entry);

}  // namespace tavrik
