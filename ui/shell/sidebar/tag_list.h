#pragma once
// The Tags section's list: every tag of the index by key with its number of notes, kept up to
// date from the application's tag names and the index without reading every tag each time the
// index changes. At 50,000 tags a whole read of the index's tags takes 8-20 ms on a busy
// machine: the list is made from the names, a change of names is merged in, and the numbers
// are read a share a frame.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"

namespace tavrik {

struct TagList {
    std::vector<TagCount> tags;      // by tag key
    std::vector<std::string> names;  // the names it was made from, sorted
    bool made = false;
    // Moves whenever the tags' names or numbers do.
    std::uint64_t version = 0;
    std::uint64_t generation = 0;  // the index's, when last looked at
    // The numbers still to be read again since the index last changed, from `next` on (wrapping).
    std::size_t unread = 0;
    std::size_t next = 0;
    // The list being made again whole from the names (the first time, or after too many names
    // changed at once), a share a refresh: the names copied and keyed in their order, their
    // numbers read; put in key order once all are. The list above is shown until then.
    bool remaking = false;
    std::vector<std::string> coming_names;  // the first coming_keys.size() of the names
    std::vector<std::string> coming_keys;
    std::vector<TagCount> coming;  // in the names' order
    std::size_t coming_read = 0;  // numbers read at coming_generation, from the first
    std::uint64_t coming_generation = 0;
};

// Names copied and numbers read from the index in one refresh at most.
inline constexpr std::size_t kTagNumbersPerRefresh = 1000;
// Names added or removed at once past which the list is made again whole.
inline constexpr std::size_t kTagNamesMerged = 2000;

// Brings the list to the index and its names (sorted, each once, as the application keeps
// them). True while numbers are still to be read: the caller asks for another frame.
bool refresh_tag_list(TagList& list, const VaultIndex& index, std::span<const std::string> names);

}  // namespace tavrik
