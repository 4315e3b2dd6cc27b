#include "app/process/area_state/drawing_tab_editor.h"

#include "core/document/edit_text.h"
#include "core/excalidraw/drawing_file.h"
#include "shared/blake3.h"
#include "editor/drawing/drawing_gestures.h"
#include "editor/drawing/drawing_ui.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

// A blank file is an empty drawing, written whole once it is saved.
std::string blank_or(std::string_view text) { return is_blank_text(text) ? std::string() : std::string(text); }

std::string elements_word(std::size_t n) { return n == 1 ? "1 element" : std::to_string(n) + " elements"; }

class DrawingEditor final : public BoardEditor {
public:
    DrawingEditor(DrawingView view, std::size_t dropped, std::string read, const Theme& theme, const FontFace& face)
        : view_(std::move(view)), read_(std::move(read)), theme_(theme), face_(face) {
        if (dropped) mark_damaged(dropped);
    }

    std::uint64_t revision() const override { return view_.edits; }
    // A drawing undone back to what was read is those bytes again, whatever their layout.
    std::string write_text() const override {
        std::string text = write_drawing(view_.drawing);
        if (read_.empty()) return text;
        if (!read_written_) {
            Result<DrawingRead> read = read_drawing_or_empty(read_);
            read_written_ = read ? blake3(write_drawing(read->drawing)) : Blake3Digest{};
        }
        if (blake3(text) == *read_written_) return read_;
        return text;
    }
    bool read_only() const override { return view_.read_only; }

    Reload reload(std::string_view text) override {
        if (text.size() > kDrawingFileLimit) {
            view_.read_only = true;
            notice_ = {"This drawing is now read-only",
                       "It changed on disk and is now too large to open (" + drawing_too_large_text("it", text.size()) +
                           "). It stays as it was and isn't saved, so the file isn't written over."};
            return Reload::Unreadable;
        }
        Result<DrawingRead> read = read_drawing_or_empty(text);
        if (!read) {
            view_.read_only = true;
            notice_ = {"This drawing is now read-only",
                       "It changed on disk and can't be read any more (" + read.error() +
                           "). It stays as it was and isn't saved, so the file isn't written over."};
            return Reload::Unreadable;
        }
        // The same records are the same file; only records that differ are compared as written
        // (two whole drawings written, which for a big one is a long wait).
        if (!read->dropped && !view_.read_only &&
            (read->drawing == view_.drawing || write_drawing(read->drawing) == write_drawing(view_.drawing))) {
            remember_read(text);
            return Reload::Same;
        }
        // A drawing that was read-only leaves no undo step back to what was shown of it.
        reload_drawing(view_, std::move(read->drawing));
        remember_read(text);
        // A change like any other: a caller that put it here (not the disk) has it saved.
        ++view_.edits;
        view_.read_only = false;
        if (read->dropped) mark_damaged(read->dropped);
        return Reload::Replaced;
    }

    BoardResponse show(const ImRect& rect, const BoardParams& params) override {
        if (params.stamps != stamps_) {
            stamps_ = params.stamps;
            extras_.stamps = stamps_ ? *stamps_ : std::vector<Stamp>();
        }
        extras_.buttons.clear();
        for (const TrayItem& item : params.tray_items)
            extras_.buttons.push_back(DrawingToolButton{item.owner, item.key, item.hint, item.icon, item.card});
        const KitContext kit{theme_, face_};
        const DrawingResponse drawn = drawing_ui(view_, rect, kit, extras_);
        BoardResponse response;
        if (drawn.extra_button && drawn.extra_button->first < extras_.buttons.size()) {
            const DrawingToolButton& button = extras_.buttons[drawn.extra_button->first];
            response.tray_click = TrayClick{button.plugin, button.key, drawn.extra_button->second};
        }
        return response;
    }

    void focus_canvas() override { gui().request_focus(view_.canvas_id); }
    std::optional<std::pair<std::string, std::string>> take_notice() override {
        std::optional<std::pair<std::string, std::string>> out = std::move(notice_);
        notice_.reset();
        return out;
    }

    std::vector<std::string> selection() const override { return view_.selection; }
    void select_all() override { select_all_elements(view_); }
    void select_by_ids(const std::vector<std::string>& ids) override { set_drawing_selection(view_, ids); }
    void delete_selection() override { tavrik::delete_selection(view_); }
    void duplicate_selection() override { tavrik::duplicate_selection(view_); }

private:
    void remember_read(std::string_view text) {
        read_ = blank_or(text);
        read_written_.reset();
    }

    void mark_damaged(std::size_t dropped) {
        view_.read_only = true;
        const std::string them = dropped == 1 ? "it" : "them";
        notice_ = {"This drawing opens read-only", elements_word(dropped) + " in its file can't be read. The drawing is "
                                                   "shown without " + them + " and never saved, so the file keeps " + them + "."};
    }

    DrawingView view_;
    std::string read_;  // the file's bytes as last read
    mutable std::optional<Blake3Digest> read_written_;  // of those bytes' drawing as it is written
    const Theme& theme_;
    const FontFace& face_;
    DrawingToolbarExtras extras_;  // the plugins' tray buttons of this frame, and their stamps
    std::shared_ptr<const std::vector<Stamp>> stamps_;  // the plugins' stamps last copied into extras_
    std::optional<std::pair<std::string, std::string>> notice_;
};

}  // namespace

Result<std::unique_ptr<BoardEditor>> open_drawing_editor(std::string_view text, std::uint64_t gui_id, const Theme& theme,
                                                         const FontFace& face, DrawingClock clock) {
    if (text.size() > kDrawingFileLimit) return make_error(drawing_too_large_text("it", text.size()));
    Result<DrawingRead> read = read_drawing_or_empty(text);
    if (!read) return std::move(read).take_error();
    DrawingView view = new_drawing_view(std::move(read->drawing), gui_id);
    view.clock = clock;
    return std::unique_ptr<BoardEditor>(
        std::make_unique<DrawingEditor>(std::move(view), read->dropped, blank_or(text), theme, face));
}

}  // namespace tavrik
