#include "core/search/search_index.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

#include "core/markdown/search_filter.h"
#include "core/search/search_chunks.h"
#include "core/search/text_store.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_file.h"
#include "fs/fs.h"
#include "fs/vault_path.h"

namespace tavrik {

namespace {

constexpr std::size_t kStoreBatchBytes = std::size_t{1} << 20;
// Notes read through one opening of the vault's root.
constexpr std::size_t kReadsPerOpening = 64;
// Parts made from texts kept in the store (about 25 MB of notes) before the pages read through
// its mapping are let go of: a million notes' would be gigabytes more of this process's memory.
constexpr std::size_t kKeptPartsPerLetGo = 32;

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t cut = path.find('/', start);
        if (cut == std::string_view::npos) cut = path.size();
        const std::string_view part = path.substr(start, cut - start);
        if (!part.empty() && part != ".") out.push_back(part);
        start = cut + 1;
    }
    return out;
}

}  // namespace

std::optional<EntryTime> meta_time(const FsMeta& meta) {
    if (!meta.modified || meta.modified->time_since_epoch().count() < 0) return std::nullopt;
    return EntryTime{unix_nanos(*meta.modified), meta.len};
}

std::string path_key(std::string_view path) {
    std::string out;
    if (path.starts_with('/')) out.push_back('/');
    bool first = true;
    for (std::string_view part : components(path)) {
        if (!first) out += '/';
        out += part;
        first = false;
    }
    return out;
}

namespace {

// Steps through the components of a path without copying; "." and empty ones are skipped.
struct ComponentCursor {
    std::string_view path;
    std::size_t pos = 0;

    std::optional<std::string_view> next() {
        while (pos <= path.size()) {
            std::size_t cut = path.find('/', pos);
            if (cut == std::string_view::npos) cut = path.size();
            const std::string_view part = path.substr(pos, cut - pos);
            pos = cut + 1;
            if (!part.empty() && part != ".") return part;
        }
        return std::nullopt;
    }
};

}  // namespace

std::string path_under(std::string_view folder, std::string_view rel) {
    std::string out(folder);
    if (!out.empty() && !out.ends_with('/')) out += '/';
    out += rel;
    return out;
}

std::optional<std::string> path_below(std::string_view path, std::string_view folder) {
    if (path.starts_with('/') != folder.starts_with('/')) return std::nullopt;
    const auto cp = components(path);
    const auto cf = components(folder);
    if (cf.size() > cp.size()) return std::nullopt;
    for (std::size_t i = 0; i < cf.size(); ++i) {
        if (cp[i] != cf[i]) return std::nullopt;
    }
    std::string rest;
    for (std::size_t i = cf.size(); i < cp.size(); ++i) {
        if (!rest.empty()) rest += '/';
        rest += cp[i];
    }
    return rest;
}

