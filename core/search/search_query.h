#pragma once
// Queries over the search index: the query language (words, quoted phrases, "#tag",
// "tag:", "path:", "-exclusions", "/regular expressions/"), candidates by trigram filter or
// by narrowing the previous result, checking and scoring on up to eight threads, ordering,
// and up to two snippet lines per returned hit. Never reads the disk.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/markdown/search_filter.h"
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

SearchQuery parse_query(std::string_view text);

std::optional<std::size_t> find_ascii_ci(std::string_view haystack, std::string_view needle,
                                         std::size_t from);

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
std::vector<Snippet> make_snippets(const SearchEntry& entry, const std::vector<std::string>& terms);

// Threads that check and score n candidates for that many processors: one up to `least`
// candidates, else one per processor, at most eight.
inline constexpr std::size_t kLeastScoredChunk = 128;
// The longest a step with a time limit waits, a call at a time, for its stored filters.
inline constexpr std::chrono::milliseconds kMostFilterWait{250};
inline constexpr std::size_t kLeastFilteredChunk = 4096;  // entries whose filter is still to test
std::size_t search_threads(std::size_t candidates, std::size_t processors,
                           std::size_t least = kLeastScoredChunk);
// Sizes of the chunks that n candidates are cut into: all in one on one thread, else
// kChunksPerThread per thread, none shorter than least / kChunksPerThread but the last. The
// threads take the chunks in turn, so one that starts late leaves its share to the others.
inline constexpr std::size_t kChunksPerThread = 4;
std::vector<std::size_t> search_chunks(std::size_t candidates, std::size_t processors,
                                       std::size_t least = kLeastScoredChunk);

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
