#pragma once
// The vault's favourites list as it follows the items it names: stored in the vault's database
// when it changed, the favourites' disk paths refreshed and the sidebar section dropped, to be
// built again when it is next shown.

#include <filesystem>

namespace tavrik {

struct App;

// Stores the list under "favourites" and marks what is built from it out of date.
void store_favourites(App& app);
// A rename or move: favourites at or under the old path follow it.
void repoint_favourites(App& app, const std::filesystem::path& old_path, const std::filesystem::path& new_path);
// A deletion: favourites at or under the item go.
void forget_favourites(App& app, const std::filesystem::path& path);

}  // namespace tavrik
