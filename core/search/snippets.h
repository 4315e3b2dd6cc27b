#pragma once
// The lines shown under a search hit: up to two, each cut to its matches, with the matches'
// byte ranges to highlight.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/markdown/search_filter.h"
#include "core/search/search_index.h"

namespace tavrik {

struct Snippet {
    std::string text;  // part of one line, with "…" where it was cut
    std::vector<std::pair<std::uint64_t, std::uint64_t>> highlights;  // byte ranges in text
    std::uint64_t position = 0;  // of the occurrence that chose the line, in the note

    friend bool operator==(const Snippet&, const Snippet&) = default;
};

// A scored candidate is SearchHit<SearchEntry>; what callers get is SearchResult<Snippet>
// (path, flag, snippets, match count).
using ScoredNote = SearchHit<SearchEntry>;
using SearchResults = std::vector<SearchResult<Snippet>>;

std::vector<Snippet> make_snippets(const SearchEntry& entry, const std::vector<std::string>& terms);

}  // namespace tavrik
