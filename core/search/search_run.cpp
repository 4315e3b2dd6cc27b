#include "core/search/search_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <span>
#include <thread>

#include "core/markdown/search_filter.h"
#include "core/search/entry_score.h"
#include "core/search/search_chunks.h"
#include "core/vault/path_compare.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_scan.h"
#include "fs/paged_file.h"

namespace tavrik {

SearchResults search_vault(SearchIndex& index, const std::optional<std::string>& vault_root,
                           std::string_view query, std::size_t limit, const VaultIndex* notes) {
    return search_vault_on(index, vault_root, query, limit, logical_processors(), notes);
}

SearchRun start_search_run(std::string_view query, std::optional<std::string> vault_root, std::size_t limit,
                           const VaultIndex* notes) {
    SearchRun run;
    run.query = parse_query(query);
    run.vault_root = std::move(vault_root);
    run.limit = limit;
    run.notes = notes;
    run.done = run.query.terms.empty() && run.query.filters.empty();
    return run;
}

namespace {

// Entries of a query over every entry taken per thread for one step.
constexpr std::size_t kRunBatchPerThread = 128;

// Score order: higher first; equal scores by path order, which sets every slot apart.
bool ranked_before(const SearchRun::Ranked& x, const SearchRun::Ranked& y) {
    if (x.score != y.score) return x.score > y.score;
    return path_less(x.path, y.path);
}

bool path_before(const SearchRun::Ranked& x, const SearchRun::Ranked& y) {
    return path_less(x.path, y.path);
}

// The same order for hits taken in path order: equal scores by their place among the candidates.
bool placed_before(const SearchRun::Ranked& x, const SearchRun::Ranked& y) {
    if (x.score != y.score) return x.score > y.score;
    return x.place < y.place;
}

// Puts the first `limit` of hits listed in candidate order at their front, in ranked order.
// Candidates come in the entries' map order, which among equal scores is mostly path order
// already: hits are put in score order keeping that order among equal scores, and a run of
// equal scores is sorted by path only when it is out of order, so most hits are compared by
// path once rather than at every step of a sort. `placed`: the hits are in path order, so that
// order among equal scores is theirs already.
void order_head(std::vector<SearchRun::Ranked>& hits, std::size_t limit, bool placed) {
    const std::size_t head = std::min(limit, hits.size());
    if (head == 0) return;
    if (placed) {
        // Every hit has its own place: the order is whole, and a plain sort of the head gives it.
        const auto head_end = hits.begin() + static_cast<std::ptrdiff_t>(head);
        if (head < hits.size()) std::nth_element(hits.begin(), head_end, hits.end(), placed_before);
        std::sort(hits.begin(), head_end, placed_before);
        return;
    }
    const auto by_score = [](const SearchRun::Ranked& x, const SearchRun::Ranked& y) { return x.score > y.score; };
    auto end = hits.end();
    if (hits.size() > limit) {
        // Those scoring below the limit-th best score are in no head.
        std::vector<std::uint64_t> scores;
        scores.reserve(hits.size());
        for (const SearchRun::Ranked& h : hits) scores.push_back(h.score);
        const auto nth = scores.begin() + static_cast<std::ptrdiff_t>(limit - 1);
        std::nth_element(scores.begin(), nth, scores.end(), std::greater<>());
        const std::uint64_t least = *nth;
        end = std::stable_partition(hits.begin(), hits.end(), [least](const SearchRun::Ranked& h) { return h.score >= least; });
    }
    if (!std::is_sorted(hits.begin(), end, by_score)) std::stable_sort(hits.begin(), end, by_score);
    const auto head_end = hits.begin() + static_cast<std::ptrdiff_t>(head);
    for (auto group = hits.begin(); group < head_end;) {
        const std::uint64_t score = group->score;
        const auto next = std::find_if(group + 1, end, [score](const SearchRun::Ranked& h) { return h.score != score; });
        if (next - group > 1 && !std::is_sorted(group, next, path_before))
            std::partial_sort(group, std::min(next, head_end), next, path_before);
        group = next;
    }
}

// The first `limit` of runs that are each in ranked order (`before`): a pick is one look at the
// head of each run, where sorting them all together compared each with the kept ones.
template <typename Before>
std::vector<SearchRun::Ranked> merge_runs(std::vector<std::span<const SearchRun::Ranked>>& runs, std::size_t limit,
                                          Before before) {
    std::vector<SearchRun::Ranked> merged;
    std::size_t total = 0;
    for (const auto& r : runs) total += r.size();
    merged.reserve(std::min(limit, total));
    // A heap of the runs by their heads, the best on top.
    const auto later = [before](std::span<const SearchRun::Ranked> x, std::span<const SearchRun::Ranked> y) {
        return before(y.front(), x.front());
    };
    std::make_heap(runs.begin(), runs.end(), later);
    while (merged.size() < limit && !runs.empty()) {
        std::pop_heap(runs.begin(), runs.end(), later);
        std::span<const SearchRun::Ranked>& best = runs.back();
        merged.push_back(best.front());
        best = best.subspan(1);
        if (best.empty()) {
            runs.pop_back();
        } else {
            std::push_heap(runs.begin(), runs.end(), later);
        }
    }
    return merged;
}

// The same for non-empty runs in candidate order, where the best hits tend to lie together:
// once the first runs hold `limit` hits, a later run whose first hit ranks after the limit-th
// best of those has none to give, and is passed over with one comparison.
template <typename Before>
std::vector<SearchRun::Ranked> merge_ranked(std::vector<std::span<const SearchRun::Ranked>>& runs,
                                            std::size_t limit, Before before) {
    if (limit == 0) return {};
    // The runs were put in order on other threads: what their first picks compare is fetched
    // into this one's cache all at once rather than one miss at a time.
    for (const auto& r : runs) {
        __builtin_prefetch(r.data());
        __builtin_prefetch(r.data() + 1);
    }
    for (const auto& r : runs) __builtin_prefetch(r.front().path.data());
    std::size_t lead = 0;
    std::size_t held = 0;
    while (lead < runs.size() && held < limit) held += runs[lead++].size();
    if (held < limit || lead == runs.size()) return merge_runs(runs, limit, before);
    std::vector<std::span<const SearchRun::Ranked>> first(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(lead));
    const std::vector<SearchRun::Ranked> bound = merge_runs(first, limit, before);
    std::vector<std::span<const SearchRun::Ranked>> rest{std::span<const SearchRun::Ranked>(bound)};
    for (std::size_t r = lead; r < runs.size(); ++r) {
        if (before(runs[r].front(), bound.back())) rest.push_back(runs[r]);
    }
    return merge_runs(rest, limit, before);
}

// The candidates as search_vault picks them: the cached hits when the query only narrows the
// cached one, else every entry.
void begin_run(SearchIndex& index, SearchRun& run) {
    run.started = true;
    run.stamp = index.stamp();
    run.narrowed = false;
    run.candidates.clear();
    run.next = 0;
    run.best.clear();
    run.hits.clear();
    run.passed_probe.reset();
    run.filters_asked.reset();
    run.taken = 0;
    run.hits_in_path_order = true;
    run.path_order_known = false;
    const SearchQuery& q = run.query;
    const auto& cached = index.cached_result();
    if (cached && q.filters.empty() && !cached->terms.empty()) {
        const bool narrows =
            std::all_of(cached->terms.begin(), cached->terms.end(), [&](const std::string& old) {
                return std::any_of(q.terms.begin(), q.terms.end(), [&](const std::string& t) {
                    return t.find(old) != std::string::npos;
                });
            });
        if (narrows && index.cached_slots()) {
            run.narrowed = true;
            run.candidates = *index.cached_slots();
            run.passed_probe = make_trigram_probe(cached->terms);
            // Hits among hits kept in path order come in path order.
            run.path_order_known = index.cached_slots_in_path_order();
        } else if (narrows && index.cached_paths_listed()) {
            run.narrowed = true;
            for (const SharedPath& path : cached->paths) {
                auto it = index.entries().find(path_key(*path));
                if (it == index.entries().end()) {
                    run.narrowed = false;
                    run.candidates.clear();
                    break;
                }
                run.candidates.push_back(&it->second);
            }
        }
    }
    if (!run.narrowed) run.walk = index.entries().begin();
}

// A query over every entry answered at once: the index's list of its slots, walked by index.
void take_every_slot(SearchIndex& index, SearchRun& run) {
    run.narrowed = true;
    const std::span<const SearchIndex::Slot* const> slots = index.all_slots();
    run.candidates.assign(slots.begin(), slots.end());
}

// The query's trigram probe. Listed candidates that are the cached hits each passed the cached
// query's probe: only the trigrams beyond those are tested again.
TrigramProbe run_probe(const SearchRun& run) {
    TrigramProbe probe = make_trigram_probe(run.query.terms);
    if (!run.passed_probe) return probe;
    std::vector<std::uint32_t> left;
    std::set_difference(probe.hashes.begin(), probe.hashes.end(), run.passed_probe->hashes.begin(),
                        run.passed_probe->hashes.end(), std::back_inserter(left));
    probe.hashes = std::move(left);
    return probe;
}

// How far ahead of the slot being checked its chunk fetches slots, and their filters.
constexpr std::size_t kSlotsFetchedAhead = 8;
constexpr std::size_t kFiltersFetchedAhead = 4;
// A chunk's entries are taken a window at a time: the filters of the window first, then the
// texts of those that passed, each fetched a few ahead of its scan.
constexpr std::size_t kFilterWindow = 64;
constexpr std::size_t kTextsFetchedAhead = 2;
constexpr std::size_t kTextLinesFetched = 8;

// What the scan of an entry that passed its filter reads: every line of its slot (the text's
// place, the stem, the kept link count), its path object for ranking, and the first lines of
// its text, which the processor's own fetching follows once the scan reads on.
void prefetch_passed(const SearchIndex::Slot* slot) {
    const char* at = reinterpret_cast<const char*>(slot);
    for (std::size_t line = 0; line < sizeof(SearchIndex::Slot); line += 64) __builtin_prefetch(at + line);
    __builtin_prefetch(slot->key.get());
    const std::string_view text = slot->entry.text;
    for (std::size_t byte = 0; byte < text.size() && byte < kTextLinesFetched * 64; byte += 64) __builtin_prefetch(text.data() + byte);
}

// Checks and scores one batch of candidates into the run's chunks; `probe` is run_probe(run).
void score_batch(const SearchIndex& index, SearchRun& run, std::span<const SearchIndex::Slot* const> pool,
                 std::size_t processors, const TrigramProbe& probe, WhenPoolBusy busy) {
    const SearchQuery& q = run.query;
    const auto sizes = search_chunks(pool.size(), processors, kLeastScoredChunk);
    // Every chunk is as long as the first; the last may be shorter.
    const std::size_t chunk_length = sizes.empty() ? 1 : sizes.front();
    std::vector<std::vector<SearchRun::Ranked>> chunk_hits(sizes.size());
    std::vector<std::vector<const SearchIndex::Slot*>> chunk_found(sizes.size());  // in candidate order
    std::vector<std::exception_ptr> faults(sizes.size());
    std::vector<char> chunk_in_path_order(sizes.size(), 0);
    const bool order_known = run.path_order_known;
    const std::uint64_t first_place = run.taken;
    const auto score_chunk = [&](std::size_t c) {
        try {
            // Filled here and moved in at the end: the chunks' lists lie side by side, and a
            // push to one would take the cache line from the threads filling its neighbours.
            std::vector<SearchRun::Ranked> out;
            const auto part = pool.subspan(c * chunk_length, sizes[c]);
            // Listed candidates are mostly hits, walked entries mostly not.
            if (run.narrowed) out.reserve(part.size());
            std::vector<std::uint32_t> order = probe.hashes;
            for (std::size_t window = 0; window < part.size(); window += kFilterWindow) {
                const std::size_t window_end = std::min(part.size(), window + kFilterWindow);
                const SearchIndex::Slot* passed[kFilterWindow];
                std::size_t passed_at[kFilterWindow];
                std::size_t passed_count = 0;
                for (std::size_t i = window; i < window_end; ++i) {
                    // Each look is a miss or two into a large corpus: the slots a few ahead, and
                    // the filter word the first trigram reads in the slot nearer still, are
                    // fetched meanwhile.
                    if (i + kSlotsFetchedAhead < part.size()) __builtin_prefetch(part[i + kSlotsFetchedAhead]);
                    if (i + kFiltersFetchedAhead < part.size() && !order.empty()) {
                        const std::span<const std::uint64_t> ahead = part[i + kFiltersFetchedAhead]->entry.filter.bits();
                        if (!ahead.empty()) __builtin_prefetch(&ahead[(order.front() >> 14) & (ahead.size() - 1)]);
                    }
                    if (order.empty() || might_contain_terms(order, part[i]->entry)) {
                        passed_at[passed_count] = i;
                        passed[passed_count++] = part[i];
                    }
                }
                for (std::size_t a = 0; a < kTextsFetchedAhead && a < passed_count; ++a) prefetch_passed(passed[a]);
                for (std::size_t j = 0; j < passed_count; ++j) {
                    if (j + kTextsFetchedAhead < passed_count) prefetch_passed(passed[j + kTextsFetchedAhead]);
                    // The path's text, for ranking, from the path object fetched a scan ago.
                    if (j + 1 < passed_count) __builtin_prefetch(passed[j + 1]->key->data());
                    const SearchIndex::Slot* candidate = passed[j];
                    const SearchIndex::Slot& slot = *candidate;
                    const bool passes = std::all_of(q.filters.begin(), q.filters.end(), [&](const QueryFilter& f) {
                        return filter_matches(f, *slot.key, run.vault_root, slot.entry,
                                              indexed_tags(run.notes, *slot.key, slot.entry));
                    });
                    if (!passes) continue;
                    // Ranked by the score alone: the matches of those shown are counted in full
                    // once they are known (run_top).
                    const auto links_of = [&] { return index.link_count_of(slot.entry); };
                    const std::uint64_t place = first_place + c * chunk_length + passed_at[j];
                    if (auto s = score_counting(q.terms, links_of, slot.entry, kScoredMatches))
                        out.push_back({s->score, s->matches, candidate, *slot.key, place});
                }
            }
            std::vector<const SearchIndex::Slot*> found;
            found.reserve(out.size());
            for (const SearchRun::Ranked& h : out) found.push_back(h.slot);
            // Each chunk puts its own first hits in order, so the end only merges their heads.
            // Hits come in candidate order, mostly path order: when they are (known for hits
            // among kept ones that were, else one look at each pair), equal scores keep it
            // and rank with no look at their paths.
            const bool in_path_order = order_known || std::is_sorted(out.begin(), out.end(), path_before);
            chunk_in_path_order[c] = in_path_order;
            if (in_path_order) {
                if (!std::is_sorted(out.begin(), out.end(), placed_before)) order_head(out, run.limit, true);
            } else if (!std::is_sorted(out.begin(), out.end(), ranked_before)) {
                order_head(out, run.limit, false);
            }
            chunk_found[c] = std::move(found);
            chunk_hits[c] = std::move(out);
        } catch (...) {
            faults[c] = std::current_exception();
        }
    };
    run_search_chunks(sizes.size(), search_threads(pool.size(), processors, kLeastScoredChunk), score_chunk, busy);
    for (const auto& fault : faults) {
        if (fault) std::rethrow_exception(fault);
    }
    // Every hit for the cache; the run's first `limit` so far and each chunk's head, each in
    // order, are merged into the run's new first `limit`.
    // The chunks' hits follow the run's earlier ones, and each chunk's the chunk's before it.
    if (!order_known) {
        const SearchIndex::Slot* last = run.hits.empty() ? nullptr : run.hits.back();
        for (std::size_t c = 0; c < sizes.size() && run.hits_in_path_order; ++c) {
            if (!chunk_in_path_order[c]) run.hits_in_path_order = false;
            if (chunk_found[c].empty()) continue;
            if (last && !path_less(*last->key, *chunk_found[c].front()->key)) run.hits_in_path_order = false;
            last = chunk_found[c].back();
        }
    }
    run.taken += pool.size();
    std::size_t found_count = run.hits.size();
    for (const auto& found : chunk_found) found_count += found.size();
    run.hits.reserve(found_count);
    for (const auto& found : chunk_found) run.hits.insert(run.hits.end(), found.begin(), found.end());
    std::vector<std::span<const SearchRun::Ranked>> heads;
    heads.reserve(chunk_hits.size() + 1);
    if (!run.best.empty()) heads.emplace_back(run.best);
    for (const auto& hits : chunk_hits) {
        if (!hits.empty()) heads.emplace_back(hits.data(), std::min(run.limit, hits.size()));
    }
    run.best = run.hits_in_path_order ? merge_ranked(heads, run.limit, placed_before)
                                      : merge_ranked(heads, run.limit, ranked_before);
}

// The run's best hits, at most its limit, best first.
std::vector<ScoredNote> run_top(const SearchRun& run) {
    std::vector<ScoredNote> top;
    top.reserve(run.best.size());
    // The paths are lent, not shared: the slots outlive the list, and counting a share would
    // write to each path's count, which the threads that scored it have in their caches.
    static const LinkCounts kNoLinks;
    for (const SearchRun::Ranked& r : run.best) {
        const std::optional<EntryScore> counted = score_entry(run.query.terms, kNoLinks, r.slot->entry);
        top.push_back(ScoredNote{SharedPath(SharedPath(), r.slot->key.get()), r.score,
                                 counted ? counted->matches : r.matches, &r.slot->entry});
    }
    return top;
}

SearchResults results_of(const SearchRun& run, const std::vector<ScoredNote>& top) {
    return build_search_results(top, run.query.terms, run.limit,
                                [](const SearchEntry& e, const std::vector<std::string>& terms) {
                                    return make_snippets(e, terms);
                                });
}

}  // namespace

// Entries of a step whose stored filters are looked at: where the system let go of the store's
// pages under memory pressure, it let go of most, so a few tell.
constexpr std::size_t kFiltersSampled = 8;

// Whether a step's stored filters are in memory, by a sample of them; when they are not, all
// of the step's are asked for.
bool step_filters_in(std::span<const SearchIndex::Slot* const> step) {
    MappedRange sample[kFiltersSampled];
    std::size_t sampled = 0;
    for (std::size_t k = 0; k < kFiltersSampled && !step.empty(); ++k) {
        const TrigramFilter& f = step[k * step.size() / kFiltersSampled]->entry.filter;
        if (f.words.empty() && !f.stored.empty()) sample[sampled++] = {f.stored.data(), 1};
    }
    if (mapped_pages_in(std::span<const MappedRange>(sample, sampled))) return true;
    thread_local std::vector<MappedRange> all;
    all.clear();
    for (const SearchIndex::Slot* slot : step) {
        const TrigramFilter& f = slot->entry.filter;
        if (f.words.empty() && !f.stored.empty()) all.push_back({f.stored.data(), f.stored.size_bytes()});
    }
    read_mapped_ahead(all);
    return false;
}

bool continue_search_run(SearchIndex& index, SearchRun& run, std::size_t processors,
                         std::chrono::steady_clock::time_point until) {
    if (run.done && (!run.started || run.stamp == index.stamp())) return true;
    // Slots held from before a change may be gone: the query starts over.
    const bool at_once = until == std::chrono::steady_clock::time_point::max();
    if (!run.started || run.stamp != index.stamp()) {
        begin_run(index, run);
        if (at_once && !run.narrowed) take_every_slot(index, run);
        run.done = false;
    }
    // With no time limit every candidate goes in one batch: one share-out among the threads.
    const std::size_t per_step =
        at_once ? std::numeric_limits<std::size_t>::max() : kRunBatchPerThread * std::clamp<std::size_t>(processors, 1, 8);
    const auto all_taken = [&] {
        return run.narrowed ? run.next >= run.candidates.size() : run.walk == index.entries().end();
    };
    // A step with a time limit is on the UI thread's clock: the stored filters it tests, when
    // the system let go of them, are asked for and the call ends rather than wait on the disk.
    const TrigramProbe probe = run_probe(run);
    const bool looks = !at_once && !probe.hashes.empty();
    while (!all_taken()) {
        std::span<const SearchIndex::Slot* const> pool;
        const std::size_t next_before = run.next;
        const auto walk_before = run.walk;
        if (run.narrowed) {
            const std::size_t n = std::min(per_step, run.candidates.size() - run.next);
            pool = std::span<const SearchIndex::Slot* const>(run.candidates).subspan(run.next, n);
            run.next += n;
        } else {
            run.batch.clear();
            for (; run.walk != index.entries().end() && run.batch.size() < per_step; ++run.walk)
                run.batch.push_back(&run.walk->second);
            pool = run.batch;
        }
        if (looks && !step_filters_in(pool)) {
            const auto now = std::chrono::steady_clock::now();
            if (!run.filters_asked) run.filters_asked = now;
            if (now - *run.filters_asked < kMostFilterWait) {
                run.next = next_before;
                run.walk = walk_before;
                return false;
            }
        }
        run.filters_asked.reset();
        // On a frame's clock the step is this thread's alone while the kept threads serve
        // another call, and no step starts that the last one says would end past the limit.
        const auto began = std::chrono::steady_clock::now();
        score_batch(index, run, pool, processors, probe, at_once ? WhenPoolBusy::start_threads : WhenPoolBusy::run_here);
        const auto ended = std::chrono::steady_clock::now();
        if (!all_taken() && (ended >= until || (!at_once && until - ended < ended - began))) return false;
    }
    run.done = true;
    run.batch = {};
    run.candidates = {};
    return true;
}

SearchResults search_run_hits(const SearchRun& run) {
    if (!run.started) return {};
    return results_of(run, run_top(run));
}

SearchResults finish_search_run(SearchIndex& index, SearchRun& run) {
    if (!run.started) return {};
    const std::vector<ScoredNote> top = run_top(run);
    if (!run.query.filters.empty()) {
        index.store_cached_result(std::nullopt);
    } else {
        // Every hit, for a narrowing query to start from.
        index.keep_cached_hits(run.query.terms, std::move(run.hits), run.hits_in_path_order);
        run.hits = {};
    }
    return results_of(run, top);
}

SearchResults search_vault_on(SearchIndex& index, const std::optional<std::string>& vault_root,
                              std::string_view query, std::size_t limit, std::size_t processors,
                              const VaultIndex* notes) {
    SearchRun run = start_search_run(query, vault_root, limit, notes);
    if (run.done) return {};
    while (!continue_search_run(index, run, processors, std::chrono::steady_clock::time_point::max())) {
    }
    return finish_search_run(index, run);
}

}  // namespace tavrik
