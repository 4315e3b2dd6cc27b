#pragma once
// The in-memory search index of the open vault: one entry per note (its whole text, its
// ASCII-lower-cased stem, file time and size, trigram filter), kept current after saves and
// renames, rebuilt by vault scans that run on a worker and merge on the UI thread. Owned and
// changed by the UI thread only; query threads and the scan worker read borrowed data.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/search/change_stamp.h"
#include "core/search/entry_text.h"
#include "core/search/entry_times.h"
#include "core/search/kept_link_count.h"
#include "core/search/kept_reads.h"
#include "core/search/trigram_filter.h"
#include "core/vault/inbound_links.h"
#include "core/vault/path_compare.h"
#include "shared/processors.h"

namespace tavrik {

class Fs;
class TextStore;
struct VaultTree;

using SharedPath = std::shared_ptr<const std::string>;
// How many notes link to each note name (its search stem): a snapshot of the notes' index's
// counts, safe to read on any thread.
using LinkCounts = InboundLinks;

// How many notes link to the name: its count in `counts`, else 0.
std::uint32_t link_count_in(const LinkCounts& counts, const std::string& name);

struct FsMeta;
// A file's time as an entry keeps it; none for a file with no usable time.
std::optional<EntryTime> meta_time(const FsMeta& meta);

struct SearchEntry {
    std::optional<EntryTime> time;
    EntryText text;
    std::string stem;
    TrigramFilter filter;
    KeptLinkCount links;
};

struct StoredFilter {
    std::optional<EntryTime> time;
    std::vector<std::uint64_t> words;
};

struct CachedResult {
    std::vector<std::string> terms;
    std::vector<SharedPath> paths;  // every hit
};

// Map keys: paths compared component by component (repeated and trailing "/" and "."
// components do not count).
std::string path_key(std::string_view path);
// The part of path below folder by whole components; none when it is not at or under it.
std::optional<std::string> path_below(std::string_view path, std::string_view folder);
// A relative path put under folder with one "/" between them; an empty folder gives the path
// alone.
std::string path_under(std::string_view folder, std::string_view rel);

// The file stem, ASCII-lower-cased; empty when the last component is not a plain name.
std::string search_stem(std::string_view path);

SearchEntry build_search_entry(std::string_view path, EntryText text,
                               std::optional<EntryTime> time,
                               const std::vector<std::uint64_t>* given_words);

using StoredFilters = std::unordered_map<std::string, StoredFilter>;  // by path_key
// Reads stored filters kept in a file of their own, once a scan needs them: a large vault's are
// hundreds of MB, which neither the start nor the heap until the first search should pay for.
// Empty when the file changed or can't be read. Called on the scan's thread.
using StoredFiltersReader = std::function<StoredFilters()>;

// What a scan starts from; shared with the index, never copied entry by entry.
struct ScanBasis {
    EntryTimes times;
    std::shared_ptr<const StoredFilters> stored;
    // Read into `stored` by the scan when that is empty.
    std::shared_ptr<const StoredFiltersReader> read_stored;
    // Where the texts read go; none keeps them in the entries.
    std::shared_ptr<TextStore> store;
    // Texts already read into `store` for the notes at the same places of the scan's list: their
    // entries are made from those, their files not read again.
    std::shared_ptr<const KeptReads> kept;
};

// A scan's entries already made into an index's table and times (prepare_whole_index).
struct PreparedEntries;

struct SearchScanResult {
    std::vector<std::pair<std::string, SearchEntry>> entries;
    // When set, the entries are there instead, and `entries` is empty.
    std::shared_ptr<PreparedEntries> prepared;
    // path_key of every note given to the scan, in order, each once: a list, as a million keys
    // in a tree would cost twice their own heap while the result is taken in.
    std::vector<std::string> paths;
    ScanBasis basis;
};

// Reads the notes whose file time differs from the basis's on up to `processors` threads (at most
// kScanThreads), kScanPart notes at a time; the result is in the notes' order whatever the
// threads: part p's entries, of its notes p * kScanPart onwards, after those of the parts before.
// `each_part`, when given, is shown each part's number and entries as soon as they are read, on
// the thread that read them (several at once); a part that read none is not shown.
inline constexpr std::size_t kScanThreads = 8;
// About a store batch of text.
inline constexpr std::size_t kScanPart = 256;
using ScanPartSeen = std::function<void(std::size_t, std::span<const std::pair<std::string, SearchEntry>>)>;
SearchScanResult scan_search_entries(Fs& fs, const std::vector<std::filesystem::path>& notes,
                               ScanBasis basis, std::size_t processors = logical_processors(),
                               const ScanPartSeen& each_part = {});

// A scan result taken into the index a part at a time (SearchIndex::take_in_scan): its entries
// first, then the pass that drops the entries the scan no longer lists.
struct ScanIntake {
    SearchScanResult result;
    std::size_t next = 0;                  // the next of result.entries to take
    bool entries_taken = false;
    std::optional<std::string> sweep_from;  // the key the dropping pass goes on from
    bool swept = false;                     // then what is left is let go of, a part at a time
    std::size_t changed = 0;
};

class SearchIndex {
public:
    struct Slot {
        SharedPath key;
        SearchEntry entry;
    };
    // Keys ordered as their texts, looked up by any text.
    struct KeyLess {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return path_text(a) < path_text(b);
        }
    };
    // By path_key; a key that is the slot's path as given is the slot's own text, and the times
    // hold the same text.
    using Entries = std::map<SharedPath, Slot, KeyLess>;