std::string search_stem(std::string_view path) {
    const auto stem = note_path_stem(path);
    if (!stem) return {};
    std::string out = vault::lossy_utf8(*stem);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

SearchEntry build_search_entry(std::string_view path, EntryText text,
                               std::optional<EntryTime> time,
                               const std::vector<std::uint64_t>* given_words) {
    SearchEntry e;
    e.stem = search_stem(path);
    if (given_words) {
        e.filter.words = *given_words;
    } else {
        e.filter = compute_trigram_filter(text, e.stem);
    }
    e.time = time;
    e.text = std::move(text);
    return e;
}

void SearchIndex::insert(std::string_view path, SearchEntry entry) {
    std::string key = path_key(path);
    auto it = entries_.find(key);
    if (it != entries_.end() && *it->second.key == path) {
        put_slot(it, std::move(key), it->second.key, std::move(entry), it);
        return;
    }
    put_slot(it, std::move(key), std::make_shared<const std::string>(path), std::move(entry), entries_.end());
}

void SearchIndex::insert_path(Entries::iterator it, Entries::iterator hint, std::string key, std::string&& path,
                              SearchEntry entry) {
    if (it != entries_.end() && *it->second.key == path) {
        put_slot(it, std::move(key), it->second.key, std::move(entry), hint);
        return;
    }
    put_slot(it, std::move(key), std::make_shared<const std::string>(std::move(path)), std::move(entry), hint);
}

void SearchIndex::put_slot(Entries::iterator at, std::string key, SharedPath path, SearchEntry entry,
                           Entries::iterator hint) {
    stamp_.bump();
    if (at != entries_.end() && at->second.key == path) {
        at->second.entry = std::move(entry);
    } else if (at != entries_.end()) {
        // The same key spelled another way: the key text stays, the slot takes the new spelling.
        at->second = Slot{std::move(path), std::move(entry)};
        slots_stale_ = true;
    } else {
        SharedPath shared = key == *path ? path : std::make_shared<const std::string>(std::move(key));
        at = entries_.emplace_hint(hint, std::move(shared), Slot{std::move(path), std::move(entry)});
        slots_stale_ = true;
    }
    times_.set(at->first, at->second.entry.time);
}

void SearchIndex::erase(Entries::iterator it) {
    times_.erase(*it->first);
    entries_.erase(it);
    stamp_.bump();
    slots_stale_ = true;
}

std::span<const SearchIndex::Slot* const> SearchIndex::all_slots() {
    if (slots_stale_ || slots_of_ != &entries_) {
        slots_.clear();
        slots_.reserve(entries_.size());
        for (const auto& [key, slot] : entries_) slots_.push_back(&slot);
        slots_of_ = &entries_;
        slots_stale_ = false;
    }
    return slots_;
}

void SearchIndex::keep_cached_hits(std::vector<std::string> terms, std::vector<const Slot*> slots, bool in_path_order) {
    cached_ = CachedResult{std::move(terms), {}};
    cached_slots_ = std::move(slots);
    cached_owner_ = &entries_;
    slots_only_ = true;
    cached_in_path_order_ = in_path_order;
}

const std::vector<const SearchIndex::Slot*>* SearchIndex::cached_slots() const {
    if (!cached_ || !slots_only_ || cached_owner_ != &entries_) return nullptr;
    return &cached_slots_;
}

void SearchIndex::update_note(std::string_view path, std::string_view text, bool read_time) {
    std::optional<EntryTime> time;
    if (read_time) {
        if (auto m = modified_and_size(std::filesystem::path(std::string(path))))
            time = EntryTime{m->first, m->second};
    }
    put_entry(path, build_search_entry(path, std::string(text), time, nullptr));
}

void SearchIndex::put_entry(std::string_view path, SearchEntry entry) {
    insert(path, std::move(entry));
    cached_.reset();
}

std::size_t SearchIndex::rename_notes(std::string_view from, std::string_view to) {
    // Keys are normal forms, so the note's own key and those under it as a folder (its key and a
    // "/" before the rest) are one lookup and one run of the map's order.
    std::vector<std::string> keys;
    const std::string from_key = path_key(from);
    const std::string below = from_key.empty() || from_key.ends_with('/') ? from_key : from_key + '/';
    // The root's key ("" or "/") begins the run below it.
    if (below != from_key && entries_.contains(from_key)) keys.push_back(from_key);
    for (auto it = entries_.lower_bound(below); it != entries_.end() && it->first->starts_with(below); ++it)
        keys.push_back(*it->first);
    std::size_t moved = 0;
    for (const std::string& key : keys) {
        auto rest = path_below(key, from);
        if (!rest) continue;
        auto node = entries_.extract(entries_.find(key));
        times_.erase(key);
        stamp_.bump();
        slots_stale_ = true;
        const std::string target = rest->empty() ? std::string(to) : path_under(to, *rest);
        SearchEntry& old = node.mapped().entry;
        // The text stays where it is kept; the filter takes the new stem's runs.
        insert(target, build_search_entry(target, std::move(old.text), old.time, nullptr));
        ++moved;
    }
    if (moved > 0) cached_.reset();
    return moved;
}

ScanBasis SearchIndex::take_scan_basis() {
    ScanBasis basis;
    basis.times = times_;
    basis.stored = std::move(stored_);
    stored_.reset();
    basis.read_stored = std::move(read_stored_);
    read_stored_.reset();
    basis.store = store_;
    return basis;
}

void SearchIndex::set_text_store(std::shared_ptr<TextStore> store) {
    std::swap(store_, store);
    hold_store(store);
}

void SearchIndex::let_go_of_text_pages() const {
    if (store_) store_->let_go_of_pages();
    for (const std::shared_ptr<TextStore>& held : held_stores_) held->let_go_of_pages();
}

void SearchIndex::hold_store(const std::shared_ptr<TextStore>& store) {
    if (!store || store == store_) return;
    if (std::find(held_stores_.begin(), held_stores_.end(), store) == held_stores_.end()) held_stores_.push_back(store);
}

namespace {

struct ScanPart {
    std::vector<std::pair<std::string, SearchEntry>> entries;
    std::vector<std::string> keys;
};

// Where a part's texts and filter words lie from their read until the store keeps its copies,
// handed from part to part: a text and a filter allocated for every note and freed once the
// store took them were a million allocations of new memory for the system to zero.
struct ReadRoom {
    std::string texts;
    std::vector<std::uint64_t> words;
};

// The rooms of a scan's parts, each taken by one part at a time.
class ReadRooms {
public:
    std::unique_ptr<ReadRoom> take() {
        std::lock_guard hold(lock_);
        if (free_.empty()) return std::make_unique<ReadRoom>();
        std::unique_ptr<ReadRoom> room = std::move(free_.back());
        free_.pop_back();
        return room;
    }
    void give(std::unique_ptr<ReadRoom> room) {
        std::lock_guard hold(lock_);
        free_.push_back(std::move(room));
    }

private:
    std::mutex lock_;
    std::vector<std::unique_ptr<ReadRoom>> free_;
};

// One part's notes read in their order, their texts put in the store a batch at a time. With a
// store, each text and its filter words go into `room` until their batch is kept.
void scan_part(Fs& fs, std::span<const std::filesystem::path> notes, std::size_t first, const ScanBasis& basis,
               ScanPart& out, ReadRoom& room) {
    out.keys.reserve(notes.size());
    out.entries.reserve(notes.size());
    room.texts.clear();
    room.words.clear();
    std::size_t batch_from = 0, batch_bytes = 0;
    auto keep_batch = [&] {
        if (basis.store && batch_from < out.entries.size()) {
            std::vector<SearchEntry*> batch;
            batch.reserve(out.entries.size() - batch_from);
            for (std::size_t i = batch_from; i < out.entries.size(); ++i) batch.push_back(&out.entries[i].second);
            // A store that could not take them keeps none after: the texts stay in the entries,
            // which then hold their own copies of what lay in the room.
            if (!basis.store->keep(batch)) {
                for (SearchEntry* e : batch) {
                    e->text = EntryText(std::string(e->text.view()));
                    if (e->filter.words.empty()) {
                        e->filter.words.assign(e->filter.stored.begin(), e->filter.stored.end());
                        e->filter.stored = {};
                    }
                }
            }
        }
        room.texts.clear();
        room.words.clear();
        batch_from = out.entries.size();
        batch_bytes = 0;
    };
    // The note's entry, its text (unless the store holds it already) and words in the room
    // (kept before they would outgrow it).
    const auto roomed_entry = [&](const std::string& full, std::string_view text, std::optional<EntryTime> time,
                                  const std::vector<std::uint64_t>* given_words, bool text_in_store = false) {
        const std::size_t word_count = given_words ? 0 : trigram_word_count(text.size());
        const std::size_t text_room = text_in_store ? 0 : text.size();
        if (room.texts.size() + text_room > room.texts.capacity() ||
            room.words.size() + word_count > room.words.capacity()) {
            keep_batch();
            room.texts.reserve(std::max(kStoreBatchBytes + kStoreBatchBytes / 4, text_room));
            room.words.reserve(std::max(kStoreBatchBytes / 16, word_count));
        }
        SearchEntry e;
        e.stem = search_stem(full);
        e.time = time;
        if (text_in_store) {
            e.text.keep_in_store(text);
        } else {
            const std::size_t text_at = room.texts.size();
            room.texts.append(text);
            e.text.keep_in_store(std::string_view(room.texts).substr(text_at, text.size()));
        }
        if (given_words) {
            e.filter.words = *given_words;
        } else {
            const std::size_t words_at = room.words.size();
            room.words.resize(words_at + word_count, 0);
            const std::span<std::uint64_t> words(room.words.data() + words_at, word_count);
            set_trigram_filter(words, text, e.stem);
            e.filter.stored = words;
        }
        return e;
    };
    // The filter the index file holds for the note as it is now, if any.
    const auto stored_words = [&](const std::string& key,
                                  std::optional<EntryTime> time) -> const std::vector<std::uint64_t>* {
        if (!time || !basis.stored) return nullptr;
        auto stored = basis.stored->find(key);
        if (stored == basis.stored->end() || stored->second.time != time || stored->second.words.empty()) return nullptr;
        return &stored->second.words;
    };
    // The notes to read, in their order, read a run at a time through one opening of the root.
    struct Pending {
        const std::string* full;
        std::string key;
        std::string vault_path;
    };
    std::vector<Pending> pending;
    std::vector<std::string_view> reads;
    const auto read_pending = [&] {
        reads.clear();
        for (const Pending& p : pending) reads.push_back(p.vault_path);
        read_texts_with_meta(fs, reads, kMaxFileReadBytes, [&](std::size_t i, FsResult<FsMeta> meta, std::string& text) {
            Pending& p = pending[i];
            if (!meta.ok()) {
                out.keys.push_back(std::move(p.key));
                return;
            }
            // The time of the same opening the text was read from.
            const std::optional<EntryTime> time = meta_time(meta.value());
            const std::vector<std::uint64_t>* words = stored_words(p.key, time);
            out.keys.push_back(std::move(p.key));
            batch_bytes += text.size();
            // With a store the read's buffer is read into again for the next note.
            out.entries.emplace_back(*p.full, basis.store ? roomed_entry(*p.full, text, time, words)
                                                          : build_search_entry(*p.full, std::move(text), time, words));
            if (batch_bytes >= kStoreBatchBytes) keep_batch();
        });
        pending.clear();
    };
    const KeptRead* kept = basis.kept && basis.store && first + notes.size() <= basis.kept->reads.size()
                               ? basis.kept->reads.data() + first
                               : nullptr;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string& full = notes[i].native();
        std::string key = path_key(full);
        // Read already, its text in the store.
        if (kept && kept[i].state != KeptRead::State::not_kept) {
            const KeptRead& read = kept[i];
            if (read.state == KeptRead::State::kept) {
                out.entries.emplace_back(full, roomed_entry(full, read.text, read.time,
                                                            stored_words(key, read.time), true));
            }
            out.keys.push_back(std::move(key));
            continue;
        }
        std::optional<std::string> vault_path = vault_path_of(fs.root(), notes[i]);
        if (!vault_path) {
            out.keys.push_back(std::move(key));
            continue;
        }
        // A note whose file time is the one its entry holds is not read again.
        if (const std::optional<EntryTime>* known = basis.times.find(key)) {
            std::optional<EntryTime> time;
            if (auto meta = fs.metadata(*vault_path); meta.ok()) time = meta_time(meta.value());
            if (time && *known == time) {
                out.keys.push_back(std::move(key));
                continue;
            }
        }
        pending.push_back({&full, std::move(key), std::move(*vault_path)});
        if (pending.size() == kReadsPerOpening) read_pending();
    }
    read_pending();
    keep_batch();
}

}  // namespace

