#pragma once
// The application's tag names (app.tags) kept up to date when notes' tags change: the names
// that come or go are put in and taken out instead of reading every tag of the index again,
// which at 50,000 tags takes longer than a frame.

#include <span>
#include <string>
#include <vector>

#include "core/vault/vault_index.h"

namespace tavrik {

// The index's name for each of the keys of some tags, read before notes carrying them change.
struct TagNamesBefore {
    struct Held {
        std::string key;   // tag_key
        std::string name;  // the index's name for it
    };
    std::vector<Held> held;  // by key, each key once; only keys some note held
};

TagNamesBefore tag_names_before(const VaultIndex& index, std::span<const std::string> tags);

// Brings names (sorted, each once, as tag_names_of makes them) to the index once the notes
// whose tags were read in `before` carry `tags` between them: a tag another note still holds
// stays, one no note holds any more goes, and a tag's new spelling takes its old one's place.
// Keys in both lists are fine; only those keys are looked at.
void patch_tag_names(std::vector<std::string>& names, const VaultIndex& index, const TagNamesBefore& before,
                     std::span<const std::string> tags);

// Every tag of the notes at these paths as the index holds them now (each note's in turn,
// repeats kept): read before and after those notes change, they are what the patch looks at.
std::vector<std::string> tags_of_notes(const VaultIndex& index, std::span<const std::string> paths);

}  // namespace tavrik
