#pragma once
// The application's tag names (app.tags) kept up to date when one note's tags change: the few
// names that come or go are put in and taken out in place instead of reading every tag of the
// index again, which at 50,000 tags takes longer than a frame.

#include <string>
#include <vector>

#include "core/vault/vault_index.h"

namespace tavrik {

// The index's name for each of a note's tags, read before the note's tags change.
struct TagNamesBefore {
    std::vector<std::string> keys;   // by tag_key
    std::vector<std::string> names;  // the index's name of the key at the same place
};

TagNamesBefore tag_names_before(const VaultIndex& index, const std::vector<std::string>& tags);

// Brings names (sorted, each once, as tag_names_of makes them) to the index once one note's
// tags went from those read in `before` to `tags`: a tag another note still holds stays, one
// no note holds any more goes, and a tag's new spelling takes its old one's place.
void patch_tag_names(std::vector<std::string>& names, const VaultIndex& index, const TagNamesBefore& before,
                     const std::vector<std::string>& tags);

}  // namespace tavrik
