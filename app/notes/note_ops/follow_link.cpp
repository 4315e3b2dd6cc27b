#include "app/notes/note_ops/follow_link.h"

#include "app/notes/documents/auto_properties.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/go_to_heading.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/new_files.h"
#include "app/notes/note_ops/plugin_openers.h"
#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "app/desktop/shell.h"
#include "core/excalidraw/drawing_file.h"
#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"
#include "shared/ascii_trim.h"
#include "shared/quote.h"

namespace tavrik {
namespace {

void follow_outside(App& app, const std::string& text, double now) {
    if (is_web_or_mail(text)) {
        if (Result<void> opened = shell_of(app).open_url(text); !opened)
            set_status(app, "Couldn't open " + curly_quoted(text) + ": " + opened.error(), now);
        return;
    }
    if (has_url_scheme(text)) app.pending_dialog = dialog_kind::OpenOutside{text, false};
}

// The file the vault leaves out that a missing link names, by its last part with or without
// ".md": a name with a colon or a backslash, or a note whose name starts with a dot.
struct HiddenTarget {
    std::string name;
    bool dot = false;
};

std::optional<HiddenTarget> hidden_target(const App& app, std::string_view link) {
    const std::size_t slash = link.rfind('/');
    const std::string last(link.substr(slash == std::string_view::npos ? 0 : slash + 1));
    if (last.empty()) return std::nullopt;
    auto named = [&](const std::filesystem::path& p) {
        const std::string file = path_component_text(p.filename());
        return file == last || file == last + ".md";
    };
    for (const std::filesystem::path& p : app.vault_state.unusable_names)
        if (named(p)) return HiddenTarget{path_component_text(p.filename()), false};
    for (const std::filesystem::path& p : app.tree.dot_notes)
        if (named(p)) return HiddenTarget{path_component_text(p.filename()), true};
    return std::nullopt;
}

void make_missing(App& app, const std::string& name, double now) {
    // Making a note beside a file the vault hides would give the link a second, empty target.
    if (std::optional<HiddenTarget> hidden = hidden_target(app, name)) {
        set_status(app,
                   hidden->dot ? curly_quoted(hidden->name) +
                                     " is hidden: a name that starts with a dot is hidden, in a vault as on the "
                                     "system. Rename it without the dot to follow links to it."
                               : curly_quoted(hidden->name) +
                                     " isn't shown: a name with a colon or a backslash in it can't be used in a "
                                     "vault. Rename it to follow links to it.",
                   now);
        return;
    }
    std::optional<std::string> vault_path = link_target_path(name);
    if (!vault_path) return;
    const std::filesystem::path path = disk_path_of(*app.vault_path, *vault_path);
    if (is_board_path(path.generic_string())) return create_empty_board(app, path, now);
    if (is_drawing_path(path)) return new_drawing_at(app, path, now);
    if (is_image_path(*vault_path) || is_pdf_path(*vault_path) || media_kind(*vault_path)) {
        set_status(app, "There's no " + *vault_path + " in this vault", now);
        return;
    }
    if (is_note_path(*vault_path)) return create_linked_note(app, path, now);
    create_linked_note(app, disk_path_of(*app.vault_path, *vault_path + ".md"), now);
}

void follow_vault(App& app, const std::string& text, double now) {
    if (!app.vault_path || !app.fs) return;
    const VaultLinkParts parts = vault_link_parts(text);
    if (parts.name.empty()) {
        if (parts.heading && app.current_note) go_to_heading(app, *app.current_note, *parts.heading, now);
        return;
    }
    const std::filesystem::path folder = app.current_note
                                             ? link_folder_of(app.links, app.notes[*app.current_note].path)
                                             : *app.vault_path;
    const std::string* found = resolve_link(app.links, folder, text);
    if (!found) return make_missing(app, parts.name, now);
    const std::filesystem::path path = *found;
    if (is_board_path(path.generic_string())) {
        open_document(app, path, true, {}, now);
        if (parts.block_id) {
            for (OpenBoard& board : app.boards) {
                if (board.path != path || !board.editor) continue;
                if (!board.editor->card(*parts.block_id))
                    set_status(app, "There's no card " + curly_quoted(*parts.block_id) + " on " + curly_quoted(file_stem_text(path)),
                               now);
                else
                    board.editor->reveal_card(*parts.block_id);
            }
        }
        return;
    }
    if (is_drawing_path(path)) return open_document(app, path, true, {}, now);
    // The manifest check admits only the code view, so an opener's file opens as code.
    if (std::optional<PluginOpener> opener = document_kind_of(app, path)) return open_code_file(app, path, *opener, now);
    const bool note = is_note_path(path.generic_string());
    if (!note && is_program_file(path)) {
        app.pending_dialog = dialog_kind::OpenOutside{path.string(), true};
        return;
    }
    if (note) {
        open_document(app, path, false, {}, now);
        if (parts.heading && app.current_note) go_to_heading(app, *app.current_note, *parts.heading, now);
        return;
    }
    if (Result<void> opened = shell_of(app).open_file(path, false); !opened)
        set_status(app, "Couldn't open " + curly_quoted(file_stem_text(path)) + ": " + opened.error(), now);
}

}  // namespace

std::string link_base_name(std::string_view text) {
    return std::string(trim_blanks_and_breaks(text.substr(0, text.find_first_of("|#"))));
}

VaultLinkParts vault_link_parts(std::string_view text) {
    VaultLinkParts parts;
    parts.name = link_base_name(text);
    const std::size_t hash = text.find('#');
    const std::size_t bar = text.find('|');
    if (hash == std::string_view::npos || (bar != std::string_view::npos && bar < hash)) return parts;
    std::string_view anchor = text.substr(hash + 1);
    anchor = trim_blanks_and_breaks(anchor.substr(0, anchor.find('|')));
    if (anchor.empty()) return parts;
    if (anchor.front() == '^') {
        if (anchor.size() > 1) parts.block_id = std::string(anchor.substr(1));
        return parts;
    }
    std::string heading;
    for (std::size_t i = 0; i < anchor.size(); ++i) {
        if (anchor.compare(i, 3, "%20") == 0) {
            heading += ' ';
            i += 2;
        } else {
            heading += anchor[i];
        }
    }
    parts.heading = std::move(heading);
    return parts;
}

std::optional<std::string> link_target_path(std::string_view name) {
    std::string out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string part = file_name_from_title(name.substr(start, slash - start));
        if (!part.empty()) {
            if (!out.empty()) out += '/';
            out += part;
        }
        start = slash + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

void follow_link(App& app, std::optional<LinkTarget> target, double now) {
    if (!target) return;
    if (target->is_url()) return follow_outside(app, target->text, now);
    follow_vault(app, target->text, now);
}

void create_empty_board(App& app, const std::filesystem::path& path, double now) {
    FsResult<std::filesystem::path> made = create_with_free_name(app, path, kEmptyBoardText);
    if (!made) {
        set_status(app, "Couldn't make a canvas: " + made.error(), now);
        return;
    }
    rescan_vault(app);
    open_document(app, *made, true, {}, now);
}

void create_linked_note(App& app, const std::filesystem::path& path, double now) {
    create_and_open(app, path, auto_properties_block(app), false, now);
}

void new_drawing_at(App& app, const std::filesystem::path& path, double now) {
    FsResult<std::filesystem::path> made = create_with_free_name(app, path, write_drawing(Drawing{}));
    if (!made) {
        set_status(app, "Couldn't make a drawing: " + made.error(), now);
        return;
    }
    rescan_vault(app);
    open_document(app, *made, true, {}, now);
}

}  // namespace tavrik
