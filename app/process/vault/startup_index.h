#pragma once
// The start-up index reader: while the window is being made, one detached thread decodes the
// first vault's kept index copy while a second lists its folder tree, then builds the link
// lookup (and reads the notes of a small vault with no index yet), and leaves the result in a
// process-wide slot tagged with the vault's path. Opening that vault waits for the reader
// rather than doing the same work again beside it.
//
// Once the first disk vault has been opened the slot closes: whatever it holds is dropped and
// a result stored later is dropped too, so a stale start-up scan is never taken by a later
// opening of the same folder.

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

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
    // The unfinished writes the reader removed (remove_stale_write_temporaries); none when it
    // did not look, and the opening looks itself.
    std::optional<std::size_t> write_temporaries_removed;
};

// Starts the reader for an existing folder (links followed); does nothing otherwise.
void spawn_startup_index(std::filesystem::path vault);
// The thread's body; its only effect is the slot.
void startup_index_job(std::filesystem::path vault);

// Moves the result out when its path equals `vault` component by component ("/" or "\",
// doubled and trailing separators make no difference; letter case does). Never waits.
std::optional<StartupIndex> take_startup_index(const std::filesystem::path& vault);
// As take_startup_index, after waiting for a reader spawned for `vault` to store its result
// or give up; returns at once when no reader is at work on that vault.
std::optional<StartupIndex> await_startup_index(const std::filesystem::path& vault);
// Drops what the slot holds and refuses later results.
void close_startup_index();

// Tests: stores a result as the thread would, and opens the slot again.
void store_startup_index(StartupIndex result);
void reset_startup_index_for_tests();

}  // namespace tavrik