SearchScanResult scan_search_entries(Fs& fs, const std::vector<std::filesystem::path>& notes,
                               ScanBasis basis, std::size_t processors, const ScanPartSeen& each_part) {
    if ((!basis.stored || basis.stored->empty()) && basis.read_stored && *basis.read_stored)
        basis.stored = std::make_shared<const StoredFilters>((*basis.read_stored)());
    basis.read_stored.reset();
    // The notes are read a part at a time on several threads, as a file search reads them; the
    // parts are joined in the notes' order, so the result is the one a single thread makes.
    const std::size_t count = (notes.size() + kScanPart - 1) / kScanPart;
    std::vector<ScanPart> parts(count);
    std::vector<std::exception_ptr> faults(count);
    const std::span<const std::filesystem::path> all(notes);
    ReadRooms rooms;
    std::atomic<std::size_t> parts_made{0};
    run_search_chunks(count, std::clamp<std::size_t>(processors, 1, kScanThreads), [&](std::size_t p) {
        try {
            std::unique_ptr<ReadRoom> room = rooms.take();
            scan_part(fs, all.subspan(p * kScanPart, std::min(kScanPart, notes.size() - p * kScanPart)),
                      p * kScanPart, basis, parts[p], *room);
            rooms.give(std::move(room));
            // The kept texts read through the store's mapping are let go of as the scan goes.
            if (basis.kept && basis.store &&
                (parts_made.fetch_add(1, std::memory_order_relaxed) + 1) % kKeptPartsPerLetGo == 0)
                basis.store->let_go_of_pages();
            if (each_part && !parts[p].entries.empty()) each_part(p, parts[p].entries);
        } catch (...) {
            faults[p] = std::current_exception();
        }
    });
    for (const auto& fault : faults) {
        if (fault) std::rethrow_exception(fault);
    }
    SearchScanResult result;
    std::size_t read = 0;
    for (const ScanPart& part : parts) read += part.entries.size();
    result.entries.reserve(read);
    result.paths.reserve(notes.size());
    for (ScanPart& part : parts) {
        std::move(part.entries.begin(), part.entries.end(), std::back_inserter(result.entries));
        std::move(part.keys.begin(), part.keys.end(), std::back_inserter(result.paths));
        part = {};
    }
    std::sort(result.paths.begin(), result.paths.end());
    result.paths.erase(std::unique(result.paths.begin(), result.paths.end()), result.paths.end());
    // The stored filters are done with: those the reader read go here, on the scan's thread,
    // instead of with the result on the thread that takes it in.
    basis.stored.reset();
    basis.kept.reset();
    result.basis = std::move(basis);
    return result;
}