    void update_note(std::string_view path, std::string_view text, bool read_time);
    // Puts an entry built elsewhere (a writer thread) in the note's place.
    void put_entry(std::string_view path, SearchEntry entry);
    std::size_t rename_notes(std::string_view from, std::string_view to);
    ScanBasis take_scan_basis();
    std::size_t apply_scan(SearchScanResult result);
    // Takes in up to `budget` more entries of the scan, or looks at up to `budget` more keys
    // for the ones to drop; true once the whole scan is in (then intake.changed counts the
    // entries it put in). Last, the result's own paths are let go of a part at a time too: a
    // million freed at once make the next large allocation gather them all. The index may
    // change between the calls: an entry changed since the scan started keeps its newer text,
    // as with apply_scan.
    bool take_in_scan(ScanIntake& intake, std::size_t budget);
    std::size_t build(Fs& fs, const VaultTree& tree);

    // Entries that may mention the name (trigram test for ASCII names of 3 bytes or more).
    std::vector<std::pair<SharedPath, std::string_view>> mentions(std::string_view name) const;

    // Returns the counts it replaced, for the caller to let go of where it likes.
    LinkCounts set_link_counts(LinkCounts counts);
    const LinkCounts& link_counts() const { return link_counts_; }
    // The link count of one of this index's entries by its name (link_count_in its counts),
    // kept with the entry.
    std::uint32_t link_count_of(const SearchEntry& entry) const;

    void set_stored_filters(StoredFilters stored);
    // Filters kept from the index file, for a scan to reuse; none once a scan took them.
    const std::shared_ptr<const StoredFilters>& stored_filters() const { return stored_; }
    // Stored filters for the scan to read itself, when the index file kept them apart; taken
    // with the others.
    void set_stored_filters_reader(StoredFiltersReader read);
    const std::shared_ptr<const StoredFiltersReader>& stored_filters_reader() const { return read_stored_; }
    void drop_stored_filters() {
        stored_.reset();
        read_stored_.reset();
    }
    // Where scans started from this index keep the texts they read; none keeps them in the
    // entries.
    void set_text_store(std::shared_ptr<TextStore> store);
    const std::shared_ptr<TextStore>& text_store() const { return store_; }
    // The stores' pages a search read in let go of (TextStore::let_go_of_pages).
    void let_go_of_text_pages() const;
    // Every entry's file time, shared: a copy costs no more than a pointer per shard.
    const EntryTimes& entry_times() const { return times_; }

