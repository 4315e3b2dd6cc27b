#include "app/notes/documents/board_loads.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/jobs/named_thread.h"
#include "app/process/record/app.h"
#include "core/vault/text_file.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

class LoadingBoard final : public BoardEditor {
public:
    LoadingBoard(const Theme& theme, const FontFace& face) : theme_(theme), face_(face) {}
    std::uint64_t revision() const override { return 0; }
    std::string write_text() const override { return {}; }
    // Nothing is shown yet that a newer file or a plugin's board could replace.
    Reload reload(std::string_view) override { return Reload::Unreadable; }
    Reload replace_board(Board) override { return Reload::Unreadable; }
    bool read_only() const override { return true; }
    const Board* board() const override { return &empty_; }
    BoardResponse show(const ImRect& rect, const BoardParams&) override {
        const Color32 color = theme_.text_muted;
        GalleyPtr galley = layout_face_text(face_, "Loading…", color, false, 14.0f, 450.0f,
                                            std::max(rect.GetWidth() - 32.0f, 1.0f));
        const ImVec2 c = rect.GetCenter();
        draw_text(layer_painter(Layer::Middle), galley, {c.x - width_of(galley) * 0.5f, c.y - height_of(galley) * 0.5f},
                  color);
        return {};
    }

private:
    const Theme& theme_;
    const FontFace& face_;
    Board empty_;
};

// The worker's part: the file read, its digest taken and the board made.
void load_board(const std::shared_ptr<Fs>& fs, const std::optional<std::string>& inside,
                const std::filesystem::path& path, BoardFiles& files, std::uint64_t gui_id, BoardLoadJob& job) {
    FsResult<std::string> text = inside ? read_text(*fs, *inside) : read_text_file(path);
    std::unique_ptr<BoardEditor> editor;
    std::optional<std::string> error;
    Blake3Digest digest{};
    if (!text) {
        error = text.error();
    } else {
        digest = blake3(*text);
        Result<std::unique_ptr<BoardEditor>> made = files.open_board(*text, gui_id);
        if (made) editor = std::move(*made);
        else error = made.error();
    }
    std::lock_guard hold(job.lock);
    job.editor = std::move(editor);
    job.error = std::move(error);
    job.digest = digest;
    job.done = true;
    job.finished.notify_all();
}

}  // namespace

std::unique_ptr<BoardEditor> loading_board_editor(const Theme& theme, const FontFace& face) {
    return std::make_unique<LoadingBoard>(theme, face);
}

void start_board_load(App& app, OpenBoard& record) {
    auto job = std::make_shared<BoardLoadJob>();
    record.editor = loading_board_editor(app.theme, app.face);
    record.saved_revision = record.editor->revision();
    record.seen_revision = record.saved_revision;
    record.loading = job;
    const std::optional<std::string> inside = path_in_vault(app, record.path);
    auto work = std::make_shared<std::function<void()>>(
        [fs = app.fs, inside, path = record.path, files = app.board_files, gui_id = board_canvas_id(record.tab_id), job,
         waker = app.waker] {
            load_board(fs, inside, path, *files, gui_id, *job);
            if (waker) waker->wake();
        });
    if (!start_named_thread("board load", [work] { (*work)(); })) (*work)();
}

void take_board_loads(App& app, double now) {
    std::vector<TabId> failed;
    for (OpenBoard& record : app.boards) {
        const std::shared_ptr<BoardLoadJob> job = take_if_done(record.loading);
        if (!job) continue;
        if (job->error) {
            set_status(app, "Couldn't open " + file_stem_text(record.path) + ": " + *job->error, now);
            failed.push_back(record.tab_id);
            continue;
        }
        record.editor = std::move(job->editor);
        record.file_digest = job->digest;
        record.saved_revision = record.editor->revision();
        record.seen_revision = record.saved_revision;
        if (const std::size_t lost = record.editor->losses(); lost > 0) post_read_only_board(app, record.path, lost, now);
        // The board takes the keyboard its tab was given while it loaded.
        if (focused_group(app.groups).current == record.tab_id) app.focus_editor_request = true;
    }
    for (const TabId tab : failed) close_tab(app, tab, now);
}

}  // namespace tavrik