std::size_t SearchIndex::apply_scan(SearchScanResult result) {
    ScanIntake intake{std::move(result)};
    while (!take_in_scan(intake, std::numeric_limits<std::size_t>::max())) {
    }
    return intake.changed;
}

namespace {

// Sorts `items` in `parts` pieces on as many threads, then merges them: the same order a sort
// on one thread gives, as no two items are equal.
template <typename T>
void sort_in_parts(std::vector<T>& items, std::size_t parts) {
    parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(items.size(), 1));
    const std::size_t piece = (items.size() + parts - 1) / parts;
    const auto at = [&](std::size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(std::min(i, items.size())); };
    run_search_chunks(parts, parts, [&](std::size_t p) { std::sort(at(p * piece), at((p + 1) * piece)); });
    for (std::size_t width = piece; width < items.size(); width *= 2) {
        const std::size_t pairs = (items.size() + 2 * width - 1) / (2 * width);
        run_search_chunks(pairs, pairs, [&](std::size_t q) {
            std::inplace_merge(at(2 * q * width), at((2 * q + 1) * width), at((2 * q + 2) * width));
        });
    }
}

}  // namespace

void prepare_whole_index(SearchScanResult& result, std::size_t processors) {
    auto prepared = std::make_shared<PreparedEntries>();
    auto& entries = result.entries;
    // A million entries' keys, their sort and their times took seconds on one thread: each of
    // those is shared out among the threads.
    const std::size_t threads = std::clamp<std::size_t>(processors, 1, kScanThreads);
    const std::size_t parts = entries.size() < 4 * kScanPart ? 1 : threads;
    const std::size_t piece = (entries.size() + parts - 1) / parts;
    // Each entry's key, a view of its path where that is its key already (most are): a copy of
    // a million paths is a hundred MB more while the table is made.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> part_owned(parts);
    run_search_chunks(parts, parts, [&](std::size_t p) {
        const std::size_t end = std::min(entries.size(), (p + 1) * piece);
        for (std::size_t i = p * piece; i < end; ++i) {
            std::string key = path_key(entries[i].first);
            if (key != entries[i].first) part_owned[p].emplace_back(i, std::move(key));
        }
    });
    std::vector<std::string> own_keys;
    std::vector<std::size_t> own_of;
    for (auto& owned : part_owned) {
        for (auto& [i, key] : owned) {
            own_of.push_back(i);
            own_keys.push_back(std::move(key));
        }
        owned = {};
    }
    std::vector<std::pair<std::string_view, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0, own = 0; i < entries.size(); ++i) {
        const bool owned = own < own_of.size() && own_of[own] == i;
        keys.emplace_back(owned ? std::string_view(own_keys[own++]) : std::string_view(entries[i].first), i);
    }
    // By key; of a key read twice, the first read, as the take-in one at a time keeps.
    sort_in_parts(keys, parts);
    std::vector<bool> repeated(keys.size(), false);
    for (std::size_t k = 1; k < keys.size(); ++k) repeated[k] = keys[k - 1].first == keys[k].first;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (repeated[k]) continue;
        auto& [path, entry] = entries[keys[k].second];
        const bool own = keys[k].first.data() != path.data();
        SharedPath key = own ? std::make_shared<const std::string>(keys[k].first) : nullptr;
        SharedPath shared = std::make_shared<const std::string>(std::move(path));
        if (!own) key = shared;
        prepared->entries.emplace_hint(prepared->entries.end(), std::move(key),
                                       SearchIndex::Slot{std::move(shared), std::move(entry)});
    }
    // The read's list and the keys are let go of before the times are kept: the heap holds one
    // or the other, not both.
    std::vector<std::pair<std::string, SearchEntry>>().swap(entries);
    std::vector<std::pair<std::string_view, std::size_t>>().swap(keys);
    std::vector<bool>().swap(repeated);
    std::vector<std::string>().swap(own_keys);
    std::vector<EntryTimes::KeyTime> timed;
    timed.reserve(prepared->entries.size());
    for (const auto& [key, slot] : prepared->entries) timed.emplace_back(&key, slot.entry.time);
    prepared->times.set_all(timed, parts);
    result.prepared = std::move(prepared);
}

