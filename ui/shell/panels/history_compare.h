#pragma once
// The version compare window: one kept version against the version before it, against the note
// now, or alone, over a modal backdrop. It draws and answers one `CompareAnswer` a frame; the
// caller computes the diffs, keeps the mode and the opened runs, and carries the answer out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/history/history_object.h"
#include "core/history/version_text.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/shell/panels/compare_mode.h"

namespace tavrik {

struct CompareData {
    std::string title;     // the version's time label
    std::string subtitle;  // such as "2 hours ago · version 3 of 7"
    std::vector<DiffLine> lines;  // for the mode; empty when the mode shows the version alone
    std::string text;             // the version's whole text
    bool can_restore = false;     // the version differs from the note now
    bool has_before = false;
    bool has_after = false;
    QuietChange quiet = QuietChange::BlankLines;  // what the empty "What it changed" says
};

enum class CompareAnswer : std::uint8_t { Close = 0, Restore = 1, Copy = 2, Before = 3, After = 4, Nothing = 255 };

// Opened runs: the index in `lines` of the first line of each folded run the user opened.
using OpenedRuns = std::set<std::uint64_t>;

namespace compare_row {
struct Line {
    std::optional<std::size_t> old_number;
    std::optional<std::size_t> new_number;
    std::size_t index = 0;
    friend bool operator==(const Line&, const Line&) = default;
};
struct Folded {
    std::size_t first = 0;
    std::size_t count = 0;
    friend bool operator==(const Folded&, const Folded&) = default;
};
}  // namespace compare_row
using CompareRow = std::variant<compare_row::Line, compare_row::Folded>;

// The rows of a diff: changed lines with three lines of context each side; longer unchanged
// runs fold into one row unless opened.
std::vector<CompareRow> build_compare_rows(const std::vector<DiffLine>& lines, const OpenedRuns& opened);

// The window's size on a screen of that size.
ImVec2 compare_window_size(ImVec2 screen);

// The whole window for this frame; Escape closes it before anything is drawn.
CompareAnswer compare_window(const KitContext& kit, const CompareData& data, CompareMode& mode, OpenedRuns& opened);

// The window's contents in `card`; a pressed button's answer is written to `answer`.
void history_compare_view(const KitContext& kit, const ImRect& card, const CompareData& data, CompareMode& mode,
                          OpenedRuns& opened, CompareAnswer& answer);

// Row painters of the 26-point rows; `row` is the whole row.
void line_number_label(const KitContext& kit, ImDrawList* dl, std::optional<std::size_t> number, float right,
                       float centre_y);
void diff_line_row(const KitContext& kit, ImDrawList* dl, const ImRect& row, const DiffLine& line,
                   std::optional<std::size_t> old_number, std::optional<std::size_t> new_number);
bool folded_run_row(const KitContext& kit, const ImRect& row, Id id, std::size_t count);
void version_text_row(const KitContext& kit, ImDrawList* dl, const ImRect& row, std::size_t number,
                      std::string_view text);
// Enabled: an icon button; disabled: the icon alone, faint, not reacting.
// Its id is made of "hc-step" and the hover text.
bool step_button(const KitContext& kit, const ImRect& square, Icon icon, std::string_view tip, bool enabled);

}  // namespace tavrik
