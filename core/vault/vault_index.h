#pragma once
// The note index of the open vault: one NoteEntry per note, keyed by the note's disk path,
// with tag sets by tag key. Owned by one thread at a time (the UI thread once the vault is
// open); it has no lock. Paths compare component by component (core/vault/path_compare.h).

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/vault/entry_rows.h"
#include "core/vault/inbound_links.h"
#include "core/vault/note_entry.h"
#include "core/vault/path_compare.h"

namespace tavrik {

// Note ids in ascending order, each once.
class NoteIdList {
public:
    // False when the id was there already.
    bool insert(NoteId id);
    bool erase(NoteId id);
    std::size_t count(NoteId id) const;
    std::size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    std::vector<NoteId>::const_iterator begin() const { return ids_.begin(); }
    std::vector<NoteId>::const_iterator end() const { return ids_.end(); }
    // Adds ids in any order, repeats allowed; the list is sorted once at the end.
    void insert_many(const std::vector<NoteId>& ids);

private:
    std::vector<NoteId> ids_;
};

struct TagNotes {
    std::string name;  // as written by the first note that brought the tag in
    NoteIdList notes;
};

struct VaultIndex {
    VaultIndex() = default;
    VaultIndex(const VaultIndex&) = default;
    VaultIndex(VaultIndex&&) = default;
    VaultIndex& operator=(const VaultIndex&) = default;
    VaultIndex& operator=(VaultIndex&&) = default;
    // Waits for a count of the links still being made from the entries before they go.
    ~VaultIndex() { (void)inbound.links(); }

    // How many notes link to each note name, kept with the entries; a copy of its links() is
    // a snapshot for another thread. First, so that a copy or move, which waits for a count
    // still being made, waits before the entries are replaced.
    KeptInboundLinks inbound;
    std::unordered_map<SharedPath, NoteId, PathHash, PathEqual> paths;
    std::unordered_map<NoteId, NoteEntry> entries;
    std::unordered_map<std::string, TagNotes> tags;  // by tag_key
    NoteId next_id = 0;           // ids are never reused
    std::uint64_t generation = 0;  // readers that cache what they drew compare it
    bool dirty = false;            // the index file is out of date
    // While set, the paths of every entry stored, made or moved to since it was set: with the
    // stamps taken then, they tell a scan begun then which entries it did not see. Unset again
    // past kStoredSinceMost paths, or by a fill of many at once.
    std::optional<std::vector<std::string>> stored_since;
    // Each entry's link digest, path and stamp by its id, kept with the entries.
    EntryRows rows;
};
inline constexpr std::size_t kStoredSinceMost = 4096;

struct NoteLooks {
    std::optional<std::string> title;
    std::optional<std::string> icon;
    std::optional<std::string> color;

