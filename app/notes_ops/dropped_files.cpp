#include "app/notes_ops/dropped_files.h"

#include <ctime>
#include <thread>
#include <utility>

#include "app/documents/document_files.h"
#include "app/file_dialogs/file_dialogs.h"
#include "app/notes_ops/attachments.h"
#include "app/notes_ops/note_targets.h"
#include "app/record/app.h"
#include "core/vault/note_path.h"

namespace tavrik {
namespace {

std::string utc_digits() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return text;
}

PastedPicture paste_from_clipboard(Fs& fs, const std::filesystem::path& folder, bool webp) {
    const PasteOutcome outcome = paste_picture(fs, folder, webp, read_clipboard_picture(), utc_digits());
    if (const auto* stored = std::get_if<paste_outcome::Stored>(&outcome)) return {stored->path, std::nullopt};
    if (const auto* failed = std::get_if<paste_outcome::Failed>(&outcome)) return {std::nullopt, failed->error};
    return {};
}

OpenNote* note_in_front(App& app) {
    if (!app.current_note || *app.current_note >= app.notes.size()) return nullptr;
    return &app.notes[*app.current_note];
}

void insert_links(App& app, const std::vector<std::filesystem::path>& stored) {
    OpenNote* note = note_in_front(app);
    if (stored.empty() || !note || !app.vault_path) return;
    std::string block;
    for (const std::filesystem::path& file : stored) {
        if (!block.empty()) block += '\n';
        block += attachment_link(file, *app.vault_path);
    }
    note->editor.doc.insert_block(block);
    app.focus_editor_request = true;
}

void take_paste_result(App& app, double now) {
    if (!app.paste_job) return;
    Received<PastedPicture> got = app.paste_job->try_recv();
    if (got.disconnected()) app.paste_job.reset();
    if (!got.has_value() || !got.value) return;
    app.paste_job.reset();
    if (got.value->error) {
        set_status(app, "Couldn't paste the image: " + *got.value->error, now);
    } else if (got.value->stored) {
        insert_links(app, {*got.value->stored});
        set_status(app, "The pasted picture was saved as \u201c" + got.value->stored->filename().string() + "\u201d", now);
    }
}

void start_paste_job(App& app, const std::filesystem::path& folder) {
    if (app.paste_job || !app.fs) return;
    auto [tx, rx] = make_channel<PastedPicture>();
    app.paste_job = std::move(rx);
    PastePictureFn fn = app.paste_picture_fn ? app.paste_picture_fn : PastePictureFn(paste_from_clipboard);
    std::thread([fn = std::move(fn), fs = app.fs, folder, webp = app.settings.webp_images, tx = std::move(tx),
                 waker = app.waker]() mutable {
        (void)tx.send(fn(*fs, folder, webp));
        if (waker) waker->wake();
    }).detach();
}

}  // namespace

void take_dropped_files(App& app, std::vector<std::filesystem::path> dropped, const std::vector<std::string>& pastes,
                        double now) {
    take_paste_result(app, now);
    for (std::filesystem::path& queued : app.attach_queue) dropped.push_back(std::move(queued));
    app.attach_queue.clear();
    bool picture = false;
    for (const std::string& text : pastes) {
        if (std::optional<std::vector<std::filesystem::path>> files = pasted_file_paths(text)) {
            for (std::filesystem::path& file : *files) dropped.push_back(std::move(file));
        } else if (is_html_picture(text)) {
            picture = true;
        }
    }
    if (dropped.empty() && !picture) return;
    OpenNote* note = note_in_front(app);
    if (!note || !app.vault_path || !app.fs) {
        set_status_str(app, "Open a note to attach files to it", now);
        return;
    }
    const std::filesystem::path folder = attachments_folder(*app.vault_path, app.settings.attachment_folder, note->path);
    if (picture) start_paste_job(app, folder);
    std::vector<std::filesystem::path> stored;
    for (const std::filesystem::path& file : dropped) {
        const bool is_note = is_note_path(file.native());
        Result<std::filesystem::path> kept =
            is_note ? drop_file(*app.fs, file, *app.vault_path, *app.vault_path, false, false)
                    : drop_file(*app.fs, file, *app.vault_path, folder, app.settings.link_attachments,
                                app.settings.webp_images);
        if (!kept) {
            set_status(app, "Couldn't add " + file.filename().string() + ": " + kept.error(), now);
            continue;
        }
        stored.push_back(std::move(*kept));
    }
    insert_links(app, stored);
}

void take_window_drops(App& app, const InputEvents& events, double now) {
    std::vector<std::filesystem::path> dropped;
    for (const InputEvent& event : events) {
        if (event.kind != InputEvent::Kind::FilesDropped) continue;
        for (const std::string& path : event.paths) dropped.emplace_back(path);
    }
    take_dropped_files(app, std::move(dropped), {}, now);
}

void insert_picture(App& app, double now) {
    if (!note_in_front(app)) {
        set_status_str(app, "Open a note to put a picture in it", now);
        return;
    }
    FileDialogRequest request;
    request.title = "Insert a picture";
    request.filter = FileFilter{"Pictures", {"png", "jpg", "jpeg", "gif", "webp", "avif", "bmp", "svg"}};
    request.many = true;
    for (std::filesystem::path& file : dialogs_of(app).open_files(request)) app.attach_queue.push_back(std::move(file));
}

}  // namespace tavrik
