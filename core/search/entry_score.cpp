#include "core/search/entry_score.h"

#include <cmath>

namespace tavrik {

std::uint64_t link_score(std::uint32_t links) {
    const float root = std::sqrt(static_cast<float>(std::min<std::uint32_t>(links, 64)));
    return static_cast<std::uint64_t>(root) * 24;
}

std::optional<EntryScore> score_unlinked(const std::vector<std::string>& terms, const SearchEntry& entry) {
    return score_counting(terms, [] { return std::uint32_t{0}; }, entry, kScoredMatches);
}

std::optional<EntryScore> score_entry(const std::vector<std::string>& terms,
                                      const LinkCounts& link_counts,
                                      const SearchEntry& entry) {
    const auto links_of = [&] { return link_count_in(link_counts, entry.stem); };
    return score_counting(terms, links_of, entry, kCountedMatches);
}

}  // namespace tavrik
