#include "app/notes/documents/waypoint_lists.h"

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "core/markdown/waypoint_range.h"
#include "core/vault/index_queries.h"
#include "core/vault/link_lookup.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "core/waypoints/waypoint.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

bool under_vault(const App& app, const std::filesystem::path& path) {
    return app.vault_path && vault_path_of(*app.vault_path, path).has_value();
}

}  // namespace

std::string waypoint_list_for(const App& app, const std::filesystem::path& note) {
    WaypointLinkContext context;
    context.root = app.vault_path.value_or(std::filesystem::path());
    context.note_path = note;
    context.resolve_link = [&app](const std::filesystem::path& folder,
                                  std::string_view target) -> std::optional<std::filesystem::path> {
        if (const std::string* found = resolve_link(app.links, folder, target)) return *found;
        return std::nullopt;
    };
    context.note_title = [&app](const std::filesystem::path& path) { return note_title(app.index, path); };
    return folder_children(app.tree.nodes, context);
}

std::vector<std::string> update_waypoints(App& app, const std::optional<std::filesystem::path>& note) {
    std::vector<std::string> failed;
    if (!app.vault_path) return failed;
    const std::vector<std::filesystem::path> targets =
        note ? std::vector<std::filesystem::path>{*note} : notes_with_waypoint(app.index);
    for (const std::filesystem::path& target : targets) {
        if (!under_vault(app, target)) continue;
        const std::string list = waypoint_list_for(app, target);
        if (const auto open = note_index_of_path(app, target)) {
            Document& doc = app.notes[*open].editor.doc;
            if (app.notes[*open].read_only) {
                if (waypoint_update(doc.rope().to_string(), list)) failed.push_back(app.notes[*open].title);
                continue;
            }
            const std::string text = doc.rope().to_string();
            const auto update = waypoint_update(text, list);
            if (!update) continue;
            const Rope& rope = doc.rope();
            (void)doc.replace_range(rope.byte_to_char(ByteIdx(update->first.start)),
                                    rope.byte_to_char(ByteIdx(update->first.end)), update->second);
            continue;
        }
        FsResult<std::string> text = read_text_anywhere(app, target);
        if (!text) continue;
        const auto update = waypoint_update(*text, list);
        if (!update) continue;
        std::string changed = *text;
        changed.replace(update->first.start, update->first.end - update->first.start, update->second);
        if (!write_file(app, target, changed)) {
            failed.push_back(file_stem_text(target));
            continue;
        }
        update_note_entry(app.index, target, changed);
    }
    return failed;
}

}  // namespace tavrik
