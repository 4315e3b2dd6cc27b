#include "core/vault/vault_index.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/vault/vault_scan.h"
#include "shared/processors.h"
#include "shared/text_case.h"

namespace tavrik {
namespace {

const std::vector<std::string> kNoTexts;

void note_stored(VaultIndex& index, std::string_view path) {
    if (!index.stored_since) return;
    if (index.stored_since->size() >= kStoredSinceMost) {
        index.stored_since.reset();
        return;
    }
    index.stored_since->emplace_back(path);
}

template <typename PathText>
NoteId note_id_for(VaultIndex& index, PathText&& path, SharedPath* shared = nullptr) {
    auto it = index.paths.find(std::string_view(path));
    if (it != index.paths.end()) {
        if (shared) *shared = it->first;
        return it->second;
    }
    NoteId id = index.next_id++;
    auto key = std::make_shared<const std::string>(std::forward<PathText>(path));
    index.paths.emplace(key, id);
    note_stored(index, *key);
    if (shared) *shared = std::move(key);
    return id;
}

NoteId note_id_for(VaultIndex& index, const std::filesystem::path& path, SharedPath* shared = nullptr) {
    return note_id_for(index, std::string_view(path.native()), shared);
}

NoteEntry* find_mutable(VaultIndex& index, NoteId id) {
    auto it = index.entries.find(id);
    return it == index.entries.end() ? nullptr : &it->second;
}

void store_rebuilt(VaultIndex& index, const std::filesystem::path& path, std::string_view text,
                   std::optional<std::vector<std::string>> tags) {
    NoteEntry entry = build_note_entry(text, std::move(tags));
    entry.stamp = disk_stamp_of(path);
    index_insert(index, path, std::move(entry));
    index.dirty = true;
}

// Removes an id's entry and its tags, but not its key in paths.
void forget_entry(VaultIndex& index, NoteId id) {
    auto it = index.entries.find(id);
    if (it == index.entries.end()) return;
    remove_from_tags(index, id, it->second.tags);
    index.inbound.changing().remove_note(it->second.links);
    index.entries.erase(it);
    clear_row(index.rows, id);
}

}  // namespace

bool NoteIdList::insert(NoteId id) {
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (it != ids_.end() && *it == id) return false;
    ids_.insert(it, id);
    return true;
}

bool NoteIdList::erase(NoteId id) {
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (it == ids_.end() || *it != id) return false;
    ids_.erase(it);
    return true;
}

std::size_t NoteIdList::count(NoteId id) const {
    return std::binary_search(ids_.begin(), ids_.end(), id) ? 1 : 0;
}

void NoteIdList::insert_many(const std::vector<NoteId>& ids) {
    ids_.insert(ids_.end(), ids.begin(), ids.end());
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
}

void add_to_tags(VaultIndex& index, NoteId id, const std::vector<std::string>& tags) {
    for (const std::string& tag : tags) {
        auto [it, added] = index.tags.try_emplace(tag_key(tag));
        if (added) it->second.name = tag;
        it->second.notes.insert(id);
    }
}

void remove_from_tags(VaultIndex& index, NoteId id, const std::vector<std::string>& tags) {
    for (const std::string& tag : tags) {
        auto it = index.tags.find(tag_key(tag));
        if (it == index.tags.end()) continue;
        it->second.notes.erase(id);
        if (it->second.notes.empty()) index.tags.erase(it);
    }
}

bool tag_key_matches(std::string_view key, std::string_view query) {
    if (key.size() == query.size()) return key == query;
    return key.size() > query.size() && key.substr(0, query.size()) == query && key[query.size()] == '/';
}

void update_note_entry(VaultIndex& index, const std::filesystem::path& path, std::string_view text) {
    store_rebuilt(index, path, text, std::nullopt);
}

void update_note_entry_tagged(VaultIndex& index, const std::filesystem::path& path, std::string_view text,
                              std::vector<std::string> tags) {
    store_rebuilt(index, path, text, std::move(tags));
}

void index_insert(VaultIndex& index, const std::filesystem::path& path, NoteEntry entry) {
    SharedPath shared;
    const std::size_t known = index.paths.size();
    NoteId id = note_id_for(index, path, &shared);  // a new path is noted there
    entry.path = std::move(shared);
    std::vector<std::string> old_tags;
    if (NoteEntry* old = find_mutable(index, id)) {
        old_tags = std::move(old->tags);
        index.inbound.changing().remove_note(old->links);
    }
    remove_from_tags(index, id, old_tags);
    add_to_tags(index, id, entry.tags);
    index.inbound.changing().add_note(entry.links);
    note_row(index.rows, id, entry);
    index.entries.insert_or_assign(id, std::move(entry));
    if (index.paths.size() == known) note_stored(index, path.native());
    ++index.generation;
}

namespace {

// The id a path's key has, entering the key when new; key becomes the stored key.
NoteId note_id_for_key(VaultIndex& index, SharedPath& key) {
    auto [it, fresh] = index.paths.try_emplace(key, index.next_id);
    if (fresh) {
        ++index.next_id;
    } else {
        key = it->first;
    }
    note_stored(index, *key);
    return it->second;
}

// Files each stored id's tags once, in the order first stored, with its last entry's tags.
void add_stored_tags(VaultIndex& index, const std::vector<NoteId>& stored) {
    // Ids in rising order (new paths, as a scan into an empty index stores them) come once each.
    const bool rising = std::adjacent_find(stored.begin(), stored.end(), std::greater_equal<>()) == stored.end();
    std::unordered_set<NoteId> seen;
    if (!rising) seen.reserve(stored.size());
    std::unordered_map<std::string, std::vector<NoteId>> added;
    // Tags repeat across notes: each written form is lower-cased and looked up once.
    std::unordered_map<std::string_view, std::vector<NoteId>*> ids_of_form;
    for (const NoteId id : stored) {
        // A path stored twice counts once, with its last entry.
        if (!rising && !seen.insert(id).second) continue;
        for (const std::string& tag : index.entries.at(id).tags) {
            auto [known, first] = ids_of_form.try_emplace(tag);
            if (first) {
                std::string key = tag_key(tag);
                auto [it, fresh] = added.try_emplace(std::move(key));
                if (fresh && !index.tags.contains(it->first)) index.tags[it->first].name = tag;
                known->second = &it->second;
            }
            known->second->push_back(id);
        }
    }
    for (auto& [key, ids] : added) index.tags[key].notes.insert_many(ids);
}

// Entries first, each replacing what its path had; then each stored id's tags once.
template <typename Item, typename IdOf, typename EntryOf>
void insert_in_order(VaultIndex& index, std::vector<Item>& items, IdOf id_of, EntryOf entry_of) {
    std::vector<NoteId> stored;
    stored.reserve(items.size());
    index.entries.reserve(index.entries.size() + items.size());
    for (Item& item : items) {
        NoteId id = id_of(item);
        NoteEntry& entry = entry_of(item);
        if (NoteEntry* old = find_mutable(index, id)) {
            remove_from_tags(index, id, old->tags);
            index.inbound.changing().remove_note(old->links);
        }
        index.inbound.changing().add_note(entry.links);
        note_row(index.rows, id, entry);
        index.entries.insert_or_assign(id, std::move(entry));
        stored.push_back(id);
    }
    add_stored_tags(index, stored);
    ++index.generation;
}

// Files entry i's tags (tags_of(i), i below count) under id base + i, each written form
// lower-cased and looked up once: after that its ids' list is found by the form alone.
template <typename TagsOf>
void add_tags_from_texts(VaultIndex& index, std::size_t count, TagsOf tags_of, NoteId base) {
    std::unordered_map<std::string, std::vector<NoteId>> added;
    std::unordered_map<std::string_view, std::vector<NoteId>*> ids_of_form;
    for (std::size_t i = 0; i < count; ++i) {
        for (const std::string& tag : tags_of(i)) {
            auto [known, first] = ids_of_form.try_emplace(tag);
            if (first) {
                auto [it, fresh] = added.try_emplace(tag_key(tag));
                if (fresh) index.tags[it->first].name = tag;
                known->second = &it->second;
            }
            known->second->push_back(base + i);
        }
    }
    for (auto& [key, ids] : added) index.tags[key].notes.insert_many(ids);
}

// As add_tags_from_texts, from the tags' positions in their table: each position's key is
// found once, and the entries themselves are not read.
void add_tags_from_positions(VaultIndex& index, const TagPositions& tags, NoteId base) {
    constexpr std::size_t kUnseen = static_cast<std::size_t>(-1);
    std::vector<std::size_t> group_of(tags.texts.size(), kUnseen);
    std::unordered_map<std::string, std::size_t> group_by_key;
    struct Group {
        std::string key;
        std::string_view name;
        std::vector<NoteId> ids;
    };
    std::vector<Group> groups;
    std::size_t at = 0;
    for (std::size_t i = 0; i < tags.counts.size(); ++i) {
        for (std::size_t end = at + tags.counts[i]; at < end; ++at) {
            const std::size_t position = tags.positions[at];
            std::size_t& group = group_of[position];
            if (group == kUnseen) {
                auto [it, fresh] = group_by_key.try_emplace(tag_key(tags.texts[position]), groups.size());
                if (fresh) groups.push_back(Group{it->first, tags.texts[position], {}});
                group = it->second;
            }
            groups[group].ids.push_back(base + i);
        }
    }
    for (Group& group : groups) {
        TagNotes& notes = index.tags[group.key];
        notes.name = std::string(group.name);
        notes.notes.insert_many(group.ids);
    }
}

// The positions can be read for count entries: one count each, and every position in the table.
bool positions_in_bounds(const TagPositions& tags, std::size_t count) {
    if (tags.counts.size() != count) return false;
    std::size_t total = 0;
    for (const std::size_t n : tags.counts) total += n;
    if (total != tags.positions.size()) return false;
    return std::all_of(tags.positions.begin(), tags.positions.end(),
                       [&](std::size_t at) { return at < tags.texts.size(); });
}

bool positions_fit(const TagPositions& tags, const std::vector<NoteEntry>& entries) {
    if (tags.counts.size() != entries.size()) return false;
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (tags.counts[i] != entries[i].tags.size() || tags.positions.size() - at < tags.counts[i]) return false;
        for (const std::string& tag : entries[i].tags) {
            const std::size_t position = tags.positions[at++];
            if (position >= tags.texts.size() || tags.texts[position] != tag) return false;
        }
    }
    return at == tags.positions.size();
}

// The links of the entries an empty index is filled with, counted on every processor a part at
// a time: one thread took most of a second over a million notes.
void count_links_on_threads(VaultIndex& index, std::span<const NoteEntry> entries) {
    InboundLinksFill fill(index.inbound.changing());
    constexpr std::size_t kPart = 4096;
    const std::size_t parts = (entries.size() + kPart - 1) / kPart;
    const std::size_t threads = std::clamp<std::size_t>(logical_processors(), 1, kMaxScanThreads);
    std::atomic<std::size_t> next{0};
    std::exception_ptr fault;
    std::mutex fault_lock;
    const std::function<void(std::size_t)> work = [&](std::size_t) {
        try {
            for (std::size_t p = next.fetch_add(1); p < parts; p = next.fetch_add(1))
                fill.add(entries.subspan(p * kPart, std::min(kPart, entries.size() - p * kPart)));
        } catch (...) {
            std::lock_guard hold(fault_lock);
            if (!fault) fault = std::current_exception();
        }
    };
    run_chunk_tasks(std::min(threads, std::max<std::size_t>(parts, 1)), work, true, spawn_thread);
    if (fault) std::rethrow_exception(fault);
    fill.finish(threads);
}

// Fills an empty index on two threads (on this one alone without `second_thread`), taking entry
// i's id as next_id + i: the path keys on one, then the tags when their positions are given; the
// tags (otherwise), the link counts (`counted` finished, when given) and the entries on the
// other. Ids follow that order unless a path comes twice; then the work is undone and false
// returned, with the entries as they came.
bool fill_empty_index(VaultIndex& index, std::vector<NoteEntry>& entries, const TagPositions* positions,
                      InboundLinksFill* counted, bool second_thread) {
    index.stored_since.reset();
    const NoteId base = index.next_id;
    std::vector<SharedPath> keys;
    keys.reserve(entries.size());
    for (const NoteEntry& entry : entries) keys.push_back(entry.path);
    bool repeated = false;
    std::exception_ptr fault;
    auto fill_paths = [&] {
        try {
            index.paths.reserve(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!index.paths.try_emplace(keys[i], base + i).second) {
                    repeated = true;
                    return;
                }
            }
            if (positions) add_tags_from_positions(index, *positions, base);
        } catch (...) {
            fault = std::current_exception();
        }
    };
    std::optional<std::thread> paths_worker = second_thread ? spawn_thread(fill_paths) : std::nullopt;
    if (!paths_worker) fill_paths();
    std::exception_ptr own_fault;
    try {
        if (!positions) {
            add_tags_from_texts(
                index, entries.size(),
                [&](std::size_t i) -> const std::vector<std::string>& { return entries[i].tags; }, base);
        }
        if (counted) {
            counted->finish(std::clamp<std::size_t>(logical_processors(), 1, kMaxScanThreads));
        } else {
            count_links_on_threads(index, entries);
        }
        index.entries.reserve(entries.size());
        index.rows = {};  // rows left from entries gone before may be held by a snapshot
        reserve_rows(index.rows, base, base + entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            note_fresh_row(index.rows, base + i, entries[i]);
            index.entries.emplace(base + i, std::move(entries[i]));
        }
        index.rows.count = entries.size();
    } catch (...) {
        own_fault = std::current_exception();
    }
    if (paths_worker) paths_worker->join();
    if (!fault) fault = own_fault;
    if (!repeated && !fault) {
        index.next_id = base + entries.size();
        ++index.generation;
        return true;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (auto it = index.entries.find(base + i); it != index.entries.end()) entries[i] = std::move(it->second);
    }
    index.paths.clear();
    index.entries.clear();
    index.tags.clear();
    index.rows = {};
    index.inbound = {};
    if (fault) std::rethrow_exception(fault);
    return false;
}

}  // namespace