    friend bool operator==(const NoteLooks&, const NoteLooks&) = default;
};

// Rebuilds the note's entry from its text and its file's stamp on disk; sets dirty.
void update_note_entry(VaultIndex& index, const std::filesystem::path& path, std::string_view text);
void update_note_entry_tagged(VaultIndex& index, const std::filesystem::path& path, std::string_view text,
                              std::vector<std::string> tags);

// Stores the entry under the path, replacing what the path had; advances generation.
void index_insert(VaultIndex& index, const std::filesystem::path& path, NoteEntry entry);
// index_insert for many entries in order, the tag lists filled in bulk at the end.
void index_insert_all(VaultIndex& index, std::vector<std::pair<std::string, NoteEntry>> entries);
// Every entry's tags in turn as positions in a table of texts, as the index file keeps them.
struct TagPositions {
    std::vector<std::size_t> counts;     // per entry
    std::vector<std::size_t> positions;  // into texts
    std::vector<std::string_view> texts;
};
// As above for entries that carry their path (entries without one are left out). An empty
// index is filled on two threads; tags, when given and matching the entries, spare reading
// the entries' tag texts. `counted`, when given, is a fill of the empty index's link counts
// that every entry was handed to already (as it was read): it is finished here, not counted
// again, unless the entries go in one by one after all.
void index_insert_all(VaultIndex& index, std::vector<NoteEntry> entries, const TagPositions* tags = nullptr,
                      InboundLinksFill* counted = nullptr);
// Fills an empty index from runs of entries made on several threads, each run stored by the
// thread that made it while its entries are fresh in that processor's cache, in any order:
// entry j of the run that starts at position `first` of the whole takes id next_id + first + j.
// finish(kept, tags) then makes the index the entries at positions [0, kept), as
// index_insert_all would: when every stored entry lies there, each position was stored once and
// no path came twice, the stored entries stay where they are and tags (when given, matching
// them) file their tags; otherwise the index is emptied and those entries inserted in order.
class RunFill {
public:
    // Reserves room for `expected` entries.
    RunFill(VaultIndex& index, std::size_t expected);
    RunFill(const RunFill&) = delete;
    RunFill& operator=(const RunFill&) = delete;
    // Entries without a path are kept for finish, which leaves them out.
    void store(std::size_t first, std::vector<NoteEntry> entries);
    void finish(std::size_t kept, const TagPositions* tags);

private:
    VaultIndex& index_;
    const NoteId base_;
    const bool started_empty_;  // the tables hold only what this fill stored
    std::mutex paths_lock_;
    std::mutex entries_lock_;
    std::mutex aside_lock_;
    bool failed_ = false;  // under paths_lock_: from then on runs are kept aside
    std::exception_ptr fault_;
    std::size_t stored_ = 0;  // under entries_lock_: entries in the entries table
    // Runs not in the tables, by their first position; under aside_lock_.
    std::vector<std::pair<std::size_t, std::vector<NoteEntry>>> aside_;
    // Every stored run as (first, count); under aside_lock_.
    std::vector<std::pair<std::size_t, std::size_t>> runs_;
    // The entries stored in the tables, under entries_lock_: their links are counted once the
    // fill is done, on threads of their own.
    std::vector<const NoteEntry*> stored_entries_;
};

// The path's entry for change; an empty one is stored when the path has none.
NoteEntry& entry_for_path(VaultIndex& index, const std::filesystem::path& path);
// Looks shown while a note is edited, before it is saved.
void set_note_looks(VaultIndex& index, const std::filesystem::path& path, std::optional<std::string> color,
                    std::optional<std::string> icon, std::optional<std::string> title);
// True when the tags changed.
bool set_note_tags(VaultIndex& index, const std::filesystem::path& path, std::vector<std::string> tags);
// The paths at or under `from`: the note's alone when a note has that path, else those of the
// notes under it as a folder (a look at every path).
std::vector<SharedPath> index_paths_at_or_under(const VaultIndex& index, std::string_view from);
// After a note or folder was renamed or moved: every path at or under from moves under to.
// `keys`, when given, are those paths as the caller found them.
void rename_in_index(VaultIndex& index, const std::filesystem::path& from, const std::filesystem::path& to,
                     const std::vector<SharedPath>* keys = nullptr);
// Removes the entries whose path is not in present.
void drop_missing_notes(VaultIndex& index, const PathSet& present);
// Removes the path's entry and its tags; false when it had none.
bool remove_note_entry(VaultIndex& index, std::string_view path);

// A look at every entry shared out among the kept threads: `parts` runs of the entry table's
// buckets, about `per_part` entries each, and one run alone for a smaller index.
std::size_t entry_parts(const VaultIndex& index, std::size_t per_part);
// Calls look(part, entry) for every entry, each part on one thread, the parts on the kept
// threads and the calling one (on threads started for them when another call holds the kept
// ones). The entries must not change meanwhile; look must be safe to call on several threads
// at once.
void look_at_entries(const VaultIndex& index, std::size_t parts,
                     const std::function<void(std::size_t, const NoteEntry&)>& look);

const NoteEntry* find_entry(const VaultIndex& index, std::string_view path);
inline const NoteEntry* find_entry(const VaultIndex& index, const std::filesystem::path& path) {
    return find_entry(index, std::string_view(path.native()));
}

std::optional<std::string> note_title(const VaultIndex& index, const std::filesystem::path& path);
std::optional<std::string> note_color(const VaultIndex& index, const std::filesystem::path& path);
std::optional<std::string> note_icon(const VaultIndex& index, const std::filesystem::path& path);
std::optional<NoteLooks> note_looks(const VaultIndex& index, std::string_view path);
const std::vector<std::string>& note_tags(const VaultIndex& index, const std::filesystem::path& path);
const std::vector<std::string>& indexed_links(const VaultIndex& index, const std::filesystem::path& path);
bool note_has_waypoint(const VaultIndex& index, const std::filesystem::path& path);
// The note carries the tag or a tag nested under it ("project/alpha" carries "project").
bool entry_has_tag(const NoteEntry& entry, std::string_view tag);
bool note_has_tag(const VaultIndex& index, const std::filesystem::path& path, std::string_view tag);

// Tag bookkeeping shared with the index file loader.
void add_to_tags(VaultIndex& index, NoteId id, const std::vector<std::string>& tags);
void remove_from_tags(VaultIndex& index, NoteId id, const std::vector<std::string>& tags);

// The tag key equals query, or continues it with "/".
bool tag_key_matches(std::string_view key, std::string_view query);

}  // namespace tavrik
