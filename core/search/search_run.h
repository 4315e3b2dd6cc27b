#pragma once
// Queries over the search index: candidates by trigram filter or by narrowing the previous
// result, checking and scoring on up to eight threads, ordering, and up to two snippet lines
// per returned hit. Never reads the disk.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/search_filter.h"
#include "core/search/search_index.h"
#include "core/search/search_query.h"
#include "core/search/snippets.h"

namespace tavrik {

struct VaultIndex;

// The longest a step with a time limit waits, a call at a time, for its stored filters.
inline constexpr std::chrono::milliseconds kMostFilterWait{250};
inline constexpr std::size_t kLeastFilteredChunk = 4096;  // entries whose filter is still to test

// A query answered a batch of candidates at a time, so that a caller on the UI thread can
// spread a large vault's query over frames; search_vault runs one through at once. The run
// holds the index's slots: once the index changed (its stamp moved), the next call starts the
// query over, so a finished run answers exactly what search_vault answers.
struct SearchRun {
    struct Ranked {
        std::uint64_t score = 0;
        std::uint64_t matches = 0;
        const SearchIndex::Slot* slot = nullptr;
        std::string_view path;  // the slot's key, for comparing without a look at the slot
        std::uint64_t place = 0;  // among the run's candidates, in the order they are taken
    };
    SearchQuery query;
    std::optional<std::string> vault_root;
    std::size_t limit = 0;
    const VaultIndex* notes = nullptr;  // the note index tag filters read tags from, when given
    bool started = false;
    std::uint64_t stamp = 0;  // of the index when started
    // The candidates are listed (a narrowing query's cached hits, or every slot for a run done
    // at once) rather than walked in the entries.
    bool narrowed = false;
    std::vector<const SearchIndex::Slot*> candidates;
    // When the candidates are the cached hits: the cached query's probe, which each passed.
    std::optional<TrigramProbe> passed_probe;
    std::size_t next = 0;  // the next of them
    SearchIndex::Entries::const_iterator walk;         // a query over every entry: the next
    std::vector<const SearchIndex::Slot*> batch;       // the entries taken for one step
    std::vector<Ranked> best;                          // the first `limit` hits so far, in order
    std::vector<const SearchIndex::Slot*> hits;        // every hit so far
    std::uint64_t taken = 0;                           // candidates taken so far
    // Every hit so far, in the order found, is in path order: equal scores rank by place then,
    // without a look at the paths. Known from the start when the candidates are kept hits
    // that were; else checked as hits come.
    bool hits_in_path_order = true;
    bool path_order_known = false;
    // Since when a step with a time limit has waited for its entries' stored filters to be
    // read back into memory.
    std::optional<std::chrono::steady_clock::time_point> filters_asked;
    bool done = false;
};

SearchRun start_search_run(std::string_view query, std::optional<std::string> vault_root, std::size_t limit,
                           const VaultIndex* notes = nullptr);
// Checks and scores batches of candidates on up to eight threads (the calling one among them)
// until every candidate is done or `until` has passed; true once done. With a limit, a batch
// runs on the calling thread alone while the kept threads serve another call, and none starts
// when the one before took longer than the time left.
bool continue_search_run(SearchIndex& index, SearchRun& run, std::size_t processors,
                         std::chrono::steady_clock::time_point until);
// The best hits found so far, in order, with their snippets; the index is not changed.
SearchResults search_run_hits(const SearchRun& run);
// A done run's hits; caches them (or clears the cache for a query with filters) as
// search_vault does. A query of neither terms nor filters gives none and changes nothing.
SearchResults finish_search_run(SearchIndex& index, SearchRun& run);

// `notes`, when given, is the note index that tag filters read tags from.
SearchResults search_vault(SearchIndex& index, const std::optional<std::string>& vault_root,
                           std::string_view query, std::size_t limit,
                           const VaultIndex* notes = nullptr);
// The same with a given processor count (0 counts as 1).
SearchResults search_vault_on(SearchIndex& index, const std::optional<std::string>& vault_root,
                              std::string_view query, std::size_t limit, std::size_t processors,
                              const VaultIndex* notes = nullptr);

}  // namespace tavrik
