#include "app/commands/runner/picker_choice.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "app/process/record/note_targets.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/rename_entry.h"
#include "app/notes/documents/trash_ops.h"
#include "app/notes/note_ops/merge_notes.h"
#include "app/notes/note_ops/new_note.h"
#include "app/notes/note_ops/path_lists.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/commands/looks/look_picker.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

std::optional<std::size_t> position(std::string_view key, std::size_t count) {
    std::size_t at = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), at);
    if (error != std::errc() || end != key.data() + key.size() || at >= count) return std::nullopt;
    return at;
}

}  // namespace

void move_selection_to_folder(App& app, const std::vector<std::filesystem::path>& items,
                              const std::filesystem::path& folder, double now) {
    // A selected folder's contents move with it, not again on their own.
    std::size_t moved = 0;
    std::size_t asked = 0;
    std::vector<std::string> not_updated;  // notes whose links to a moved item couldn't be updated
    for (const auto& item : outermost_selected(items)) {
        ++asked;
        if (!can_move_into(item, folder)) continue;
        FsResult<RewriteCounts> done = rename_entry(app, item, folder / item.filename(), now);
        if (done) {
            ++moved;
            for (std::string& name : done->failed)
                if (std::find(not_updated.begin(), not_updated.end(), name) == not_updated.end())
                    not_updated.push_back(std::move(name));
        } else if (items.size() == 1) {
            set_status(app, "Couldn't move " + quoted_name(app, item) + ": " + done.error(), now);
        }
    }
    app.sidebar_multi_selection.clear();
    if (moved == 0 || moved != asked) return;
    const std::string where = app.vault_path && folder == *app.vault_path ? "the top of the vault" : quoted_name(app, folder);
    std::string status = items.size() == 1 ? "Moved " + quoted_name(app, folder / items.front().filename()) + " to " + where
                                           : "Moved " + std::to_string(moved) + " items to " + where;
    // The move's own word would hide the rewrite's: both are said.
    if (!not_updated.empty()) status += " \u00b7 " + links_not_updated(not_updated);
    set_status(app, std::move(status), now);
}

void take_picker_choice(App& app, std::string_view picker_id_view, std::string_view key_view, double now) {
    // The picker's texts may live in the palette, which goes now.
    const std::string picker_id(picker_id_view);
    const std::string key(key_view);
    app.palette.reset();
    const bool back_to_note = picker_id == "move" || picker_id == "merge" || picker_id == "deleted" ||
                              picker_id == "favourite" || (picker_id.starts_with("template-") && picker_id != "template-for");
    if (back_to_note) app.focus_editor_request = true;
    if (answer_look_picker(app, picker_id, key, app.applied_icon_pack, now)) return;

    if (picker_id == "move") {
        if (!app.pending_move) return;
        PendingMove move = std::move(*app.pending_move);
        app.pending_move.reset();
        if (auto at = position(key, move.folders.size())) move_selection_to_folder(app, move.paths, move.folders[*at], now);
    } else if (picker_id == "favourite") {
        open_sidebar_item(app, key, now);
    } else if (picker_id == "deleted") {
        const std::string names[] = {std::string(key)};
        put_back_from_trash(app, names, now);
    } else if (picker_id == "deleted-forget") {
        app.pending_dialog = dialog_kind::DeleteManyPermanently{{std::string(key)}};
    } else if (picker_id == "template-insert") {
        if (!app.current_note || *app.current_note >= app.notes.size()) {
            set_status_str(app, "Open a note to put a template in", now);
            return;
        }
        start_template(app, std::filesystem::path(key), template_target::OpenTab{app.notes[*app.current_note].tab_id},
                       std::nullopt, now);
    } else if (picker_id == "template-for") {
        if (!app.template_for_choice) return;
        const TemplateForChoice& choice = *app.template_for_choice;
        if (key == "none") {
            template_for_folder_picked(app, choice.template_path, std::nullopt, now);
        } else if (auto at = position(key, choice.folders.size()); at && app.vault_path) {
            if (auto folder = vault_path_of(*app.vault_path, choice.folders[*at]))
                template_for_folder_picked(app, choice.template_path, *folder, now);
        }
    } else if (picker_id.starts_with("template-")) {
        std::optional<std::filesystem::path> folder = std::move(app.template_new_folder);
        app.template_new_folder.reset();
        new_note_from_template(app, std::filesystem::path(key), folder, now);
    } else if (picker_id == "merge") {
        std::optional<std::filesystem::path> source = std::move(app.merge_source);
        app.merge_source.reset();
        if (!source) return;
        if (auto at = position(key, app.merge_candidates.size())) merge_notes(app, *source, app.merge_candidates[*at], now);
    } else if (picker_id == "unused") {
        if (auto at = position(key, app.unused_attachments.size())) open_vault_file(app, app.unused_attachments[*at], now);
    }
}

}  // namespace tavrik