void index_insert_all(VaultIndex& index, std::vector<std::pair<std::string, NoteEntry>> entries) {
    if (entries.empty()) return;
    insert_in_order(
        index, entries,
        [&](std::pair<std::string, NoteEntry>& item) {
            // Keyed first, so a new path (most, in a scan) is hashed once, not for a look and
            // again for its entry.
            SharedPath key = std::make_shared<const std::string>(std::move(item.first));
            auto [it, fresh] = index.paths.try_emplace(key, index.next_id);
            if (fresh) {
                ++index.next_id;
                note_stored(index, *key);
            } else {
                key = it->first;
            }
            item.second.path = std::move(key);
            return it->second;
        },
        [](std::pair<std::string, NoteEntry>& item) -> NoteEntry& { return item.second; });
}

void index_insert_all(VaultIndex& index, std::vector<NoteEntry> entries, const TagPositions* tags,
                      InboundLinksFill* counted) {
    if (tags && !positions_fit(*tags, entries)) tags = nullptr;
    if (std::any_of(entries.begin(), entries.end(), [](const NoteEntry& entry) { return !entry.path; })) {
        std::erase_if(entries, [](const NoteEntry& entry) { return !entry.path; });
        tags = nullptr;
        counted = nullptr;  // it holds the links of entries left out
    }
    if (entries.empty()) return;
    // Below this a second thread costs more than it saves.
    constexpr std::size_t kTwoThreadFill = 4096;
    const bool empty = index.paths.empty() && index.entries.empty() && index.tags.empty();
    // Links counted already are only finished: a fill of fewer entries stays on this thread.
    const bool two_threads = entries.size() >= kTwoThreadFill;
    if (empty && (two_threads || counted) && fill_empty_index(index, entries, tags, counted, two_threads)) return;
    insert_in_order(
        index, entries, [&](NoteEntry& entry) { return note_id_for_key(index, entry.path); },
        [](NoteEntry& entry) -> NoteEntry& { return entry; });
}

