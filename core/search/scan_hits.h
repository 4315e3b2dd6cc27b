#pragma once
// A query's hits answered from a corpus just read, before the window takes it in: the reading
// worker checks the entries it holds, so the palette has hits to show while the corpus goes
// into the index and the links are counted; and then the whole answer, ranked with the link
// counts once they are known.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/search/search_chunks.h"
#include "core/search/search_index.h"
#include "core/search/entry_score.h"
#include "core/search/search_query.h"
#include "core/search/snippets.h"
#include "core/vault/path_compare.h"

namespace tavrik {

// Entries checked on each thread between two looks at stop().
inline constexpr std::size_t kScanHitsPart = 256;

struct ScanHits {
    SearchResults hits;
    // The line of each hit's first snippet (0 for none), counted in the text it was found in:
    // the index may not hold that text yet.
    std::vector<std::uint32_t> lines;
};

using ScanEntries = std::span<const std::pair<std::string, SearchEntry>>;

// The best `limit` hits among the first of a scan's entries, in the search's order (score, then
// path), scored as the search scores them without link counts: the entries are checked in
// order, a part of kScanHitsPart on each of up to `processors` threads at a time, until at
// least `limit` hits are found or every entry was checked. Tag filters read the tags from the
// texts. None when stop() says so between parts (a new key, the search closed); a query of
// neither terms nor filters gives no hits.
std::optional<ScanHits> scan_first_hits(ScanEntries entries, std::string_view query,
                                        const std::optional<std::string>& vault_root, std::size_t limit,
                                        std::size_t processors, const std::function<bool()>& stop);

// A hit among a scan's entries: its score without the link points, and its place.
struct ScanMatch {
    std::uint64_t score = 0;
    std::uint64_t matches = 0;
    std::size_t at = 0;
};

// Every entry of the scan checked against the query, in rounds of a part on each of up to
// `processors` threads; `between()` runs after each round (to let go of the pages read). The
// hits in the entries' order; none when stop() says so between rounds.
std::optional<std::vector<ScanMatch>> match_scan_entries(ScanEntries entries, const SearchQuery& query,
                                                         const std::optional<std::string>& vault_root,
                                                         std::size_t processors, const std::function<bool()>& stop,
                                                         const std::function<void()>& between = {});

// Each match's link points added from `counts`, for the note name `stem_of(match)` gives, a
// share of the matches on each of up to `processors` threads.
template <typename StemOf>
void add_link_points(std::span<ScanMatch> matches, const LinkCounts& counts, std::size_t processors,
                     const StemOf& stem_of) {
    constexpr std::size_t kPart = 4096;
    const std::size_t parts = (matches.size() + kPart - 1) / kPart;
    run_search_chunks(parts, std::clamp<std::size_t>(processors, 1, kScanThreads), [&](std::size_t p) {
        const std::size_t end = std::min(matches.size(), (p + 1) * kPart);
        for (std::size_t i = p * kPart; i < end; ++i)
            matches[i].score += link_score(link_count_in(counts, stem_of(matches[i])));
    });
}

// The first `limit` of the matches in the search's order, score then `path_of(match)`, at
// their front; how many those are.
template <typename PathOf>
std::size_t order_best_matches(std::vector<ScanMatch>& found, std::size_t limit, const PathOf& path_of) {
    const std::size_t head = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(head), found.end(),
                      [&](const ScanMatch& x, const ScanMatch& y) {
                          if (x.score != y.score) return x.score > y.score;
                          return path_less(path_of(x), path_of(y));
                      });
    return head;
}

// The best `limit` of the matches once each note's link points are added from `counts`, in
// the search's order, with their snippets and lines: what the index answers for the query over
// the same entries and counts.
ScanHits rank_scan_matches(ScanEntries entries, const SearchQuery& query, std::vector<ScanMatch> matches,
                           const LinkCounts& counts, std::size_t limit, std::size_t processors);

// The hits of `best` (matches among `entries`, in the search's order already), with their
// snippets and lines; their matches counted in full, as the index's answer counts those it shows.
ScanHits scan_hits_of(ScanEntries entries, const SearchQuery& query, std::span<const ScanMatch> best);

}  // namespace tavrik
