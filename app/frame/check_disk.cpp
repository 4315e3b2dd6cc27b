#include "app/frame/check_disk.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/notes/documents/link_titles.h"
#include "app/notes/documents/live_notes.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/outside_merge.h"
#include "app/notes/documents/reload_changed.h"
#include "app/process/vault/vault_folder.h"
#include "app/process/logging/log.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/vaults/remote/remote_servers.h"
#include "app/vaults/remote/remote_vaults.h"
#include "remote/remote_vault.h"
#include "app/process/record/app.h"
#include "app/vaults/opening/vault_workers.h"
#include "app/vaults/watch/gone_notes_kept.h"
#include "app/vaults/watch/vault_gone.h"
#include "app/process/vault/index_behind.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/vault_notice.h"
#include "app/process/vault/place_names.h"
#include "core/link_title/page_title.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_tree.h"
#include "fs/sealed_vault.h"
#include "fs/vault_file.h"
#include "fs/vault_path.h"
#include "shared/utf8.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

constexpr double kSealCheckEvery = 2.0;
constexpr double kStateRetryEvery = 60.0;

// The note tab a title was asked for, if it is still open.
OpenNote* note_with_tab(App& app, TabId tab) {
    auto found = std::find_if(app.notes.begin(), app.notes.end(), [&](const OpenNote& n) { return n.tab_id == tab; });
    return found == app.notes.end() ? nullptr : &*found;
}

void put_title_in(App& app, const LinkTitleRequest& request, const std::string& title) {
    OpenNote* note = note_with_tab(app, request.tab);
    if (!note || note->read_only) return;
    Document& doc = note->editor.doc;
    const CharIdx from = request.position;
    const CharIdx to = from + utf8_char_count(request.url);
    // The address must still stand where it was pasted; an edit since then wins.
    if (to > doc.len_chars() || doc.rope().slice(from, to) != request.url) return;
    (void)doc.replace_range(from, to, markdown_link(title, request.url));
}

}  // namespace

void note_vault_moved_on(App& app, double now) {
    VaultState& state = app.vault_state;
    if (state.moved_on_noted || !app.fs || app.fs->is_on_disk() || !app.vault_path) return;
    if (state.last_seal_check && now - *state.last_seal_check < kSealCheckEvery) return;
    state.last_seal_check = now;
    std::shared_ptr<SealedVault> sealed = app.fs->as_sealed();
    if (!sealed) return;
    const std::optional<std::uint64_t> on_disk = read_disk_vault_head(*app.vault_path);
    const std::uint64_t here = seal_counter(*sealed);
    if (!on_disk || *on_disk == here) return;
    state.moved_on_noted = true;
    log_at(LogLevel::Info, "tavrik_app::app",
           "The vault's file has been written by something else: " + app.vault_path->string() + ", seal " +
               std::to_string(*on_disk) + " on disk, " + std::to_string(here) + " here");
    post_warning(app, "This vault has moved on",
                 "Something else has written this vault since it was opened here \u2014 a sync, or tavrik on another "
                 "machine. Nothing you do will be written over it: what you have will be saved beside it instead.",
                 now);
}

void take_state_write_failures_of(App& app, double now) {
    VaultState& state = app.vault_state;
    for (StateWriteFailure& failure : take_state_write_failures()) {
        std::string& told = state.failed_state_writes[failure.path];
        if (told == failure.message) continue;
        told = failure.message;
        // The folder's going was told, and that nothing is written while it is gone.
        if (vault_folder_gone(app)) continue;
        std::string name = failure.path.filename().string();
        if (app.vault_path)
            if (std::optional<std::filesystem::path> inside = vault::strip_root(failure.path, *app.vault_path))
                name = vault::lossy_utf8(inside->generic_string());
        // A kept undo file is written again by every save of its note, also by the autosave's
        // retries of a failed one (seconds apart), besides the minute's retries; those go on
        // after the note is closed, until the vault is. The warning names the vault and the
        // note, never the folder the file is kept in.
        const bool undo_file = is_undo_file(name);
        post_warning(app, unsaved_state_heading(app, name),
                     reason_without_path(failure.message) +
                         (undo_file ? ". tavrik tries again each time it saves the note or tries to, "
                                      "and every minute while the vault is open."
                                    : ". tavrik tries again every minute while it stays open."),
                     now);
        state.state_retry_at = now + kStateRetryEvery;
    }
    if (state.failed_state_writes.empty() || now < state.state_retry_at) return;
    state.state_retry_at = now + kStateRetryEvery;
    if (retry_failed_state_writes() == 0) state.failed_state_writes.clear();
}

