#include "app/notes/note_ops/new_note.h"

#include <algorithm>

#include "app/process/record/note_targets.h"
#include "app/notes/documents/auto_properties.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/note_ops/new_files.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "core/markdown/file_kinds.h"
#include "core/templates/template_parse.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

std::string_view trim_chars(std::string_view text, std::string_view chars) {
    const auto first = text.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(chars);
    return text.substr(first, last - first + 1);
}

// A folder a template may name: not empty, no ".." part and no ":" anywhere.
bool acceptable_folder(std::string_view name) {
    name = trim_chars(name, "/\\");
    if (name.empty() || name.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find_first_of("/\\", start);
        const auto part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> template_folder_of_file(const App& app, const std::filesystem::path& path) {
    FsResult<std::string> text = read_text_anywhere(app, path);
    if (!text) return std::nullopt;
    return template_folders(*text);
}

void collect_folder_paths(const std::vector<VaultTreeNode>& nodes, std::vector<std::filesystem::path>& out) {
    for (const VaultTreeNode& node : nodes) {
        if (!node.is_folder()) continue;
        out.push_back(node.path);
        collect_folder_paths(*node.children, out);
    }
}

}  // namespace

std::optional<std::filesystem::path> templates_folder_path(const App& app) {
    if (!app.vault_path) return std::nullopt;
    return disk_path_of(*app.vault_path, templates_folder_setting(app.settings));
}

std::string templates_folder_setting(const Settings& settings) {
    std::string_view folder = trim_chars(settings.templates_folder, " \t\r\n\f\v");
    folder = trim_chars(folder, "/");
    return folder.empty() ? std::string("Templates") : std::string(folder);
}

std::vector<std::filesystem::path> template_notes(const App& app) {
    std::vector<std::filesystem::path> out;
    if (!app.vault_path) return out;
    const std::string folder = templates_folder_setting(app.settings);
    std::vector<const VaultTreeNode*> notes;
    collect_note_nodes(app.tree.nodes, notes);
    for (const VaultTreeNode* node : notes) {
        const auto inside = vault_path_of(*app.vault_path, node->path);
        if (inside && is_same_or_inside(*inside, folder) && *inside != folder) out.push_back(node->path);
    }
    return out;
}

std::optional<std::filesystem::path> find_folder_template(const std::vector<std::filesystem::path>& templates,
                                                          const App& app, std::string_view folder) {
    for (const auto& path : templates) {
        auto named = template_folder_of_file(app, path);
        if (named && *named == folder) return path;
    }
    return std::nullopt;
}

void new_note_in(App& app, const std::optional<std::filesystem::path>& folder, double now) {
    const std::optional<std::filesystem::path> where = folder ? folder : app.vault_path;
    if (!where || !app.fs) {
        set_status(app, "No vault is open: open a folder or an encrypted vault for the new note", now);
        return;
    }
    const std::filesystem::path path = free_path_in(*app.fs, *where, "Untitled");
    std::optional<std::filesystem::path> chosen;
    if (app.vault_path) {
        if (auto inside = vault_path_of(*app.vault_path, *where)) {
            const std::string folder_path(trim_chars(*inside, "/"));
            if (!folder_path.empty()) chosen = find_folder_template(template_notes(app), app, folder_path);
        }
    }
    if (chosen) {
        start_template(app, *chosen, template_target::NewNote{path, true}, std::nullopt, now);
        return;
    }
    create_and_open(app, path, auto_properties_block(app), true, now);
}

void new_note_from_template(App& app, const std::filesystem::path& template_path,
                            const std::optional<std::filesystem::path>& folder, double now) {
    if (!app.vault_path || !app.fs) return;
    std::optional<std::filesystem::path> where = folder;
    if (!where) {
        auto named = template_folder_of_file(app, template_path);
        if (named && acceptable_folder(*named)) where = disk_path_of(*app.vault_path, trim_chars(*named, "/\\"));
    }
    if (!where && app.current_note && *app.current_note < app.notes.size())
        where = app.notes[*app.current_note].path.parent_path();
    if (!where) where = app.vault_path;
    if (auto failed = create_dir_all_anywhere(app, *where)) {
        set_status(app, "Couldn't make the folder: " + *failed, now);
        return;
    }
    const std::filesystem::path path = free_path_in(*app.fs, *where, "Untitled");
    start_template(app, template_path, template_target::NewNote{path, true}, std::nullopt, now);
}

std::string with_template_for(const std::optional<std::string>& value, const FrontMatter& front) {
    std::vector<Property> properties = front.properties;
    if (value)
        set_property(properties, "template-for", PropertyValue::text(*value));
    else
        std::erase_if(properties, [](const Property& p) { return p.key == "template-for"; });
    return format_properties(properties);
}

Result<void> set_template_for(App& app, const std::filesystem::path& template_path,
                              const std::optional<std::string>& value) {
    for (OpenNote& note : app.notes) {
        if (note.path != template_path) continue;
        Document& doc = note.editor.doc;
        const std::string text = doc.rope().to_string();
        const FrontMatter front = parse_properties(text);
        if (front.unclosed) return make_error("its front matter never closes");
        const Rope& rope = doc.rope();
        const CharIdx start = rope.byte_to_char(ByteIdx(front.span.start));
        const CharIdx end = rope.byte_to_char(ByteIdx(front.span.end));
        return doc.replace_range(start, end, with_template_for(value, front));
    }
    FsResult<std::string> text = read_text_anywhere(app, template_path);
    if (!text) return make_error(text.error());
    const FrontMatter front = parse_properties(*text);
    if (front.unclosed) return make_error("its front matter never closes");
    const std::string updated = with_template_for(value, front) + text->substr(front.span.end);
    if (FsResult<void> written = write_file(app, template_path, updated); !written) return make_error(written.error());
    update_note_entry(app.index, template_path, updated);
    if (!app.search.entries().empty()) app.search.update_note(template_path.string(), updated, true);
    if (app.vault_path)
        if (auto inside = vault_path_of(*app.vault_path, template_path)) emit_event(app, app_events::NoteSaved{*inside});
    return {};
}

void template_for_folder_picked(App& app, const std::filesystem::path& template_path,
                                const std::optional<std::string>& folder, double now) {
    const std::string name = file_stem_text(template_path);
    if (!folder) {
        if (Result<void> cleared = set_template_for(app, template_path, std::nullopt); !cleared) {
            set_status(app, "Couldn't change “" + name + "”: " + cleared.error(), now);
            return;
        }
        set_status(app, "“" + name + "” doesn't start new notes in a folder now", now);
        return;
    }
    std::optional<std::string> replaced;
    for (const auto& other : template_notes(app)) {
        if (other == template_path) continue;
        auto named = template_folder_of_file(app, other);
        if (!named || *named != *folder) continue;
        if (Result<void> cleared = set_template_for(app, other, std::nullopt); !cleared) {
            set_status(app, "Couldn't change “" + file_stem_text(other) + "”: " + cleared.error(), now);
            return;
        }
        replaced = file_stem_text(other);
    }
    if (Result<void> set = set_template_for(app, template_path, *folder); !set) {
        set_status(app, "Couldn't change “" + name + "”: " + set.error(), now);
        return;
    }
    if (replaced)
        set_status(app, "New notes in " + *folder + " start from “" + name + "” now, not “" + *replaced + "”", now);
    else
        set_status(app, "New notes in " + *folder + " start from “" + name + "”", now);
}

void pick_template_folder(App& app, const std::filesystem::path& template_path, double now) {
    const std::optional<std::string> current = template_folder_of_file(app, template_path);
    const std::optional<std::filesystem::path> templates = templates_folder_path(app);
    std::vector<std::filesystem::path> folders;
    if (app.vault_path) collect_folder_paths(app.tree.nodes, folders);
    if (templates) {
        const std::string templates_text = templates_folder_setting(app.settings);
        std::erase_if(folders, [&](const std::filesystem::path& folder) {
            auto inside = vault_path_of(*app.vault_path, folder);
            return inside && is_same_or_inside(*inside, templates_text);
        });
    }
    if (folders.empty() && !current) {
        set_status_str(app, "Make a folder first: a template starts each new note made in one", now);
        return;
    }
    std::vector<PickerItem> items;
    if (current) items.push_back(PickerItem{"none", "No folder", "It stops starting new notes", std::nullopt, false});
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string inside = vault_path_of(*app.vault_path, folders[i]).value_or(folders[i].string());
        PickerItem item;
        item.key = std::to_string(i);
        item.title = display_name(app, folders[i]);
        item.subtitle = inside;
        item.in_use = current && std::string(trim_chars(inside, "/")) == *current;
        items.push_back(std::move(item));
    }
    app.template_for_choice = TemplateForChoice{template_path, folders};
    open_picker(app, "template-for", "Start new notes with “" + file_stem_text(template_path) + "” in",
                "Find a folder…", IconKind::FolderOpen, std::move(items));
}

}  // namespace tavrik