    const Entries& entries() const { return entries_; }
    // Moves whenever an entry is put in, replaced or dropped, or the link counts are replaced;
    // never the same in another index. What holds slots across calls checks it first.
    std::uint64_t stamp() const { return stamp_.value(); }
    // Every slot in map order, kept until an entry is added or removed.
    std::span<const Slot* const> all_slots();
    const SearchEntry* find(std::string_view path) const;

    const std::optional<CachedResult>& cached_result() const { return cached_; }
    void store_cached_result(std::optional<CachedResult> cached) {
        cached_ = std::move(cached);
        cached_slots_.clear();
        slots_only_ = false;
        cached_in_path_order_ = false;
    }
    // The cached result, moved out; the index keeps none.
    std::optional<CachedResult> take_cached_result() {
        std::optional<CachedResult> taken = std::move(cached_);
        store_cached_result(std::nullopt);
        return taken;
    }
    // A cached result of these terms whose hits are kept as their slots alone, with no paths,
    // so a narrowing query needs neither copies nor lookups.
    // `in_path_order`: the slots are listed in path order (path_less).
    void keep_cached_hits(std::vector<std::string> terms, std::vector<const Slot*> slots, bool in_path_order = false);
    // The kept hits' slots when this index kept them and has not changed since; else none.
    const std::vector<const Slot*>* cached_slots() const;
    bool cached_slots_in_path_order() const { return cached_slots() && cached_in_path_order_; }
    // Whether the cached result lists its hits' paths: hits kept as slots have none, so in a
    // copy of the index, where the slots do not count, they narrow nothing.
    bool cached_paths_listed() const { return cached_ && !slots_only_; }

private:
    void insert(std::string_view path, SearchEntry entry);
    // The same, the slot's key made of `path` itself; `key` is its path_key, `it` the slot at
    // it or the end, `hint` where a new slot goes (the first key after).
    void insert_path(Entries::iterator it, Entries::iterator hint, std::string key, std::string&& path,
                     SearchEntry entry);
    // Puts the slot in at `key` (its path_key; `at` where the map has it, if it does, else the
    // end; a new slot goes in at `hint`, the first key after it, or looks for its place).
    void put_slot(Entries::iterator at, std::string key, SharedPath path, SearchEntry entry,
                  Entries::iterator hint);

    void erase(Entries::iterator it);

    Entries entries_;
    EntryTimes times_;  // entries_' times, by the same keys
    ChangeStamp stamp_;
    // all_slots' list, of the entries it was taken from (a copied index has others).
    std::vector<const Slot*> slots_;
    const Entries* slots_of_ = nullptr;
    bool slots_stale_ = false;
    std::shared_ptr<const StoredFilters> stored_;
    std::shared_ptr<const StoredFiltersReader> read_stored_;
    // Holds what stored entries view; the scans it is given to hold it too, as do their results.
    std::shared_ptr<TextStore> store_;
    // Other stores some entries may view: one replaced, or a scan's of another.
    void hold_store(const std::shared_ptr<TextStore>& store);
    std::vector<std::shared_ptr<TextStore>> held_stores_;
    LinkCounts link_counts_;
    std::uint32_t link_serial_ = 1;  // advanced with every change of the counts, never 0
    std::optional<CachedResult> cached_;
    // Every change to the entries resets `cached_`; a copied or moved index has other entries,
    // so slots count only while `cached_owner_` is this index's own.
    std::vector<const Slot*> cached_slots_;
    const Entries* cached_owner_ = nullptr;
    bool slots_only_ = false;  // `cached_` came with slots instead of paths
    bool cached_in_path_order_ = false;
};

struct PreparedEntries {
    SearchIndex::Entries entries;
    EntryTimes times;
};

// The result's entries made into an index's own table and times, where the scan ran (a million
// take seconds of frames to put in one at a time): taken in by an index that had no entries
// when the scan began, the table becomes its own whole, the entries put in since keeping their
// newer texts. The entries move into it; of a path read twice, the first read is kept.
// The keys, their order and their times are made on up to `processors` threads.
void prepare_whole_index(SearchScanResult& result, std::size_t processors = 1);

}  // namespace tavrik
