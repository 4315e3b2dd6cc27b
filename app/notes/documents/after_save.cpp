#include "app/notes/documents/after_save.h"

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/waypoint_lists.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "editor/embeds/embed_cache.h"

namespace tavrik {

void after_note_saved(App& app, const std::filesystem::path& path) {
    if (!is_note_path(path.native())) return;
    if (std::optional<std::string> inside = path_in_vault(app, path)) {
        if (app.embeds) invalidate_embeds(*app.embeds, path);
        emit_event(app, app_events::NoteSaved{*inside});
    }
}

void waypoints_after_save(App& app, const std::filesystem::path& path, const std::optional<std::string>& old_title,
                          double now) {
    if (!path_in_vault(app, path)) return;
    std::vector<std::string> failed;
    if (note_title(app.index, path) != old_title) {
        failed = update_waypoints(app, std::nullopt);
    } else if (const NoteEntry* entry = find_entry(app.index, path); entry && entry->has_waypoint) {
        failed = update_waypoints(app, path);
    }
    if (failed.empty()) return;
    std::string names;
    for (const std::string& name : failed) names += (names.empty() ? "\u201c" : ", \u201c") + name + "\u201d";
    set_status(app, "The waypoints in " + names + " couldn't be updated", now);
}

}  // namespace tavrik
