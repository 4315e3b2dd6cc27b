#pragma once
// The sidebar's Favourites section: drops on it (a favourite moved to another place, or a
// file-tree item made a favourite where it was dropped, the list then stored in the vault's
// database), and what its rows and stars ask for.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/vault/favourites.h"
#include "ui/shell/sidebar/sidebar_action.h"

namespace tavrik {

struct App;

struct FavouriteDrop {
    std::string dragged;                  // a favourite key, else the dragged item's vault path
    std::optional<std::string> onto;      // the key of the favourite it was dropped on
    bool after = false;
};

// The index a key names while the entry there still has its path.
std::optional<std::size_t> favourite_key_matches(const Favourites& favourites, std::string_view key);

void favourites_section(App& app, const FavouriteDrop& drop);

// Carries out a sidebar action that concerns the favourites: a star (of a tree row or of a
// favourite) adds or takes out, a click on a favourite opens its item (a favourite folder shown
// without child rows also opens or closes in `expanded`, the sidebar's expanded groups), and a
// drop on the section moves or adds. False for any other action.
bool run_favourite_action(App& app, std::set<std::string>& expanded, const SidebarAction& action, double now);

}  // namespace tavrik
