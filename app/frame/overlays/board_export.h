#pragma once
// Writing an open board to a file of its own, outside the vault: JSON Canvas, SVG or PNG. The
// file is written beside the chosen path and renamed over it, so a failed export leaves an
// existing file as it was.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/process/area_state/board_exporter.h"
#include "app/process/area_state/context_menu.h"
#include "shared/result.h"

namespace tavrik {

struct App;
class Dialogs;

// The rows shown under the format choice.
struct BoardExportRows {
    bool picked_only = false;  // the board has picked cards
    bool background = false;   // not JSON Canvas
    bool scale = false;        // PNG
    int count() const { return int(picked_only) + int(background) + int(scale); }
};
BoardExportRows board_export_rows(std::size_t format, bool has_picked);
inline float board_export_height(const BoardExportRows& rows) { return 196.0f + 36.0f * rows.count(); }

// The board file's name without its extension; "Board" when there is no usable name.
std::string export_suggested_name(const std::filesystem::path& board);

// Carries out "Export": asks where, makes the bytes, writes them. Outcomes go to the status line.
void run_board_export(App& app, const BoardExportDialog& request, Dialogs& dialogs, BoardExporter& exporter,
                      double now);

}  // namespace tavrik
