#pragma once
// Small exact rules over link targets: the key a file is known by in links, whether a target
// mentions it, how a target is rewritten when the file moves, which attachments nothing refers
// to, and which notes carry a property with a wanted value.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/links.h"
#include "core/vault/note_entry.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

// A note's stem, or another file's name, lower-cased; empty when the path has no file name.
std::string link_key_of(std::string_view path);

// The percent-decoded, lower-cased target contains the key.
bool link_target_mentions(std::string_view target, std::string_view key);

// The target rewritten to point at the new path, or none when it does not point at the old
// file, or the result cannot be written into a link of that kind.
std::optional<std::string> rewrite_link_target(std::string_view target,
                                               const std::filesystem::path& old_path,
                                               const std::filesystem::path& new_path,
                                               LinkKind kind);

// Note filter by property: the first property whose key equals `key` (ASCII case folded) must
// exist and, when a value is wanted, hold it (compared lower-cased) or the wanted number.
struct PropertyMatches {
    std::string key;
    std::optional<std::string> value;
    std::optional<double> number;

    // `front_matter` is the entry's kept front-matter text, absent when the note has none or
    // it was too long to keep.
    bool operator()(const std::optional<std::string>& front_matter) const;
    bool operator()(const NoteEntry& entry) const { return (*this)(entry.front_matter); }
};

PropertyMatches property_matches(std::string key, std::optional<std::string> value, std::optional<double> number);

const NoteEntry* entry_by_id(const VaultIndex& index, NoteId id);

}  // namespace tavrik