bool SearchIndex::take_in_scan(ScanIntake& intake, std::size_t budget) {
    SearchScanResult& result = intake.result;
    if (!intake.entries_taken && result.prepared) {
        hold_store(result.basis.store);
        // The scan began with no entries here: those put in since are newer than its reads, and
        // stay where the scan read the same note; those it didn't list go, as the sweep drops them.
        Entries since = std::exchange(entries_, std::move(result.prepared->entries));
        times_ = std::move(result.prepared->times);
        intake.changed = entries_.size();
        for (auto& [key, slot] : since) {
            if (!std::binary_search(result.paths.begin(), result.paths.end(), *key)) continue;
            const std::optional<EntryTime> time = slot.entry.time;
            auto at = entries_.find(*key);
            if (at == entries_.end()) {
                at = entries_.emplace(key, std::move(slot)).first;
            } else {
                at->second = std::move(slot);
                --intake.changed;
            }
            times_.set(at->first, time);
        }
        result.prepared.reset();
        intake.entries_taken = true;
        intake.swept = true;
        stamp_.bump();
        slots_stale_ = true;
        cached_.reset();
        result.basis.times.let_go_shared();
        return false;
    }
    assert(intake.next > 0 || intake.entries_taken ||
           std::adjacent_find(result.paths.begin(), result.paths.end(), std::greater_equal<>()) == result.paths.end());
    std::size_t looked = 0;
    hold_store(result.basis.store);
    if (!intake.entries_taken) {
        // An entry changed since the scan started keeps its newer text: taken only when the
        // index has none or still has the time the scan started from.
        for (; intake.next < result.entries.size() && looked < budget; ++intake.next, ++looked) {
            auto& [path, entry] = result.entries[intake.next];
            const std::string key = path_key(path);
            // One look-up for both the entry there and where a new one goes.
            const auto at = entries_.lower_bound(key);
            const auto live = at != entries_.end() && *at->first == key ? at : entries_.end();
            const std::optional<EntryTime>* recorded =
                live == entries_.end() ? nullptr : result.basis.times.find(key);
            if (live != entries_.end() && !(recorded && *recorded == live->second.entry.time)) continue;
            insert_path(live, at, key, std::move(path), std::move(entry));
            ++intake.changed;
        }
        if (looked > 0) cached_.reset();
        if (intake.next < result.entries.size()) return false;
        intake.entries_taken = true;
        intake.sweep_from = std::string();
        // The times the scan started from are read no more. Those shards the index still
        // shares with them go, so that the drops below copy no shard of a million notes'
        // times; those only they hold are freed with the result, off this thread.
        result.basis.times.let_go_shared();
    }
    if (!intake.swept) {
        auto it = entries_.lower_bound(*intake.sweep_from);
        for (; it != entries_.end() && looked < budget; ++looked) {
            auto next = std::next(it);
            if (!std::binary_search(result.paths.begin(), result.paths.end(), *it->first)) {
                erase(it);
                cached_.reset();
            }
            it = next;
        }
        if (it != entries_.end()) {
            intake.sweep_from = *it->first;
            return false;
        }
        intake.swept = true;
        cached_.reset();
    }
    for (; !result.paths.empty() && looked < budget; ++looked) result.paths.pop_back();
    for (; !result.entries.empty() && looked < budget; ++looked) result.entries.pop_back();
    return result.paths.empty() && result.entries.empty();
}