RunFill::RunFill(VaultIndex& index, std::size_t expected)
    : index_(index),
      base_(index.next_id),
      started_empty_(index.paths.empty() && index.entries.empty() && index.tags.empty()) {
    index.stored_since.reset();
    // Only an empty index is filled in place; into another, every run goes in order at finish.
    failed_ = !started_empty_;
    if (failed_) return;
    index.paths.reserve(expected);
    index.entries.reserve(expected);
    index.rows = {};  // rows left from entries gone before may be held by a snapshot
    reserve_rows(index.rows, base_, base_ + expected);
    index.inbound = {};
    stored_entries_.reserve(expected);
}

void RunFill::store(std::size_t first, std::vector<NoteEntry> entries) {
    const std::size_t count = entries.size();
    const bool have_paths =
        std::all_of(entries.begin(), entries.end(), [](const NoteEntry& entry) { return entry.path != nullptr; });
    try {
        {
            std::lock_guard guard(aside_lock_);
            runs_.emplace_back(first, count);
        }
        bool keyed = false;
        {
            std::lock_guard guard(paths_lock_);
            if (!have_paths) failed_ = true;
            if (!failed_) {
                std::size_t done = 0;
                while (done < count && index_.paths.try_emplace(entries[done].path, base_ + first + done).second)
                    ++done;
                keyed = done == count;
                if (!keyed) failed_ = true;  // a path came twice
            }
        }
        if (keyed) {
            // Digests not made with the links are made before the lock, on this run's thread.
            for (NoteEntry& entry : entries) {
                if (!entry.links_digested) {
                    entry.links_digest = link_digest(entry.links);
                    entry.links_digested = true;
                }
            }
            std::lock_guard guard(entries_lock_);
            for (std::size_t j = 0; j < count; ++j) {
                note_row(index_.rows, base_ + first + j, entries[j]);
                stored_entries_.push_back(&index_.entries.emplace(base_ + first + j, std::move(entries[j])).first->second);
            }
            stored_ += count;
            return;
        }
        std::lock_guard guard(aside_lock_);
        aside_.emplace_back(first, std::move(entries));
    } catch (...) {
        std::lock_guard guard(aside_lock_);
        if (!fault_) fault_ = std::current_exception();
    }
}

