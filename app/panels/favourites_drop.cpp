#include "app/panels/favourites_drop.h"

#include <algorithm>
#include <charconv>

#include "app/documents/document_files.h"
#include "app/record/app.h"
#include "fs/state_db.h"

namespace tavrik {
namespace {

std::size_t target_index(std::size_t target, bool after, std::size_t from, std::size_t size) {
    std::size_t to = target + (after ? 1 : 0);
    if (from < to) to -= 1;
    return std::min(to, size - 1);
}

void save_favourites(App& app) {
    put_db_value(app.vault_state.state_db, "favourites", encode_favourites(app.vault_state.favourite_paths));
    write_state_db(app.vault_state.state_db, app.fs);
}

}  // namespace

std::string favourite_key(std::size_t index, std::string_view path) {
    return std::to_string(index) + ":" + std::string(path);
}

std::optional<std::size_t> favourite_key_matches(const Favourites& favourites, std::string_view key) {
    const std::size_t colon = key.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + colon, index);
    if (error != std::errc() || end != key.data() + colon) return std::nullopt;
    if (index >= favourites.size() || favourites[index] != key.substr(colon + 1)) return std::nullopt;
    return index;
}

void favourites_section(App& app, const FavouriteDrop& drop) {
    if (!app.vault_path || !app.fs) return;
    Favourites& favourites = app.vault_state.favourite_paths;
    const std::optional<std::size_t> target = drop.onto ? favourite_key_matches(favourites, *drop.onto) : std::nullopt;
    if (std::optional<std::size_t> from = favourite_key_matches(favourites, drop.dragged)) {
        if (!target) return;
        if (move_favourite(favourites, *from, target_index(*target, drop.after, *from, favourites.size()))) {
            save_favourites(app);
        }
        return;
    }
    std::optional<std::filesystem::path> path = vault_abs_path(app, drop.dragged);
    if (!path) return;
    auto known = std::find(favourites.begin(), favourites.end(), drop.dragged);
    bool changed = false;
    std::size_t from = static_cast<std::size_t>(known - favourites.begin());
    if (known == favourites.end()) {
        changed = set_favourite(favourites, *app.vault_path, *path, true);
        if (!changed) return;
        from = favourites.size() - 1;
    }
    const std::size_t to = target ? target_index(*target, drop.after, from, favourites.size()) : favourites.size() - 1;
    changed = move_favourite(favourites, from, to) || changed;
    if (changed) save_favourites(app);
}

}  // namespace tavrik