std::size_t SearchIndex::build(Fs& fs, const VaultTree& tree) {
    std::vector<const VaultTreeNode*> nodes;
    collect_note_nodes(tree.nodes, nodes);
    std::vector<std::filesystem::path> notes;
    notes.reserve(nodes.size());
    for (const VaultTreeNode* node : nodes) notes.push_back(node->path);
    return apply_scan(scan_search_entries(fs, notes, take_scan_basis()));
}

std::vector<std::pair<SharedPath, std::string_view>> SearchIndex::mentions(
    std::string_view name) const {
    bool ascii = name.size() >= 3;
    for (unsigned char c : name) {
        if (c >= 128) ascii = false;
    }
    const TrigramProbe probe = make_trigram_probe({std::string(name)});
    std::vector<std::pair<SharedPath, std::string_view>> out;
    for (const auto& [key, slot] : entries_) {
        if (ascii && !probe_passes(probe, slot.entry.filter.bits())) continue;
        out.emplace_back(slot.key, slot.entry.text.view());
    }
    return out;
}

LinkCounts SearchIndex::set_link_counts(LinkCounts counts) {
    LinkCounts before = std::exchange(link_counts_, std::move(counts));
    if (++link_serial_ == 0) link_serial_ = 1;
    stamp_.bump();
    cached_.reset();
    return before;
}

std::uint32_t link_count_in(const LinkCounts& counts, const std::string& name) { return counts.count(name); }

std::uint32_t SearchIndex::link_count_of(const SearchEntry& entry) const {
    if (const std::optional<std::uint32_t> kept = entry.links.of(link_serial_)) return *kept;
    const std::uint32_t count = link_count_in(link_counts(), entry.stem);
    entry.links.keep(link_serial_, count);
    return count;
}

void SearchIndex::set_stored_filters(StoredFilters stored) {
    stored_ = std::make_shared<const StoredFilters>(std::move(stored));
}

void SearchIndex::set_stored_filters_reader(StoredFiltersReader read) {
    read_stored_ = read ? std::make_shared<const StoredFiltersReader>(std::move(read)) : nullptr;
}

const SearchEntry* SearchIndex::find(std::string_view path) const {
    auto it = entries_.find(path_key(path));
    return it == entries_.end() ? nullptr : &it->second.entry;
}

}  // namespace tavrik
