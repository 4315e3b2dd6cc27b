#pragma once
// The vault's favourites: an ordered list of vault paths, kept in the state database under
// "favourites" as a "tdv" string list. Operations report whether they changed the list, so
// nothing is written when nothing changed.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Vault paths in display order, each at most once.
using Favourites = std::vector<std::string>;

// Adds (on) at the end or removes the item; paths outside the vault are never favourites.
bool set_favourite(Favourites& favourites, const std::filesystem::path& root, const std::filesystem::path& path,
                   bool on);

bool is_favourite(const Favourites& favourites, const std::filesystem::path& root,
                  const std::filesystem::path& path);

// Entries at or below from follow it to to, keeping their places; an entry that comes to
// repeat an earlier one is dropped.
bool rename_in_favourites(Favourites& favourites, const std::filesystem::path& root,
                          const std::filesystem::path& from, const std::filesystem::path& to);

// Drops every entry at or below the deleted item's vault path, keeping the others' order.
bool forget_favourites_under(Favourites& favourites, std::string_view vault_path);

// The entry at from ends at index to; the others keep their relative order.
bool move_favourite(Favourites& favourites, std::size_t from, std::size_t to);

// The sidebar row key of the favourite at index: "{index}:{vault path}".
std::string favourite_key(std::size_t index, std::string_view path);

std::string encode_favourites(const Favourites& favourites);

// Never fails: a damaged list keeps what decoded before the damage; empty and repeated
// entries are dropped.
Favourites parse_favourites(std::string_view bytes);

}  // namespace tavrik
