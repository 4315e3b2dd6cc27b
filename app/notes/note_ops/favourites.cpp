#include "app/notes/note_ops/favourites.h"

#include "app/notes/documents/favourite_list.h"
#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "core/vault/favourites.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "fs/vault_path.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/sidebar/tree_icons.h"

namespace tavrik {
namespace {

// The icon a note's icon property names, when it names one.
std::optional<Icon> property_icon(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> named = note_icon(app.index, path)) return parse_icon_value(*named);
    return std::nullopt;
}

std::string file_name_text(const std::filesystem::path& path) {
    return path.has_filename() ? path_component_text(path.filename()) : std::string();
}

}  // namespace

commands::SectionItem favourite_rows(const App& app, const std::filesystem::path& root, const std::string& key,
                                     const VaultTreeNode& node) {
    commands::SectionItem row;
    row.key = key;
    row.favourite_path = node.path.string();
    row.target = {commands::ItemTarget::Kind::Path, vault_path_of(root, node.path).value_or(node.path.string())};
    if (node.is_folder()) {
        const bool open = app.expanded_keys.contains("favourites/" + key);
        const VaultTreeNode* folder_note = folder_note_of(node);
        std::optional<std::string> title = folder_note ? note_title(app.index, folder_note->path) : std::nullopt;
        row.label = title ? std::move(*title) : file_name_text(node.path);
        std::optional<Icon> named = folder_note ? property_icon(app, folder_note->path) : std::nullopt;
        row.icon = named.value_or(folder_icon(open));
        std::vector<commands::SectionItem> children;
        if (open && node.children) children = favourite_folder_children(app, root, *node.children, folder_note, key);
        row.children = std::move(children);
    } else {
        row.label = display_name(app, node.path);
        row.icon = property_icon(app, node.path).value_or(file_icon(file_name_text(node.path)));
    }
    return row;
}

std::vector<std::pair<const VaultTreeNode*, std::string>> favourite_child_keys(
    const std::vector<VaultTreeNode>& children, const VaultTreeNode* folder_note, const std::string& key,
    const DiskPathSet& hidden, bool show_hidden) {
    std::vector<std::pair<const VaultTreeNode*, std::string>> out;
    for (const VaultTreeNode& child : children) {
        if (folder_note && vault::same_components(child.path, folder_note->path)) continue;
        if (!show_hidden && hidden.contains(child.path)) continue;
        const std::filesystem::path name = child.path.filename();
        const bool plain = !name.empty() && name != "." && name != "..";
        out.emplace_back(&child, key + "/" + (plain ? path_component_text(name) : std::string()));
    }
    return out;
}

std::vector<commands::SectionItem> favourite_folder_children(const App& app, const std::filesystem::path& root,
                                                             const std::vector<VaultTreeNode>& children,
                                                             const VaultTreeNode* folder_note, const std::string& key) {
    std::vector<commands::SectionItem> rows;
    for (const auto& [child, child_key] :
         favourite_child_keys(children, folder_note, key, app.vault_state.hidden_set, app.settings.show_hidden)) {
        rows.push_back(favourite_rows(app, root, child_key, *child));
    }
    return rows;
}

void build_favourites_section(App& app) {
    const Favourites& favourites = app.vault_state.favourite_paths;
    app.favourite_paths.clear();
    app.favourites_built_at = app.index_generation;
    if (!app.vault_path || favourites.empty()) {
        app.favourites_sidebar_section.reset();
        return;
    }
    const std::filesystem::path& root = *app.vault_path;
    commands::PluginSection section{"favourites", "Favourites", {}, {}};
    for (std::size_t i = 0; i < favourites.size(); ++i) {
        const std::filesystem::path path = disk_path_of(root, favourites[i]);
        app.favourite_paths.insert(path);
        const std::string key = favourite_key(i, favourites[i]);
        if (const VaultTreeNode* node = find_tree_node(app.tree.nodes, path)) {
            section.items.push_back(favourite_rows(app, root, key, *node));
            continue;
        }
        // Gone from the vault: a plain file row until the list changes.
        commands::SectionItem row;
        row.key = key;
        row.label = display_name(app, path);
        row.favourite_path = path.string();
        row.target = {commands::ItemTarget::Kind::Path, favourites[i]};
        row.icon = file_icon(file_name_text(path));
        section.items.push_back(std::move(row));
    }
    app.favourites_sidebar_section = std::move(section);
}

bool toggle_favourite(App& app, const std::filesystem::path& path, bool add) {
    if (!app.vault_path || !app.fs) return false;
    if (!set_favourite(app.vault_state.favourite_paths, *app.vault_path, path, add)) return false;
    store_favourites(app);
    build_favourites_section(app);
    return true;
}

void set_favourite_of(App& app, const std::filesystem::path& path, bool add, double now) {
    if (!toggle_favourite(app, path, add)) return;
    set_status(app, quoted_name(app, path) + (add ? " is in your favourites" : " is out of your favourites"), now);
}

void toggle_favourite_of(App& app, const std::filesystem::path& path, double now) {
    const bool add = !app.vault_path || !is_favourite(app.vault_state.favourite_paths, *app.vault_path, path);
    set_favourite_of(app, path, add, now);
}

void pick_favourite(App& app, double now) {
    const Favourites& favourites = app.vault_state.favourite_paths;
    if (!app.vault_path || favourites.empty()) {
        set_status_str(app, "Nothing in your favourites yet", now);
        return;
    }
    std::vector<PickerItem> items;
    for (const std::string& favourite : favourites) {
        PickerItem item;
        item.key = favourite;
        item.title = display_name(app, disk_path_of(*app.vault_path, favourite));
        item.subtitle = parent_of(favourite).value_or(std::string());
        items.push_back(std::move(item));
    }
    open_picker(app, "favourite", "Favourites", "Go to a favourite\u2026", Icon(IconKind::StarOn), std::move(items));
}

const std::optional<commands::PluginSection>& favourites_section_for_sidebar(App& app,
                                                                            const std::set<std::string>& expanded) {
    const bool missing = !app.favourites_sidebar_section && !app.vault_state.favourite_paths.empty();
    if (expanded != app.expanded_keys || missing || app.favourites_built_at != app.index_generation) {
        app.expanded_keys = expanded;
        build_favourites_section(app);
    }
    return app.favourites_sidebar_section;
}

}  // namespace tavrik