void take_link_titles(App& app, double now) {
    LinkTitles& titles = app.link_titles;
    std::vector<LinkTitleRequest> due;
    std::erase_if(titles.title_requests, [&](DueTitleRequest& waiting) {
        if (waiting.due > now) return false;
        due.push_back(std::move(waiting.request));
        return true;
    });
    for (LinkTitleRequest& request : due) send_to_title_fetcher(app, std::move(request));
    std::vector<LinkTitleAnswer> answers = std::move(titles.plugin_answers);
    titles.plugin_answers.clear();
    if (titles.title_rx) {
        for (;;) {
            Received<LinkTitleAnswer> got = titles.title_rx->try_recv();
            if (!got.has_value()) break;
            answers.push_back(std::move(*got.value));
        }
    }
    for (LinkTitleAnswer& answer : answers) {
        if (answer.error) {
            set_status(app, "Couldn't get the page's title: " + *answer.error, now);
        } else if (answer.title) {
            put_title_in(app, answer.request, *answer.title);
        } else {
            set_status(app, answer.request.url + " has no title to name it by", now);
        }
    }
}

void follow_remote_role(App& app, const RemoteVaultOps& remote) {
    if (!app.fs) return;
    for (OpenNote& note : app.notes) {
        const std::optional<std::string> inside = vault_path_of(app.fs->root(), note.path);
        if (!inside) continue;
        const bool writable = remote.can_write(*inside);
        if (!writable && !note.read_only) {
            note.read_only = true;
            note.role_read_only = true;
        } else if (writable && note.role_read_only) {
            note.read_only = false;
            note.role_read_only = false;
        }
    }
}

void take_worker_results(App& app, double now) {
    take_write_results(app, now);
    take_index_behind(app, now);
    take_scan_result(app, now);
    take_vault_worker_results(app, now);
    take_connect_answers(app);
}

void follow_remote_vault(App& app, RemoteVaultOps& remote, double now) {
    // Tabs go with the files the sync moved before anything saves or joins a page under the old
    // names; a clash's notice, which says more, then takes the status line.
    follow_remote_moves(app, now);
    // Clashes, refusals and role changes the sync met: a card each, the last on the status line.
    for (std::string& text : remote.take_notices()) {
        set_status(app, text, now);
        post_notice(app.notices.sender, Notice::warning(std::move(text)));
    }
    // The server came back without the vault's notes: syncing waits for the person's word.
    if (std::optional<std::string> lost = remote.take_server_lost()) {
        set_status(app, "The server lost this vault: nothing here was deleted", now);
        post_notice(app.notices.sender, lost_server_notice(std::move(*lost)));
    }
    follow_remote_role(app, remote);
    // A server that forgot the sign-in: its form at once, with the server's reason.
    if (RemoteServers* servers = remote_servers_of(app)) servers->ask_sign_in_again(app, remote);
    // The server's changes reached the mirror: the tree, the pictures and the open notes
    // follow. The change counts as taken in only once a scan started after it: one still
    // running, or one the rescan pause holds back, may have read the folder before it.
    if (const std::uint64_t revision = remote.revision(); revision != app.vault_state.remote_revision) {
        const bool scanned = spawn_vault_scan(app);
        if (scanned) app.vault_state.remote_revision = revision;
        reload_changed_documents(app, scanned, now);
    }
}

void take_outside_changes(App& app, GuiContext& gui, double now) {
    note_vault_moved_on(app, now);
    if (check_vault_folder(app, now)) (void)take_back_returned_vault(app, now);
    keep_unsaved_texts(app, now);
    (void)check_remote_copy(app, now);
    take_state_write_failures_of(app, now);
    if (app.vault_state.vault_open_rx || app.vault_state.passphrase_rx) gui.request_repaint();
    if (const RemoteServers* servers = remote_servers_of(app); servers && servers->answers) gui.request_repaint();
    take_link_titles(app, now);
    if (!app.template_jobs.empty()) {
        apply_template(app, now);
        // A job waiting on a plugin goes on at its deadline even when nothing else draws.
        if (!app.template_jobs.empty()) gui.request_repaint_after(0.25);
    }
    // A file a save replaced while another program was writing it in place gets that text.
    if (look_at_replaced_files(app, now)) gui.request_repaint_after(0.1);
    reload_changed_documents(app, false, now);
}

void check_disk(App& app, GuiContext& gui, double now) {
    take_worker_results(app, now);
    if (RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr) {
        follow_remote_vault(app, *remote, now);
        // Open notes edited live: typing out, others' edits and carets in. The vault wakes the
        // window when anything here changes, so a settled window asks for no frames.
        sync_live_notes(app, *remote, now);
    }
    take_outside_changes(app, gui, now);
}

}  // namespace tavrik
