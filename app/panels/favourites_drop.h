#pragma once
// Drops on the sidebar's Favourites section: a favourite moved to another place, or a file-tree
// item made a favourite where it was dropped. The list is then stored in the vault's database.

#include <optional>
#include <string>
#include <string_view>

#include "core/vault/favourites.h"

namespace tavrik {

struct App;

struct FavouriteDrop {
    std::string dragged;                  // a favourite key, else the dragged item's vault path
    std::optional<std::string> onto;      // the key of the favourite it was dropped on
    bool after = false;
};

// "{index}:{vault path}".
std::string favourite_key(std::size_t index, std::string_view path);
// The index a key names while the entry there still has its path.
std::optional<std::size_t> favourite_key_matches(const Favourites& favourites, std::string_view key);

void favourites_section(App& app, const FavouriteDrop& drop);

}  // namespace tavrik