void RunFill::finish(std::size_t kept, const TagPositions* tags) {
    if (fault_) {
        if (started_empty_) {
            index_.paths.clear();
            index_.entries.clear();
            index_.tags.clear();
            index_.rows = {};
            index_.inbound = {};
        }
        std::rethrow_exception(fault_);
    }
    // In place when the stored runs, all in the tables and kept entries in number, follow each
    // other from 0: then they cover [0, kept) once each.
    bool in_place = !failed_ && aside_.empty() && stored_ == kept;
    if (in_place) {
        std::sort(runs_.begin(), runs_.end());
        std::size_t next = 0;
        for (const auto& [first, count] : runs_) {
            if (first != next) in_place = false;
            next = first + count;
        }
    }
    if (in_place) {
        if (kept == 0) return;
        // Counted out of the way of the start's first frame, on a thread of its own: a million
        // notes' links took the start a tenth of a second more on four processors. Every change
        // of the index waits for them.
        index_.inbound.count_later(std::move(stored_entries_));
        if (tags && positions_in_bounds(*tags, kept)) {
            add_tags_from_positions(index_, *tags, base_);
        } else {
            add_tags_from_texts(
                index_, kept,
                [&](std::size_t i) -> const std::vector<std::string>& { return index_.entries.at(base_ + i).tags; },
                base_);
        }
        index_.next_id = base_ + kept;
        ++index_.generation;
        return;
    }
    // The entries at [0, kept), taken back in order; the index as it was before the fill.
    std::vector<NoteEntry> ordered(kept);
    std::vector<bool> have(kept, false);
    auto take = [&](std::size_t position, NoteEntry& entry) {
        if (position >= kept || have[position]) return;
        ordered[position] = std::move(entry);
        have[position] = true;
    };
    if (started_empty_) {
        for (auto& [id, entry] : index_.entries) {
            if (id >= base_) take(static_cast<std::size_t>(id - base_), entry);
        }
        index_.paths.clear();
        index_.entries.clear();
        index_.tags.clear();
        index_.rows = {};
        index_.inbound = {};
    }
    stored_entries_ = {};
    for (auto& [first, run] : aside_) {
        for (std::size_t j = 0; j < run.size(); ++j) take(first + j, run[j]);
    }
    aside_.clear();
    // A position never stored stays an entry without a path, which the insert leaves out.
    index_insert_all(index_, std::move(ordered), tags);
}

