#pragma once
// The start-up index reader: while the window is being made, one detached thread decodes the
// first vault's kept index copy while a second lists its folder tree, then builds the link
// lookup (and reads the notes of a small vault with no index yet), and leaves the result in a
// process-wide slot tagged with the vault's path. A large index's entries are decoded after the
// listing instead, and handed over after the result (IndexBehind). Opening that vault waits for the reader
// rather than doing the same work again beside it.
//
// Once the first disk vault has been opened the slot closes: whatever it holds is dropped and
// a result stored later is dropped too, so a stale start-up scan is never taken by a later
// opening of the same folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/process/vault/index_behind.h"
#include "core/search/picture_sizes.h"
#include "core/search/search_index.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

struct StartupIndex {
    std::filesystem::path path;  // exactly as handed to spawn_startup_index
    VaultIndex index;
    VaultTree tree;
    LinkLookup links;
    std::vector<DecodedPictureSize> picture_sizes;  // the picture sizes the index file kept
    std::unordered_map<std::string, StoredFilter> stored_filters;  // and its search filters
    StoredFiltersReader stored_filters_reader;  // or what reads them, kept apart, when asked
    // The reader removes unfinished writes (remove_stale_write_temporaries) once it stored its
    // result; false when it will not, and the opening has them removed itself.
    bool removes_write_temporaries = false;
    // For an index file whose entries' body is large: `index` is empty and the entries come
    // here once decoded, after this result was stored.
    std::shared_ptr<IndexBehind> index_behind;
};

// Threads that list a folder vault's root folders at once (read_vault_tree_in_parallel).
unsigned tree_readers();

// Starts the reader for an existing folder (links followed); does nothing otherwise.
void spawn_startup_index(std::filesystem::path vault);
// The thread's body; its only effect is the slot. An index file whose entries' body has
// `entries_behind` bytes or more has them decoded after the result is stored.
void startup_index_job(std::filesystem::path vault, std::uint64_t entries_behind = kEntriesBehindBytes);

// Moves the result out when its path equals `vault` component by component ("/" or "\",
// doubled and trailing separators make no difference; letter case does). Never waits.
std::optional<StartupIndex> take_startup_index(const std::filesystem::path& vault);
// As take_startup_index, after waiting for a reader spawned for `vault` to store its result
// or give up; returns at once when no reader is at work on that vault.
std::optional<StartupIndex> await_startup_index(const std::filesystem::path& vault);
// Removes what crashed writes left below a folder vault (remove_stale_write_temporaries) and
// logs how many; the spawn form does it on a thread of its own (here when none can start).
void remove_write_temporaries_of(const std::filesystem::path& vault);
void spawn_write_temporaries_removal(std::filesystem::path vault);

// Drops what the slot holds and refuses later results.
void close_startup_index();
// Whether the last reader ran out of memory and gave up (told once).
bool take_startup_index_shortage();

// Tests: stores a result as the thread would, and opens the slot again.
void store_startup_index(StartupIndex result);
void reset_startup_index_for_tests();

}  // namespace tavrik
