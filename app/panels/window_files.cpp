#include "app/panels/window_files.h"
#include "app/process/jobs/named_thread.h"

#include <ctime>
#include <thread>

#include "app/notes/note_ops/attachments.h"
#include "app/panels/paste_filter.h"
#include "app/panels/take_files.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/rescan.h"
#include "core/vault/vault_tree.h"
#include "editor/frame/editor_frame.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return text;
}

bool modal_open(const App& app, bool sidebar_renaming) {
    return app.palette || app.settings_window_open || sidebar_renaming || app.lightbox || app.pending_dialog ||
           !app.plugin_dialogs.empty() || app.own_picker;
}

std::optional<std::filesystem::path> note_in_front(const App& app) {
    if (!app.current_note || *app.current_note >= app.notes.size()) return std::nullopt;
    return app.notes[*app.current_note].path;
}

bool note_focused(const App& app, const GuiContext& gui) {
    if (!app.current_note || *app.current_note >= app.notes.size()) return false;
    return gui.has_focus(editor_ids(app.notes[*app.current_note].editor.widget_id).text);
}

std::string stored_name(const std::filesystem::path& path) { return vault::lossy_utf8(path.filename().native()); }

}  // namespace

PastedPicture paste_clipboard_picture(Fs& fs, const std::filesystem::path& folder, bool webp) {
    const PasteOutcome outcome = paste_picture(fs, folder, webp, read_clipboard_picture(), utc_stamp());
    if (const auto* stored = std::get_if<paste_outcome::Stored>(&outcome)) return {stored->path, std::nullopt};
    if (const auto* failed = std::get_if<paste_outcome::Failed>(&outcome)) return {std::nullopt, failed->error};
    return {};
}

void spawn_attachment_job(App& app, const std::filesystem::path& folder, std::optional<std::filesystem::path> target,
                          std::optional<std::string> pasted_text) {
    if (!app.fs) return;
    auto [tx, rx] = make_channel<PastedPicture>();
    app.paste_job = std::move(rx);
    app.paste.job_target = std::move(target);
    app.paste.job_pasted_text = std::move(pasted_text);
    PastePictureFn fn = app.paste_picture_fn ? app.paste_picture_fn : PastePictureFn(paste_clipboard_picture);
    // No thread, or no memory for the picture: the channel closes empty and the paste says so.
    (void)start_named_thread("tavrik paste", [fn = std::move(fn), fs = app.fs, folder, webp = app.settings.webp_images,
                                              tx = std::move(tx), waker = app.waker]() mutable {
        (void)tx.send(fn(*fs, folder, webp));
        if (waker) waker->wake();
    });
}

void take_dropped_files(App& app, GuiContext& gui, bool sidebar_renaming, double now) {
    SpanGuard span("attachments");
    const bool modal = modal_open(app, sidebar_renaming);
    PasteContext context;
    context.modal = modal;
    context.note_focused = note_focused(app, gui);
    if (const OpenBoard* board = board_in_front(app); board && board->editor) {
        context.board_focused = board->editor->focused();
        context.board_text_focused = board->editor->text_focused();
    }
    const std::optional<std::filesystem::path> picture_target = note_in_front(app);
    std::optional<std::filesystem::path> picture_folder;
    if (app.vault_path) picture_folder = attachments_folder(*app.vault_path, app.settings.attachment_folder, picture_target);

    // The picture worker's answer.
    std::vector<std::filesystem::path> pictures_to_link;
    std::optional<std::string> paste_error;
    std::optional<std::string> put_back;
    if (!modal && app.paste_job) {
        Received<PastedPicture> got = app.paste_job->try_recv();
        if (got.disconnected()) {
            app.paste_job.reset();
        } else if (got.has_value() && got.value) {
            app.paste_job.reset();
            const std::optional<std::filesystem::path> target = std::move(app.paste.job_target);
            std::optional<std::string> text = std::move(app.paste.job_pasted_text);
            app.paste.job_target.reset();
            app.paste.job_pasted_text.reset();
            if (got.value->stored) {
                const bool same = (!target && !picture_target) ||
                                  (target && picture_target && vault::same_components(*target, *picture_target));
                if (same) {
                    pictures_to_link.push_back(*got.value->stored);
                } else {
                    set_status(app, "The pasted picture was saved as \u201c" + stored_name(*got.value->stored) + "\u201d", now);
                    rescan_vault(app, std::nullopt, std::nullopt, now);
                }
            } else {
                if (got.value->error) paste_error = got.value->error;
                put_back = std::move(text);
            }
        }
    }
    // A pasted picture tag that gave no picture is pasted as text after all, next frame.
    if (put_back) {
        app.paste.reinjected_paste = *put_back;
        app.queued_input.insert(app.queued_input.begin(), InputEvent::paste(*put_back));
        gui.request_repaint();
    }

    context.picture_folder_known = picture_folder.has_value();
    context.job_running = app.paste_job.has_value();
    // This window layer reads the clipboard as it turns Ctrl+V into a paste and keeps no flag
    // for a paste under way, so a picture paste is served at once.
    context.window_paste_flag = false;
    InputFiles found = take_input_files(gui, app.paste, context);
    if (found.picture_html && picture_folder && !app.paste_job)
        spawn_attachment_job(app, *picture_folder, picture_target, std::move(found.picture_html));

    std::vector<std::filesystem::path> files = std::move(found.dropped_files);
    std::optional<std::filesystem::path> sidebar_folder;
    if (!files.empty() || !found.pasted_files.empty()) {
        sidebar_folder = std::move(app.paste.sidebar_drop_folder);
        app.paste.sidebar_drop_folder.reset();
    }
    if (!modal) {
        for (std::filesystem::path& queued : app.attach_queue) files.push_back(std::move(queued));
        app.attach_queue.clear();
    }
    if (!found.picture_paste_requested && files.empty() && found.pasted_files.empty() && pictures_to_link.empty()) {
        if (paste_error && !modal) set_status(app, "Couldn't paste the image: " + *paste_error, now);
        return;
    }
    if (modal) return;
    if (paste_error) set_status(app, "Couldn't paste the image: " + *paste_error, now);
    if (!app.vault_path || !app.fs) return;
    if (found.picture_paste_requested && !app.paste_job && context.note_focused && picture_folder)
        spawn_attachment_job(app, *picture_folder, picture_target, std::nullopt);
    // A pasted list of paths is not copied in unasked: the dialog names the files first.
    if (!found.pasted_files.empty()) app.pending_dialog = dialog_kind::AddPastedFiles{std::move(found.pasted_files)};
    add_files_to_vault(app, files, sidebar_folder, now, pictures_to_link);
}

}  // namespace tavrik