NoteEntry& entry_for_path(VaultIndex& index, const std::filesystem::path& path) {
    SharedPath shared;
    NoteId id = note_id_for(index, path, &shared);
    auto [it, added] = index.entries.try_emplace(id);
    if (added) {
        it->second.path = std::move(shared);
        note_row(index.rows, id, it->second);
    }
    return it->second;
}

void set_note_looks(VaultIndex& index, const std::filesystem::path& path, std::optional<std::string> color,
                    std::optional<std::string> icon, std::optional<std::string> title) {
    NoteEntry& entry = entry_for_path(index, path);
    if (entry.color == color && entry.icon == icon && entry.title == title) return;
    entry.color = std::move(color);
    entry.icon = std::move(icon);
    entry.title = std::move(title);
    entry.edited = true;
    ++index.generation;
}

bool set_note_tags(VaultIndex& index, const std::filesystem::path& path, std::vector<std::string> tags) {
    NoteId id = note_id_for(index, path);
    NoteEntry& entry = entry_for_path(index, path);
    if (entry.tags == tags) return false;
    std::vector<std::string> old_tags = std::move(entry.tags);
    entry.tags = std::move(tags);
    entry.edited = true;
    remove_from_tags(index, id, old_tags);
    add_to_tags(index, id, entry.tags);
    return true;
}

