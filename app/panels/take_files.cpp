#include "app/panels/take_files.h"

#include <algorithm>

#include "app/notes/documents/note_tabs.h"
#include "app/plugins/package_review.h"
#include "app/notes/note_ops/attachments.h"
#include "app/notes/note_ops/path_lists.h"
#include "app/panels/dropped_files.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "app/process/vault/rescan.h"
#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "ui/views/cards/card_facts.h"

namespace tavrik {
namespace {

std::string name_of(const std::filesystem::path& path) { return vault::lossy_utf8(path.filename().native()); }

std::optional<std::pair<int, int>> picture_size(App& app, const std::filesystem::path& file) {
    if (!is_image_path(file.generic_string())) return std::nullopt;
    const std::optional<std::string> inside = vault_path_of(*app.vault_path, file);
    if (!inside) return std::nullopt;
    FsResult<std::string> bytes = app.fs->read(*inside);
    if (!bytes.ok()) return std::nullopt;
    const auto size = picture_dimensions(*bytes);
    if (!size) return std::nullopt;
    return std::make_pair(static_cast<int>(size->first), static_cast<int>(size->second));
}

// The files go into the text card being edited as links, or onto the board as one card each,
// every next card 30 right of and 30 below the one before; files outside the vault get none.
void put_on_board(App& app, OpenBoard& board, const std::vector<std::filesystem::path>& files) {
    const std::filesystem::path& root = *app.vault_path;
    BoardEditor& editor = *board.editor;
    if (editor.editing_text_card()) {
        std::string block;
        for (const std::filesystem::path& file : files) {
            if (!block.empty()) block += '\n';
            block += attachment_link(file, root);
        }
        editor.insert_into_text_card(block);
        return;
    }
    BoardPoint at = editor.new_card_point();
    for (const std::filesystem::path& file : files) {
        const std::optional<std::string> inside = vault_path_of(root, file);
        if (!inside) continue;
        const CardSize size = dropped_card_size(file, picture_size(app, file));
        editor.add_file_card(*inside, at, size.width, size.height);
        at.x += 30.0f;
        at.y += 30.0f;
    }
}

void report_failure(App& app, const std::filesystem::path& file, const std::string& error, double now) {
    set_status(app, "Couldn't add " + name_of(file) + ": " + error, now);
}

void add_to_folder(App& app, const std::vector<std::filesystem::path>& files, const std::filesystem::path& folder,
                   double now) {
    const std::filesystem::path& root = *app.vault_path;
    std::vector<std::filesystem::path> added;
    for (const std::filesystem::path& file : files) {
        const bool note = is_note_path(file.generic_string());
        Result<std::filesystem::path> copied = drop_file(*app.fs, file, root, folder, app.settings.link_attachments && !note,
                                                         app.settings.webp_images && !note);
        if (!copied) {
            report_failure(app, file, copied.error(), now);
            continue;
        }
        added.push_back(*copied);
    }
    if (added.empty()) return;
    set_status(app, added_to_folder_text(added, folder, root), now);
    rescan_vault(app, std::nullopt, std::nullopt, now);
}

}  // namespace

OpenBoard* board_in_front(App& app) {
    const std::optional<std::size_t> front = active_tab_index(app);
    return front && app.boards[*front].editor ? &app.boards[*front] : nullptr;
}


void add_files_to_vault(App& app, const std::vector<std::filesystem::path>& files,
                        const std::optional<std::filesystem::path>& sidebar_folder, double now,
                        const std::vector<std::filesystem::path>& stored_pictures) {
    auto [packages, rest] = split_dropped_paths(files);
    // Each package goes to the install review; the last one dropped is the dialog left showing.
    for (const std::filesystem::path& package : packages) review_plugin_package(app, package, now);
    if ((rest.empty() && stored_pictures.empty()) || !app.vault_path || !app.fs) return;
    if (sidebar_folder) {
        add_to_folder(app, rest, *sidebar_folder, now);
        return;
    }
    const std::filesystem::path& root = *app.vault_path;
    OpenBoard* board = board_in_front(app);
    std::optional<std::filesystem::path> target;
    if (board) {
        target = board->path;
    } else if (app.current_note && *app.current_note < app.notes.size()) {
        target = app.notes[*app.current_note].path;
    }

    std::vector<std::string> links;
    std::vector<std::filesystem::path> board_files;
    for (const std::filesystem::path& picture : stored_pictures) {
        if (board) {
            board_files.push_back(picture);
        } else {
            links.push_back(attachment_link(picture, root));
        }
    }
    std::vector<std::filesystem::path> added_notes;
    for (const std::filesystem::path& file : rest) {
        const bool note = is_note_path(file.generic_string());
        if (!note && !target) {
            set_status(app, "Open a note to attach files to it", now);
            continue;
        }
        Result<std::filesystem::path> copied =
            note ? drop_file(*app.fs, file, root, root, false, false)
                 : drop_file(*app.fs, file, root, attachments_folder(root, app.settings.attachment_folder, target),
                             app.settings.link_attachments, app.settings.webp_images);
        if (!copied) {
            report_failure(app, file, copied.error(), now);
            continue;
        }
        if (board) {
            board_files.push_back(*copied);
        } else if (note) {
            added_notes.push_back(*copied);
        } else {
            links.push_back(attachment_link(*copied, root));
        }
    }
    if (board && !board_files.empty()) put_on_board(app, *board, board_files);
    if (!board && !links.empty() && app.current_note && *app.current_note < app.notes.size()) {
        std::string block;
        for (const std::string& link : links) block += (block.empty() ? "" : "\n") + link;
        app.notes[*app.current_note].editor.doc.insert_block(block);
        app.focus_editor_request = true;
    }
    if (!links.empty() || !added_notes.empty() || !board_files.empty()) rescan_vault(app, std::nullopt, std::nullopt, now);
    for (const std::filesystem::path& note : added_notes) open_document(app, note, true, {}, now);
}

}  // namespace tavrik
