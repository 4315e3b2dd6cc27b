#include "core/search/scan_hits.h"

#include <algorithm>
#include <vector>

#include "core/markdown/search_filter.h"
#include "core/search/search_chunks.h"
#include "core/vault/path_compare.h"

namespace tavrik {

namespace {

// The hits among entries [begin, end), scored without link points.
void match_part(ScanEntries entries, const SearchQuery& q, const TrigramProbe& probe,
                const std::optional<std::string>& vault_root, std::size_t begin, std::size_t end,
                std::vector<ScanMatch>& out) {
    std::vector<std::uint32_t> order = probe.hashes;
    for (std::size_t i = begin; i < end; ++i) {
        const auto& path = entries[i].first;
        const auto& entry = entries[i].second;
        if (!might_contain_terms(order, entry)) continue;
        if (!q.filters.empty()) {
            const std::string key = path_key(path);
            const bool passes = std::all_of(q.filters.begin(), q.filters.end(), [&](const QueryFilter& f) {
                return filter_matches(f, key, vault_root, entry);
            });
            if (!passes) continue;
        }
        if (auto s = score_unlinked(q.terms, entry)) out.push_back({s->score, s->matches, i});
    }
}

// Entries [next, next + round) checked a part a thread at a time, their hits added in order.
void match_round(ScanEntries entries, const SearchQuery& q, const TrigramProbe& probe,
                 const std::optional<std::string>& vault_root, std::size_t next, std::size_t round,
                 std::size_t threads, std::vector<ScanMatch>& found) {
    const std::size_t parts = (round + kScanHitsPart - 1) / kScanHitsPart;
    std::vector<std::vector<ScanMatch>> part_found(parts);
    run_search_chunks(parts, std::min(parts, threads), [&](std::size_t p) {
        const std::size_t begin = next + p * kScanHitsPart;
        match_part(entries, q, probe, vault_root, begin, std::min(next + round, begin + kScanHitsPart), part_found[p]);
    });
    for (const auto& part : part_found) found.insert(found.end(), part.begin(), part.end());
}

// The first `limit` of the matches in the search's order at their front.
std::size_t order_best(ScanEntries entries, std::vector<ScanMatch>& found, std::size_t limit) {
    return order_best_matches(found, limit, [&](const ScanMatch& m) -> const std::string& { return entries[m.at].first; });
}

// The hits of the first `head` matches, with their snippets and lines; their matches counted
// in full, as the index's answer counts those it shows.
ScanHits hits_of(ScanEntries entries, const SearchQuery& q, std::span<const ScanMatch> best) {
    static const LinkCounts kNoLinks;
    std::vector<ScoredNote> top;
    top.reserve(best.size());
    for (const ScanMatch& m : best) {
        const auto& [path, entry] = entries[m.at];
        const std::optional<EntryScore> counted = score_entry(q.terms, kNoLinks, entry);
        // Lent, not shared: the scan outlives the list.
        top.push_back(ScoredNote{SharedPath(SharedPath(), &path), m.score, counted ? counted->matches : m.matches,
                                 &entry});
    }
    if (top.empty()) return ScanHits{};
    ScanHits out;
    out.hits = build_search_results(top, q.terms, top.size(), [](const SearchEntry& e, const std::vector<std::string>& terms) {
        return make_snippets(e, terms);
    });
    for (std::size_t i = 0; i < out.hits.size(); ++i) {
        const std::string_view text = top[i].entry->text;
        const auto& snippets = out.hits[i].snippets;
        const std::size_t end = snippets.empty() ? 0 : std::min<std::size_t>(snippets.front().position, text.size());
        out.lines.push_back(static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n')));
    }
    return out;
}

}  // namespace

ScanHits scan_hits_of(ScanEntries entries, const SearchQuery& query, std::span<const ScanMatch> best) {
    return hits_of(entries, query, best);
}

std::optional<ScanHits> scan_first_hits(ScanEntries entries, std::string_view query,
                                        const std::optional<std::string>& vault_root, std::size_t limit,
                                        std::size_t processors, const std::function<bool()>& stop) {
    const SearchQuery q = parse_query(query);
    if ((q.terms.empty() && q.filters.empty()) || limit == 0) return ScanHits{};
    const TrigramProbe probe = make_trigram_probe(q.terms);
    const std::size_t threads = std::clamp<std::size_t>(processors, 1, kScanThreads);
    std::vector<ScanMatch> found;
    for (std::size_t next = 0; next < entries.size() && found.size() < limit;) {
        if (stop && stop()) return std::nullopt;
        const std::size_t round = std::min(entries.size() - next, threads * kScanHitsPart);
        match_round(entries, q, probe, vault_root, next, round, threads, found);
        next += round;
    }
    const std::size_t head = order_best(entries, found, limit);
    return hits_of(entries, q, std::span(found).first(head));
}

std::optional<std::vector<ScanMatch>> match_scan_entries(ScanEntries entries, const SearchQuery& query,
                                                         const std::optional<std::string>& vault_root,
                                                         std::size_t processors, const std::function<bool()>& stop,
                                                         const std::function<void()>& between) {
    std::vector<ScanMatch> found;
    if (query.terms.empty() && query.filters.empty()) return found;
    const TrigramProbe probe = make_trigram_probe(query.terms);
    const std::size_t threads = std::clamp<std::size_t>(processors, 1, kScanThreads);
    for (std::size_t next = 0; next < entries.size();) {
        if (stop && stop()) return std::nullopt;
        const std::size_t round = std::min(entries.size() - next, threads * kScanHitsPart);
        match_round(entries, query, probe, vault_root, next, round, threads, found);
        next += round;
        if (between) between();
    }
    return found;
}

ScanHits rank_scan_matches(ScanEntries entries, const SearchQuery& query, std::vector<ScanMatch> matches,
                           const LinkCounts& counts, std::size_t limit, std::size_t processors) {
    add_link_points(matches, counts, processors,
                    [&](const ScanMatch& m) -> const std::string& { return entries[m.at].second.stem; });
    const std::size_t head = order_best(entries, matches, limit);
    return hits_of(entries, query, std::span(matches).first(head));
}

}  // namespace tavrik