std::vector<SharedPath> index_paths_at_or_under(const VaultIndex& index, std::string_view from) {
    std::vector<SharedPath> keys;
    // A note's path is no folder: a note renamed alone is found by its key.
    if (auto alone = index.paths.find(from); alone != index.paths.end()) {
        keys.push_back(alone->first);
        return keys;
    }
    for (const auto& [key, id] : index.paths) {
        if (path_remainder(*key, from)) keys.push_back(key);
    }
    return keys;
}

void rename_in_index(VaultIndex& index, const std::filesystem::path& from, const std::filesystem::path& to,
                     const std::vector<SharedPath>* keys) {
    std::vector<SharedPath> found;
    if (!keys) {
        found = index_paths_at_or_under(index, from.native());
        keys = &found;
    }
    bool moved = false;
    for (const SharedPath& key : *keys) {
        auto rest = path_remainder(*key, from.native());
        if (!rest) continue;
        auto it = index.paths.find(key);
        if (it == index.paths.end()) continue;  // taken out as another move's target
        NoteId id = it->second;
        index.paths.erase(it);

        std::filesystem::path target = to;
        if (PathComponents(*rest).next()) target /= std::string(*rest);
        auto shared = std::make_shared<const std::string>(target.native());
        auto existing = index.paths.find(std::string_view(*shared));
        if (existing != index.paths.end()) {
            forget_entry(index, existing->second);
            index.paths.erase(existing);
        }
        index.paths.emplace(shared, id);
        note_stored(index, *shared);
        if (NoteEntry* entry = find_mutable(index, id)) {
            entry->path = shared;
            note_row(index.rows, id, *entry);
        }
        moved = true;
    }
    if (moved) {
        ++index.generation;
        index.dirty = true;
    }
}

