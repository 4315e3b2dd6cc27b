#pragma once
// The note index as record 1 (version 3) of the vault's index file: a table of the tag,
// colour and icon texts, then one entry per note that has a stamp and was not edited from an
// open editor. Loading is tolerant: it keeps every entry read before the first damage, and the
// scan that follows re-reads whatever is missing.

#include <cstdint>
#include <string>

#include "core/vault/vault_index.h"
#include "fs/index_file.h"

namespace tavrik {

inline constexpr std::uint64_t kIndexEntriesRecord = 1;
inline constexpr std::uint64_t kIndexEntriesVersion = 3;

struct IndexEntriesBody {
    std::string bytes;  // the entry count and the entries
    StringTable strings;
};

IndexEntriesBody encode_index_entries(const VaultIndex& index);

// Replaces the index's content with the entries of record 1; dirty stays clear.
void load_index_entries(VaultIndex& index, const DecodedIndex& container);

}  // namespace tavrik
