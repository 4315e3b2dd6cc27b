#include "app/frame/overlays/board_export.h"

#include <new>
#include <vector>

#include "app/process/file_dialogs.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "fs/atomic_write.h"
#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik {

BoardExportRows board_export_rows(std::size_t format, bool has_picked) {
    return {has_picked, format != 0, format == 2};
}

std::string export_suggested_name(const std::filesystem::path& board) {
    if (!board.has_filename()) return "Board";
    const std::string name = board.filename().string();
    if (!is_utf8(name)) return "Board";
    const std::size_t dot = name.rfind('.');
    if (name == ".." || dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

namespace {

void write_board_export_or_throw(App& app, const BoardExportDialog& request, BoardExporter& exporter,
                        const std::filesystem::path& target, double now) {
    const OpenBoard* board = nullptr;
    for (const OpenBoard& b : app.boards) {
        if (b.tab_id == request.board) board = &b;
    }
    if (!board) return;
    const std::size_t format = request.format < std::size(kExportFormats) ? request.format : 0;
    std::vector<std::string> picked;
    if (request.selection_only && board->editor) picked = board->editor->selection();

    Result<std::string> bytes = make_error("");
    if (format == 0) {
        bytes = exporter.canvas(*board, picked);
    } else {
        bytes = exporter.svg(*board, app.theme, app.fs.get(), app.vault_path, board->path.parent_path(), picked,
                             request.background);
        if (bytes && format == 2) {
            std::optional<std::string> png = exporter.svg_to_png(*bytes, request.scale);
            if (!png) {
                set_status(app, "Couldn't draw the board as a picture", now);
                return;
            }
            bytes = std::move(*png);
        }
    }
    if (!bytes) {
        set_status(app, "Couldn't export the board: " + bytes.error(), now);
        return;
    }
    // A new file beside the target, renamed over it: an existing file is replaced whole or kept.
    if (FsResult<void> written = atomic_write(target, *bytes); !written) {
        set_status(app, "Couldn't write " + curly_quoted(lossy_utf8(target.string())) + ": " + written.error(), now);
        return;
    }
    set_status(app, "Board exported to " + curly_quoted(lossy_utf8(target.filename().string())), now);
}

// Writes the board in the dialog's format to the chosen file. A picture of a large board at a
// large scale can ask for more memory than there is: the export ends then, the file untouched.
void write_board_export(App& app, const BoardExportDialog& request, BoardExporter& exporter,
                        const std::filesystem::path& target, double now) {
    try {
        write_board_export_or_throw(app, request, exporter, target, now);
    } catch (const std::bad_alloc&) {
        tell_out_of_memory(app, "export the board", now);
    }
}

}  // namespace

void run_board_export(App& app, const BoardExportDialog& request, Dialogs& dialogs, BoardExporter& exporter,
                      double now) {
    const OpenBoard* board = nullptr;
    for (const OpenBoard& b : app.boards) {
        if (b.tab_id == request.board) board = &b;
    }
    if (!board) return;
    const std::size_t format = request.format < std::size(kExportFormats) ? request.format : 0;
    const ExportFormat& kind = kExportFormats[format];

    FileDialogRequest ask;
    ask.title = std::string("Export the board as ") + kind.label;
    ask.file_name = export_suggested_name(board->path) + "." + kind.extension;
    ask.filter = FileFilter{kind.label, {kind.extension}};
    if (dialogs.can_show()) {
        const std::optional<std::filesystem::path> where = dialogs.save_file(ask);
        if (dialogs.last_shown()) {
            if (where) write_board_export(app, request, exporter, *where, now);
            return;  // chosen, or cancelled
        }
    }
    // No system dialog was shown: the app's own picker asks.
    choose_paths(app, DialogKind::Save, std::move(ask),
                 [request](App& app, std::vector<std::filesystem::path> chosen, double now) {
                     if (!chosen.empty() && app.board_exporter)
                         write_board_export(app, request, *app.board_exporter, chosen.front(), now);
                 },
                 now);
}

}  // namespace tavrik
