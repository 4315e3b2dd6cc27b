#pragma once
// The trigram prefilter over the search entries, for the tests and the benchmark.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/search_index.h"
#include "core/markdown/search_filter.h"

namespace tavrik {

// Adds to `out` the paths of the entries whose trigram bits allow the query: every entry for
// no query or one shorter than 3 bytes. A note holding the query always passes.
inline void search_candidates(const SearchIndex& search, std::optional<std::string_view> query, std::set<std::string>& out) {
    const bool everything = !query || query->size() < 3;
    const TrigramProbe probe = make_trigram_probe(everything ? std::vector<std::string>{} : std::vector<std::string>{std::string(*query)});
    for (const auto& [key, slot] : search.entries()) {
        if (everything || probe_passes(probe, slot.entry.filter.words)) out.insert(*slot.key);
    }
}

}  // namespace tavrik