void drop_missing_notes(VaultIndex& index, const PathSet& present) {
    for (auto it = index.entries.begin(); it != index.entries.end();) {
        const NoteEntry& entry = it->second;
        if (entry.path && present.count(std::string_view(*entry.path))) {
            ++it;
            continue;
        }
        NoteId id = it->first;
        if (entry.path) {
            auto key = index.paths.find(std::string_view(*entry.path));
            if (key != index.paths.end() && key->second == id) index.paths.erase(key);
        }
        remove_from_tags(index, id, entry.tags);
        index.inbound.changing().remove_note(entry.links);
        clear_row(index.rows, id);
        it = index.entries.erase(it);
    }
}

bool remove_note_entry(VaultIndex& index, std::string_view path) {
    auto key = index.paths.find(path);
    if (key == index.paths.end()) return false;
    const NoteId id = key->second;
    index.paths.erase(key);
    const bool had = index.entries.contains(id);
    forget_entry(index, id);
    return had;
}

std::size_t entry_parts(const VaultIndex& index, std::size_t per_part) {
    return std::max<std::size_t>(1, index.entries.size() / std::max<std::size_t>(per_part, 1));
}

void look_at_entries(const VaultIndex& index, std::size_t parts,
                     const std::function<void(std::size_t, const NoteEntry&)>& look) {
    const auto& entries = index.entries;
    if (parts <= 1) {
        for (const auto& [id, entry] : entries) look(0, entry);
        return;
    }
    const std::size_t buckets = entries.bucket_count();
    const std::function<void(std::size_t)> part = [&](std::size_t p) {
        for (std::size_t b = buckets * p / parts, end = buckets * (p + 1) / parts; b < end; ++b) {
            for (auto it = entries.begin(b); it != entries.end(b); ++it) look(p, it->second);
        }
    };
    // The kept threads, or threads of their own while another thread's call holds those (a
    // rescan reading the vault): the caller alone walked a million entries in one frame.
    run_chunk_tasks(parts, part, true, spawn_thread);
}

const NoteEntry* find_entry(const VaultIndex& index, std::string_view path) {
    auto key = index.paths.find(path);
    if (key == index.paths.end()) return nullptr;
    auto it = index.entries.find(key->second);
    return it == index.entries.end() ? nullptr : &it->second;
}

std::optional<std::string> note_title(const VaultIndex& index, const std::filesystem::path& path) {
    const NoteEntry* entry = find_entry(index, path);
    return entry ? entry->title : std::nullopt;
}

std::optional<std::string> note_color(const VaultIndex& index, const std::filesystem::path& path) {
    const NoteEntry* entry = find_entry(index, path);
    return entry ? entry->color : std::nullopt;
}

std::optional<std::string> note_icon(const VaultIndex& index, const std::filesystem::path& path) {
    const NoteEntry* entry = find_entry(index, path);
    return entry ? entry->icon : std::nullopt;
}

std::optional<NoteLooks> note_looks(const VaultIndex& index, std::string_view path) {
    const NoteEntry* entry = find_entry(index, path);
    if (!entry) return std::nullopt;
    return NoteLooks{entry->title, entry->icon, entry->color};
}

const std::vector<std::string>& note_tags(const VaultIndex& index, const std::filesystem::path& path) {
    const NoteEntry* entry = find_entry(index, path);
    return entry ? entry->tags : kNoTexts;
}

const std::vector<std::string>& indexed_links(const VaultIndex& index, const std::filesystem::path& path) {
    const NoteEntry* entry = find_entry(index, path);
    return entry ? entry->links : kNoTexts;
}

bool note_has_waypoint(const VaultIndex& index, const std::filesystem::path& path) {
    const NoteEntry* entry = find_entry(index, path);
    return entry && entry->has_waypoint;
}

bool entry_has_tag(const NoteEntry& entry, std::string_view tag) {
    std::string query = tag_key(tag);
    for (const std::string& own : entry.tags) {
        if (tag_key_matches(lower_text(own), query)) return true;
    }
    return false;
}

bool note_has_tag(const VaultIndex& index, const std::filesystem::path& path, std::string_view tag) {
    const NoteEntry* entry = find_entry(index, path);
    return entry && entry_has_tag(*entry, tag);
}

}  // namespace tavrik
