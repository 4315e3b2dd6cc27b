#pragma once
// A note's rank for a query's terms: points for a term in its name, on a heading and in its
// text, and for the notes linking to it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/search/search_index.h"
#include "core/search/term_counts.h"

namespace tavrik {

// A note's rank for the terms and how often they occur in its text (each counted up to 50
// times); none when a term is in neither its text nor its stem.
struct EntryScore {
    std::uint64_t score = 0;
    std::uint64_t matches = 0;
};
std::optional<EntryScore> score_entry(const std::vector<std::string>& terms,
                                      const LinkCounts& link_counts,
                                      const SearchEntry& entry);
// The points a note's score gets for the notes linking to it.
std::uint64_t link_score(std::uint32_t links);
// score_entry's score without the link points (link_score of the note's count adds them), its
// matches counted only as far as the score reads them.
std::optional<EntryScore> score_unlinked(const std::vector<std::string>& terms, const SearchEntry& entry);

// Each term's occurrences counted for a note's matches; its score counts up to 8 of them, the
// heading bonus looks at the first 4.
inline constexpr int kCountedMatches = 50;
inline constexpr int kScoredMatches = 8;

// score_entry with each term counted up to `most` times: the score is the same from
// kScoredMatches on, the matches counted are fewer. links_of() gives the entry's link count,
// asked only of a hit. The path is not taken, so that the threads scoring a query never touch
// its count.
template <typename LinksOf>
std::optional<EntryScore> score_counting(const std::vector<std::string>& terms, const LinksOf& links_of,
                                         const SearchEntry& entry, int most) {
    std::uint64_t score = 0;
    std::uint64_t matches = 0;
    // A query has a few terms: counted on the stack, all in one pass where they can be.
    constexpr std::size_t kHeld = 8;
    TermCount held[kHeld];
    std::vector<TermCount> more;
    std::span<TermCount> counts(held, std::min(terms.size(), kHeld));
    if (terms.size() > kHeld) {
        more.resize(terms.size());
        counts = more;
    }
    count_terms(entry.text, terms, most, counts);
    for (std::size_t k = 0; k < terms.size(); ++k) {
        const std::string& t = terms[k];
        const std::uint64_t count = counts[k].count;
        const bool in_stem = entry.stem.find(t) != std::string::npos;
        if (count == 0 && !in_stem) return std::nullopt;
        const std::uint64_t name_bonus = entry.stem == t ? 4000 : in_stem ? 800 : 0;
        score += name_bonus + (counts[k].heading ? 200 : 0) + 4 * std::min<std::uint64_t>(count, 8);
        matches += count;
    }
    score += link_score(links_of());
    return EntryScore{score, matches};
}

}  // namespace tavrik
