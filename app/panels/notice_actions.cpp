#include "app/panels/notice_actions.h"

#include <algorithm>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/trash_ops.h"
#include "core/vault/vault_tree.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"

namespace tavrik {
namespace {

bool starts_a_character(std::string_view text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

void open_target(App& app, const std::string& target, double now) {
    if (is_web_or_mail(target)) {
        if (Result<void> opened = shell_of(app).open_url(target); !opened) set_status(app, opened.error(), now);
        return;
    }
    if (has_url_scheme(target)) {
        app.pending_dialog = dialog_kind::OpenOutside{target, false};
        return;
    }
    const std::filesystem::path path(target);
    if (is_program_file(path)) {
        app.pending_dialog = dialog_kind::OpenOutside{target, true};
        return;
    }
    (void)shell_of(app).open_file(path, false);
}

void restore_property(App& app, std::uint64_t id, double now) {
    std::vector<RemovedProperty>& removed = app.vault_state.removed_properties;
    auto it = std::find_if(removed.begin(), removed.end(), [id](const RemovedProperty& r) { return r.id == id; });
    if (it == removed.end()) return;
    RemovedProperty entry = std::move(*it);
    removed.erase(it);
    auto note = std::find_if(app.notes.begin(), app.notes.end(),
                             [&](const OpenNote& n) { return n.tab_id == entry.note_tab; });
    if (note == app.notes.end()) {
        set_status(app, "That note isn't open any more", now);
        return;
    }
    if (refuse_read_only(app, note->path, now)) return;
    const Rope& rope = note->editor.doc.rope();
    const std::string text = rope.to_string();
    FrontMatter front = parse_properties(text);
    if (front.unclosed) return;
    const std::string key = entry.property.key;
    if (!insert_property(front.properties, entry.position, std::move(entry.property))) {
        set_status(app, "The note has a " + key + " again already", now);
        return;
    }
    if (front.span.start > front.span.end || front.span.end > text.size() ||
        !starts_a_character(text, front.span.start) || !starts_a_character(text, front.span.end)) {
        return;
    }
    const CharIdx from = rope.byte_to_char(ByteIdx(front.span.start));
    const CharIdx to = rope.byte_to_char(ByteIdx(front.span.end));
    (void)note->editor.doc.replace_range(from, to, format_properties(front.properties));
}

// The version beside the note as it is now, in its tab (opened again when it was closed).
void compare_with_now(App& app, const notice_action::CompareVersion& version, double now) {
    const std::filesystem::path path(version.note);
    if (!app.vault_path || !vault::starts_with_components(path, *app.vault_path)) {
        set_status(app, "That note isn't in the open vault any more", now);
        return;
    }
    if (!note_index_of_path(app, path)) open_document(app, path, true, {}, now);
    if (!note_index_of_path(app, path)) return;
    VersionCompare request;
    request.note = path;
    request.time = version.time;
    request.object = version.object;
    request.mode = CompareMode::AgainstNow;
    app.version_compare = std::move(request);
}

}  // namespace

void run_notice_action(App& app, const NoticeWhat& action, double now) {
    if (const auto* run = std::get_if<notice_action::RunCommand>(&action)) {
        // The command runner takes it within the frame (run_pending_commands).
        app.pending_commands.push_back(run->command_id);
    } else if (const auto* open = std::get_if<notice_action::Open>(&action)) {
        open_target(app, open->path, now);
    } else if (const auto* show = std::get_if<notice_action::ShowInFolder>(&action)) {
        (void)shell_of(app).show_in_folder(show->path);
    } else if (const auto* back = std::get_if<notice_action::PutBack>(&action)) {
        (void)put_back_from_trash(app, back->items, now);
    } else if (const auto* restore = std::get_if<notice_action::UndoPropertyChange>(&action)) {
        restore_property(app, restore->change, now);
    } else if (const auto* compare = std::get_if<notice_action::CompareVersion>(&action)) {
        compare_with_now(app, *compare, now);
    }
}

}  // namespace tavrik
