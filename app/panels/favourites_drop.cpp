#include "app/panels/favourites_drop.h"

#include <algorithm>
#include <charconv>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/favourite_list.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/favourites.h"
#include "app/process/record/app.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

std::size_t target_index(std::size_t target, bool after, std::size_t from, std::size_t size) {
    std::size_t to = target + (after ? 1 : 0);
    if (from < to) to -= 1;
    return std::min(to, size - 1);
}

const commands::SectionItem* favourite_row(const App& app, std::string_view key) {
    return app.favourites_sidebar_section ? commands::find_section_item(app.favourites_sidebar_section->items, key) : nullptr;
}

// A favourite key as it stands, or the vault path of a dragged tree item.
std::optional<std::string> dragged_text(const App& app, const commands::DraggedItem& dragged) {
    if (const auto* item = std::get_if<commands::DraggedSectionItem>(&dragged)) {
        if (item->section_id != "favourites") return std::nullopt;
        return item->item_key;
    }
    const auto& tree = std::get<commands::DraggedTreeItem>(dragged);
    const std::filesystem::path path(tree.path);
    if (path.is_absolute()) return vault_path_of(*app.vault_path, path);
    return tree.path;
}

}  // namespace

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
    // The place dropped onto: npos for the end of the list.
    std::size_t target = std::string::npos;
    if (drop.onto)
        if (std::optional<std::size_t> found = favourite_key_matches(favourites, *drop.onto)) target = *found;
    if (std::optional<std::size_t> from = favourite_key_matches(favourites, drop.dragged)) {
        if (target == std::string::npos) return;
        if (move_favourite(favourites, *from, target_index(target, drop.after, *from, favourites.size()))) {
            store_favourites(app);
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
    const std::size_t to =
        target != std::string::npos ? target_index(target, drop.after, from, favourites.size()) : favourites.size() - 1;
    changed = move_favourite(favourites, from, to) || changed;
    if (changed) store_favourites(app);
}

bool run_favourite_action(App& app, std::set<std::string>& expanded, const SidebarAction& action, double now) {
    using namespace sidebar_action;
    if (const auto* star = std::get_if<ToggleFavourite>(&action)) {
        set_favourite_of(app, std::filesystem::path(star->path), star->on, now);
        return true;
    }
    if (const auto* click = std::get_if<SectionItemClicked>(&action)) {
        if (click->section != "favourites") return false;
        // The sidebar opens and closes rows that have child rows; a favourite folder shown closed
        // has none, so its key is toggled here.
        if (const commands::SectionItem* row = favourite_row(app, click->item);
            row && row->children && row->children->empty()) {
            const std::string key = "favourites/" + click->item;
            if (!expanded.erase(key)) expanded.insert(key);
        }
        if (click->target.kind == commands::ItemTarget::Kind::Path) open_sidebar_item(app, click->target.text, now);
        return true;
    }
    if (const auto* drop = std::get_if<DropOnSection>(&action)) {
        if (drop->section != "favourites") return false;
        if (!app.vault_path) return true;
        std::optional<std::string> dragged = dragged_text(app, drop->dragged);
        if (!dragged) return true;
        FavouriteDrop d;
        d.dragged = std::move(*dragged);
        if (drop->item) {
            d.onto = drop->item->item;
            d.after = drop->item->position == ItemDropPosition::After;
        }
        favourites_section(app, d);
        return true;
    }
    return false;
}

}  // namespace tavrik
